// The pictures of the user guide, taken by tools/screenshot.sh on a virtual
// display: the editor with a job, the check's protocol beside it and the
// reduced view, and the plan of a small site. Without OSTREL_SCREENSHOTS
// (the folder to write to) it does nothing.
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <array>
#include <cmath>
#include <gtest/gtest.h>

#include "core/cells.h"
#include "core/numbers.h"
#include "edit/check.h"
#include "edit/interaction.h"
#include "edit/reduced.h"
#include "gui/grid_model.h"
#include "gui/main_window.h"
#include "gui/plan_view.h"
#include "gui/protocol_window.h"

namespace {

// The screen's picture of the area the windows cover.
void grabWindows(std::initializer_list<QWidget*> windows, const QString& file) {
    QApplication::processEvents();
    QTest::qWait(400);  // the window system paints
    QRect area;
    for (QWidget* w : windows)
        if (w->isVisible()) area = area.united(w->frameGeometry());
    QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    ASSERT_TRUE(shot.save(file)) << file.toStdString();
}

// A small site as a surveyor brings it back: two control points, three
// stations on a traverse, each oriented on the point before it, a road with
// both edges and a kerb line, two houses and a few trees and manholes.
void fillSiteJob(ostrel::Editor& ed) {
    using namespace ostrel;
    struct Station {
        const char* name;
        double x, y, h;
        const char* backsight;
        double bx, by;
    };
    const Station stations[] = {{"ПЗ1", 5000, 3000, 120.50, "ПЗ2", 5180, 3060},
                                {"ST2", 5062.4, 3148.7, 121.10, "ПЗ1", 5000, 3000},
                                {"ST3", 5150.2, 3262.5, 121.85, "ST2", 5062.4, 3148.7}};
    struct Target {
        std::string name, code;
        double x, y, h;
    };
    std::vector<std::vector<Target>> targets(3);
    auto nearest = [&](double x, double y) {
        int best = 0;
        for (int i = 1; i < 3; ++i)
            if (std::hypot(x - stations[i].x, y - stations[i].y) <
                std::hypot(x - stations[best].x, y - stations[best].y))
                best = i;
        return best;
    };
    int number = 1;
    auto add = [&](double x, double y, double h, const std::string& code) {
        targets[size_t(nearest(x, y))].push_back({std::to_string(number++), code, x, y, h});
    };
    // The road: a gentle curve, its two edges 7 m apart and a kerb.
    for (int i = 0; i <= 24; ++i) {
        double y = 2990 + i * 12.5;
        double x = 5035 + 45 * std::sin((y - 2990) / 300 * 3.14159) + 0.2 * (i % 3);
        add(x, y, 120.3 + i * 0.05, "ДОРОГА");
        add(x + 7, y, 120.35 + i * 0.05, "ДОРОГА");
        if (i % 2 == 0) add(x + 10, y + 1, 120.5 + i * 0.05, "БОРДЮР");
    }
    // Two houses, corners clockwise.
    for (auto [x0, y0, w, d] : {std::array<double, 4>{5110, 3040, 14, 11}, std::array<double, 4>{5005, 3200, 12, 16}})
        for (auto [dx, dy] : {std::pair{0.0, 0.0}, {0.0, w}, {-d, w}, {-d, 0.0}}) add(x0 + dx, y0 + dy, 121.4, "ЗДАНИЕ");
    // Trees and manholes.
    for (auto [x, y] : {std::pair{5130.0, 3120.0}, {5138.0, 3131.0}, {5020.0, 3110.0}, {5172.0, 3215.0}})
        add(x, y, 121.0, "ДЕРЕВО");
    for (auto [x, y] : {std::pair{5046.0, 3052.0}, {5094.0, 3182.0}}) add(x, y, 120.9, "КОЛОДЕЦ");
    // The next station, observed as the last picket of each set-up.
    targets[0].push_back({"ST2", "-", stations[1].x, stations[1].y, stations[1].h});
    targets[1].push_back({"ST3", "-", stations[2].x, stations[2].y, stations[2].h});

    const double instrument = 1.55, reflector = 1.8;
    TextGrid& m = ed.StringGrid;
    m.setRowCount(1);
    auto bearing = [](double dx, double dy) {
        double b = std::atan2(dy, dx) * 180 / 3.14159265358979;
        return b < 0 ? b + 360 : b;
    };
    int row = 1;
    for (int s = 0; s < 3; ++s) {
        const Station& st = stations[s];
        const double orientation = bearing(st.bx - st.x, st.by - st.y);
        auto observe = [&](const std::string& name, const std::string& code, double x, double y, double h,
                           std::string_view kind) {
            double d = std::hypot(x - st.x, y - st.y);
            double dh = h + reflector - st.h - instrument;
            double zenith = 90 - std::atan2(dh, d) * 180 / 3.14159265358979;
            double hz = bearing(x - st.x, y - st.y) - orientation;
            if (hz < 0) hz += 360;
            m.setRowCount(row + 1);
            m.setRow(row, {std::to_string(row), name, kFaceLeft, degreesToDmsCell(hz), degreesToDmsCell(zenith),
                           formatFixed(std::hypot(d, dh), 3), formatFixed(reflector, 3), "", kind, code});
            ++row;
        };
        m.setRowCount(row + 1);
        m.setRow(row, {std::to_string(row), st.name, "", "", "", "", "", formatFixed(instrument, 3), kStation, "-"});
        ++row;
        observe(st.backsight, "-", st.bx, st.by, s == 0 ? 121.3 : stations[s - 1].h, kBacksight);
        for (const Target& t : targets[size_t(s)]) observe(t.name, t.code, t.x, t.y, t.h, kPicket);
    }
    m.enabled = true;
    TextGrid& c = ed.CoordGrid;
    c.setRowCount(1);
    c.setRowCount(3);
    c.setRow(1, {"1", "ПЗ1", "5000.000", "3000.000", kWorking, "120.500", kWorking, "-"});
    c.setRow(2, {"2", "ПЗ2", "5180.000", "3060.000", kWorking, "121.300", kWorking, "-"});
    c.enabled = true;
    ed.PageControlEnabled = true;
    ed.renumberRows(m);
    ed.Stations();
    ed.MeasurementCounter = std::string(kMeasurementCounter) + formatInt(m.rowCount() - 1);
    ed.CoordCounter = std::string(kCoordCounter) + formatInt(c.rowCount() - 1);
    ed.JobName = "УЧАСТОК_12";
    ed.Modified = false;
}

}  // namespace

TEST(Screenshots, EditorWithAJobTheCheckTheReducedViewAndThePlan) {
    const QString folder = qEnvironmentVariable("OSTREL_SCREENSHOTS");
    const QString job = qEnvironmentVariable("OSTREL_SCREENSHOT_JOB");
    if (folder.isEmpty() || job.isEmpty())
        GTEST_SKIP() << "tools/screenshot.sh sets OSTREL_SCREENSHOTS and OSTREL_SCREENSHOT_JOB";
    QSettings(QSettings::IniFormat, QSettings::UserScope, "Tovrelan", "Ostrel").clear();
    MainWindow form({job.toStdString()});
    form.move(40, 30);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QTest::qWait(300);  // the job named on the command line loads after the first showing
    ASSERT_GT(form.editor().StringGrid.rowCount(), 2);
    // The stations marked as a surveyor does: a click on their row kind.
    for (int row : {1, 7, 14}) {
        ostrel::selectMeasurementCell(form.editor(), ostrel::ColStatus, row);
        ostrel::measurementGridPressed(form.editor(), true);
    }
    form.refresh();
    form.measurementView()->setCurrentIndex(form.measurementModel()->index(3, 3));
    grabWindows({&form}, folder + "/editor.png");

    // A doubtful value for the check to find: a distance the instrument
    // did not record.
    form.editor().StringGrid.setCell(5, 5, "-");
    form.refresh();
    form.menuAction(MainWindow::Command::Check)->trigger();
    ASSERT_TRUE(form.protocolWindow()->isVisible());
    form.move(form.protocolWindow()->frameGeometry().right() + 8, 30);
    grabWindows({&form, form.protocolWindow()}, folder + "/check.png");
    form.protocolWindow()->close();
    form.move(40, 30);

    ostrel::toggleReducedViewZenith(form.editor());
    form.refresh();
    ASSERT_TRUE(form.editor().ReducedView);
    grabWindows({&form}, folder + "/reduced.png");
    ostrel::toggleReducedViewZenith(form.editor());
    form.refresh();
    ASSERT_FALSE(form.editor().ReducedView);

    // The plan of a small site beside its measurements, a picket chosen.
    fillSiteJob(form.editor());
    form.refresh();
    form.resize(1240, 700);
    form.menuAction(MainWindow::Command::Plan)->trigger();
    QApplication::processEvents();
    form.planView()->fitToJob();
    form.measurementView()->setCurrentIndex(form.measurementModel()->index(14, 3));
    form.measurementView()->scrollToTop();
    grabWindows({&form}, folder + "/plan.png");
    form.editor().Modified = false;
    form.close();
}
