// The pictures of the user guide, taken by tools/screenshot.sh on a virtual
// display: the editor with a job, the check's protocol beside it and the
// reduced view. Without OSTREL_SCREENSHOTS (the folder to write to) it does
// nothing.
#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>

#include "edit/check.h"
#include "edit/interaction.h"
#include "edit/reduced.h"
#include "gui/grid_model.h"
#include "gui/main_window.h"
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

}  // namespace

TEST(Screenshots, EditorWithAJobTheCheckAndTheReducedView) {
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
    form.editor().Modified = false;
    form.close();
}
