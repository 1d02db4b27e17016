// The plan window: points where the transform puts them, a click on a
// picket choosing its row, the chosen row ringed, and the plan following
// every change of the grids.
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QImage>
#include <QPainter>
#include <QSettings>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

#include "core/document.h"
#include "gui/grid_model.h"
#include "gui/main_window.h"
#include "gui/plan_view.h"
#include "gui/protocol_window.h"
#include "survey/compute.h"

namespace {

using namespace ostrel;

const std::string kThreePickets = std::string(OSTREL_FIXTURES) + "/gsi/three_pickets.gsi";

// Station S at X 100, Y 500 oriented on B due north of it; P1 200 m due
// east, P2 141.421 m to the north-east:
//   B (200, 500)  S (100, 500)  P1 (100, 700)  P2 (200, 600)
// The job spans 200 m east-west and 100 m north-south, so a plan of
// 440 x 240 pixels (20 of margin) fits it at 2 pixels a metre about
// X 150, Y 600: x = 220 + 2 (Y - 600), y = 120 - 2 (X - 150).
constexpr int kRowS = 1, kRowB = 2, kRowP1 = 3, kRowP2 = 4;

void fillJob(Document& doc) {
    TextGrid& m = doc.StringGrid;
    m.setRowCount(1);
    m.setRowCount(5);
    m.setRow(kRowS, {"1", "S", "", "", "", "", "", "1.500", kStation, "-"});
    m.setRow(kRowB, {"2", "B", kFaceLeft, "0.00000", "90.00000", "100.000", "1.500", "", kBacksight, "-"});
    m.setRow(kRowP1, {"3", "P1", kFaceLeft, "90.00000", "90.00000", "200.000", "1.500", "", kPicket, "-"});
    m.setRow(kRowP2, {"4", "P2", kFaceLeft, "45.00000", "90.00000", "141.421", "1.500", "", kPicket, "-"});
    m.enabled = true;
    TextGrid& c = doc.CoordGrid;
    c.setRowCount(1);
    c.setRowCount(3);
    c.setRow(1, {"1", "S", "100.000", "500.000", kWorking, "10.000", kWorking, "-"});
    c.setRow(2, {"2", "B", "200.000", "500.000", kWorking, "12.000", kWorking, "-"});
    c.enabled = true;
}

const QColor kPicketDot(0, 0, 96);
const QColor kRing(255, 140, 0);

QColor pixel(const QImage& image, QPointF at) { return image.pixelColor(at.toPoint()); }

// Whether the ring's orange shows within a pixel of `at` (its edge is
// smoothed, so the exact pixel may be a blend).
bool ringAt(const QImage& image, QPointF at) {
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (pixel(image, at + QPointF(dx, dy)) == kRing) return true;
    return false;
}

// The screen position of the first point named `name`.
QPointF shown(const PlanView& view, const std::string& name) {
    for (const SurveyPoint& p : view.model().points())
        if (p.name == name) {
            ScreenPoint s = view.model().toScreen({p.x, p.y});
            return {s.x, s.y};
        }
    ADD_FAILURE() << "no point " << name;
    return {-100, -100};
}

// The main window with the job, the plan shown beside the grids.
struct Window {
    MainWindow form;
    PlanView* plan;
    Window() {
        QSettings(QSettings::IniFormat, QSettings::UserScope, "Tovrelan", "Ostrel").clear();
        form.ui().openDialogHook = [](const FileDialogRequest&) {
            FileDialogResult r;
            r.accepted = true;
            r.path = kThreePickets;
            r.filterIndex = 1;
            return r;
        };
        form.ui().messageBoxHook = [](const std::string&, const std::string&, MsgIcon, MsgButtons) {
            return MsgAnswer::Yes;
        };
        form.resize(1200, 700);
        form.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
        form.openAction()->trigger();
        fillJob(form.editor());
        form.editor().PageControlEnabled = true;
        form.refresh();
        form.menuAction(MainWindow::Command::Plan)->trigger();
        plan = form.planView();
        QApplication::processEvents();
    }
    ~Window() {
        form.editor().Modified = false;
        form.close();
    }
    QImage picture() const { return plan->grab().toImage(); }
};

}  // namespace

TEST(PlanView, DrawsEachPointWhereTheTransformPutsIt) {
    Document doc;
    fillJob(doc);
    PlanView view;
    view.setSource([&doc] { return std::optional(computeSurvey(doc)); });
    view.resize(440, 240);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_DOUBLE_EQ(view.model().scale(), 2);
    const QImage image = view.grab().toImage();
    ASSERT_EQ(image.size(), QSize(440, 240));
    // P1 (100, 700) and P2 (200, 600): the dots' centres, nothing a few
    // pixels below them.
    EXPECT_EQ(pixel(image, {420, 220}), kPicketDot);
    EXPECT_EQ(pixel(image, {220, 20}), kPicketDot);
    EXPECT_NEAR(shown(view, "P2").x(), 220, 0.01);
    EXPECT_NEAR(shown(view, "P2").y(), 20, 0.01);
    EXPECT_EQ(pixel(image, {420, 226}), QColor(Qt::white));
    EXPECT_EQ(pixel(image, {220, 27}), QColor(Qt::white));
    EXPECT_EQ(view.lastFrame().points, 4);
    EXPECT_EQ(view.lastFrame().names, 4);
}

TEST(PlanView, ADenseFrameDrawsPixelsWithoutNamesAndACloseOneNames) {
    // 25,000 pickets a metre apart, 250 by 100 m.
    SurveyResult survey;
    for (int i = 0; i < 25000; ++i)
        survey.points.push_back({std::to_string(i + 1), "", double(i / 250), double(i % 250), 0, true,
                                 PointKind::Picket, i + 1});
    PlanModel plan;
    plan.setViewport(400, 300);
    plan.setSurvey(survey);
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    // The whole job, then forty times closer (some 80 points in the window).
    struct Case {
        double zoom;
        bool dense;
    };
    for (const Case& c : {Case{1, true}, Case{40, false}}) {
        SCOPED_TRACE(c.zoom);
        plan.zoomAbout({200, 150}, c.zoom);
        QPainter painter(&image);
        const PlanFrame frame = drawPlan(painter, plan, -1);
        EXPECT_EQ(frame.dense, c.dense);
        if (c.dense) {
            EXPECT_EQ(frame.points, 25000);
            EXPECT_EQ(frame.names, 0);
        } else {
            EXPECT_LT(frame.points, PlanView::kNameLimit);
            EXPECT_GT(frame.names, 0);
        }
    }
}

TEST(PlanView, AClickOnAPicketChoosesItsRowAndTheChosenRowIsRinged) {
    Window w;
    ASSERT_TRUE(w.form.planDock()->isVisible());
    ASSERT_EQ(w.plan->model().points().size(), 4u);  // S and B known, P1 and P2
    // The station stands on a known point and leads to its own row.
    const std::pair<const char*, int> points[] = {{"P1", kRowP1}, {"P2", kRowP2}, {"S", kRowS}};
    for (auto [name, row] : points) {
        SCOPED_TRACE(name);
        const QPointF at = shown(*w.plan, name);
        QTest::mouseClick(w.plan, Qt::LeftButton, {}, (at + QPointF(2, 1)).toPoint());
        QApplication::processEvents();
        EXPECT_EQ(w.form.editor().StringGrid.row, row);
        EXPECT_EQ(w.form.measurementView()->currentIndex().row(), GridModel::modelRow(row));
        EXPECT_EQ(w.plan->selectedRow(), row);
        const QImage image = w.picture();
        EXPECT_TRUE(ringAt(image, at + QPointF(9, 0)));
    }
    // The other way: a row chosen in the grid is ringed on the plan.
    w.form.measurementView()->setCurrentIndex(w.form.measurementModel()->index(GridModel::modelRow(kRowP1), 3));
    QApplication::processEvents();
    EXPECT_EQ(w.plan->selectedRow(), kRowP1);
    const QImage image = w.picture();
    EXPECT_TRUE(ringAt(image, shown(*w.plan, "P1") + QPointF(-9, 0)));
    EXPECT_FALSE(ringAt(image, shown(*w.plan, "P2") + QPointF(-9, 0)));
    // A click on empty ground chooses nothing.
    QTest::mouseClick(w.plan, Qt::LeftButton, {}, QPoint(w.plan->width() / 2, w.plan->height() - 3));
    EXPECT_EQ(w.form.editor().StringGrid.row, kRowP1);
}

TEST(PlanView, FollowsATypedCellAndARowCommandAndKeepsTheZoom) {
    Window w;
    // The person zoomed in about P1; a change must not throw that away.
    w.plan->model().zoomAbout({shown(*w.plan, "P1").x(), shown(*w.plan, "P1").y()}, 1.5);
    const double scale = w.plan->model().scale();
    const WorldPoint centre = w.plan->model().centre();

    // Typing a distance: P1 comes 100 m nearer the station, to (100, 600).
    QModelIndex distance = w.form.measurementModel()->index(GridModel::modelRow(kRowP1), ColDist);
    ASSERT_TRUE(w.form.measurementModel()->setData(distance, "100.000"));
    w.picture();
    const SurveyPoint* p1 = nullptr;
    for (const SurveyPoint& p : w.plan->model().points())
        if (p.row == kRowP1 && p.kind == PointKind::Picket) p1 = &p;
    ASSERT_NE(p1, nullptr);
    EXPECT_NEAR(p1->x, 100, 0.001);
    EXPECT_NEAR(p1->y, 600, 0.001);
    EXPECT_NEAR(w.plan->model().scale(), scale, 1e-9);
    EXPECT_NEAR(w.plan->model().centre().x, centre.x, 1e-6);
    EXPECT_NEAR(w.plan->model().centre().y, centre.y, 1e-6);

    // Deleting P2's row through the grid's menu: the plan loses P2.
    w.form.measurementView()->setCurrentIndex(w.form.measurementModel()->index(GridModel::modelRow(kRowP2), 1));
    QApplication::processEvents();
    w.form.popupAction(false, MainWindow::PopupItem::Delete)->trigger();
    ASSERT_EQ(w.form.editor().StringGrid.rowCount(), 4);
    w.picture();
    std::vector<std::string> names;
    for (const SurveyPoint& p : w.plan->model().points()) names.push_back(p.name);
    EXPECT_EQ(names, (std::vector<std::string>{"S", "B", "P1"}));
}

TEST(PlanView, ComputeCommandFillsTheCoordinatesAndItsProtocolLeadsToTheRow) {
    Window w;
    // P2 without a distance cannot be computed.
    w.form.editor().StringGrid.setCell(ColDist, kRowP2, "");
    w.form.refresh();
    QAction* compute = w.form.menuAction(MainWindow::Command::ComputePoints);
    ASSERT_TRUE(compute->isEnabled());
    compute->trigger();
    const TextGrid& c = w.form.editor().CoordGrid;
    ASSERT_EQ(c.rowCount(), 4);
    EXPECT_EQ(c.cell(1, 3), "P1");
    EXPECT_EQ(c.cell(2, 3), "100.000");
    EXPECT_EQ(c.cell(3, 3), "700.000");
    EXPECT_EQ(c.cell(4, 3), kComputedStatus);
    ASSERT_TRUE(w.form.protocolWindow()->isVisible());
    const auto& lines = w.form.editor().protocol.lines;
    auto line = std::find_if(lines.begin(), lines.end(),
                             [](const std::string& l) { return l.find("№ п/п 4 ") != std::string::npos; });
    ASSERT_NE(line, lines.end());
    w.form.editor().StringGrid.jumpTo(1, 1);
    emit w.form.protocolWindow()->lineClicked(int(line - lines.begin()));
    EXPECT_EQ(w.form.editor().StringGrid.row, kRowP2);
    w.form.protocolWindow()->close();
}
