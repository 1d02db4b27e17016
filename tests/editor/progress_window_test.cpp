// The progress window is told the position on every row of a long pass; it
// must repaint only when the percentage it shows changes, or a million rows
// would cost a million repaints.
#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include "gui/progress_window.h"
#include "gui/qt_ui.h"

namespace {

// The window itself, counting what it paints.
class CountingProgressWindow : public ProgressWindow {
public:
    using ProgressWindow::ProgressWindow;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override {
        ++paints;
        ProgressWindow::paintEvent(event);
    }
};

TEST(ProgressWindow, RepaintsOnlyWhenThePercentageChanges) {
    QWidget owner;
    owner.resize(600, 400);
    owner.show();
    CountingProgressWindow form(&owner);
    // Driven through the Ui, as the core drives it.
    QtUi ui(&owner, &form);

    const long long rows = 1'000'000;
    ui.progressShow("Проверка измерений...");
    ui.progressSetMax(rows);
    QApplication::processEvents();
    form.paints = 0;
    int percentChanges = 0;
    int shown = form.percent();
    for (long long r = 1; r <= rows; ++r) {
        ui.progressSetPosition(r);
        if (form.percent() != shown) {
            ++percentChanges;
            shown = form.percent();
        }
    }
    QApplication::processEvents();
    EXPECT_EQ(form.percentText(), "100 %");
    EXPECT_EQ(percentChanges, 100);
    // One repaint per new percentage, and the window does show each of them.
    EXPECT_GE(form.paints, 100);
    EXPECT_LE(form.paints, 101);
    ui.progressHide();
    EXPECT_FALSE(form.isVisible());
}

}  // namespace
