// The protocol window as a view of the core's protocol.
#include <QApplication>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QScreen>
#include <gtest/gtest.h>

#include "edit/editor.h"
#include "gui/protocol_window.h"
#include "support/scripted_ui.h"

namespace {

// Each test gets a scripted UI, an editor built on it and a protocol window viewing the editor's
// protocol. SetUp gives the grid 31 rows, so rows 12 and 25 lie inside it, and records two
// messages against those rows before refreshing the window.
class ErrorFormTest : public ::testing::Test {
protected:
    ostrel::test::ScriptedUi ui;
    ostrel::Editor ed{ui};
    // Members are built in declaration order, so `ed` exists before the window takes a reference
    // to its protocol.
    ProtocolWindow form{ed.protocol};

    void SetUp() override {
        ed.StringGrid.setRowCount(31);
        ed.protocol.begin("Проверка измерений");
        ed.protocol.add(12, ostrel::kSuffixInstrument);
        ed.protocol.add(25, ostrel::kSuffixDist);
        ed.protocol.finish();
        form.refresh();
    }

    // sendEvent delivers the key at once, so its effect can be checked as soon as the call
    // returns.
    void press(QWidget* target, int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
};

TEST_F(ErrorFormTest, ShowsTheProtocolAtItsPlaceAndHidesWithoutLines) {
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.windowTitle(), "Проверка измерений");
    // Three lines: the two messages and the closing total.
    ASSERT_EQ(form.list()->model()->rowCount(), 3);
    EXPECT_EQ(form.list()->model()->index(2, 0).data().toString(), "Всего сообщений : 2");
    // 411 high, at least 210 wide and as wide as its longest line.
    EXPECT_EQ(form.frameGeometry().height(), 411);
    EXPECT_GE(form.frameGeometry().width(), 210);
    EXPECT_EQ(form.frameGeometry().topLeft(), form.screen()->availableGeometry().topLeft());
    QFontMetrics metrics(form.list()->font());
    // The row height is the font's height plus one, but never below 13.
    EXPECT_EQ(form.list()->sizeHintForRow(0), std::max(13, metrics.height() + 1));
    for (int row = 0; row < 3; ++row) {
        QString line = form.list()->model()->index(row, 0).data().toString();
        EXPECT_LE(metrics.horizontalAdvance(line), form.list()->viewport()->width()) << line.toStdString();
    }

    // A protocol that finishes with no messages hides the window and leaves its list empty.
    ed.protocol.begin("Протокол экспорта");
    ed.protocol.finish();
    form.refresh();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.list()->model()->rowCount(), 0);
}

TEST_F(ErrorFormTest, AClickOnALineLeadsTheCoreToTheCell) {
    // The window only emits the chosen line's index, and the editor turns that into a page, row
    // and column.
    QObject::connect(&form, &ProtocolWindow::lineClicked, [this](int index) { ed.protocolLineChosen(index); });
    ed.ActivePage = 1;
    QListView* list = form.list();
    QPoint at = list->visualRect(list->model()->index(0, 0)).center();
    QMouseEvent down(QEvent::MouseButtonPress, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QMouseEvent up(QEvent::MouseButtonRelease, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                   Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &down);
    QApplication::sendEvent(list->viewport(), &up);
    // The first line, the instrument message on row 12, leads to page 0 with row 12 scrolled to
    // the top and column 7 current.
    EXPECT_EQ(ed.ActivePage, 0);
    EXPECT_EQ(ed.StringGrid.topRow, 12);
    EXPECT_EQ(ed.StringGrid.col, 7);
    EXPECT_EQ(ed.StringGrid.row, 12);

    press(list, Qt::Key_Down);  // the arrow keys choose a line too
    EXPECT_EQ(ed.StringGrid.row, 25);
    EXPECT_EQ(ed.StringGrid.col, 5);
}

TEST_F(ErrorFormTest, EscClosesTheWindowFromTheList) {
    press(form.list(), Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(ed.protocol.visible);
}

// Changing window flags hides a Qt widget, so the test checks that the window is shown again in
// the same place each time the flag is switched.
TEST_F(ErrorFormTest, StaysOnTopOnlyWhileTheMainWindowIsMaximized) {
    form.move(40, 60);
    QRect place = form.geometry();
    form.setMainWindowMaximized(true);
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.geometry(), place);
    form.setMainWindowMaximized(false);
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.geometry(), place);
}

}  // namespace
