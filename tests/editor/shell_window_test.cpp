// The main window's frame as only a window shows it: the row commands through
// the tool bar with the buffer gauge, and the settings a run starts from and
// leaves behind.
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QListView>
#include <QLocale>
#include <QMenu>
#include <QProgressBar>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

#include "edit/reduced.h"
#include "gui/grid_model.h"
#include "gui/help_window.h"
#include "gui/main_window.h"

namespace {

const std::string kThreePickets = std::string(OSTREL_FIXTURES) + "/gsi/three_pickets.gsi";

QSettings storedEditorSettings() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, "Tovrelan", "Ostrel");
}

void openThreePickets(MainWindow& form) {
    form.ui().openDialogHook = [](const ostrel::FileDialogRequest&) {
        ostrel::FileDialogResult r;
        r.accepted = true;
        r.path = kThreePickets;
        r.filterIndex = 1;
        return r;
    };
    form.ui().messageBoxHook = [](const std::string&, const std::string&, ostrel::MsgIcon,
                                  ostrel::MsgButtons buttons) {
        // Closing with unsaved changes: drop them.
        return buttons == ostrel::MsgButtons::Ok ? ostrel::MsgAnswer::Ok : ostrel::MsgAnswer::No;
    };
    form.openAction()->trigger();
}

std::string cell(MainWindow& form, int col, int gridRow) {
    return std::string(form.editor().StringGrid.cell(col, gridRow));
}

}  // namespace

TEST(ShellWindow, ToolBarDeletesAndRestoresARowOfTheFocusedGridWithTheGauge) {
    storedEditorSettings().clear();
    MainWindow form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    openThreePickets(form);
    ASSERT_EQ(form.editor().StringGrid.rowCount(), 4);
    std::string second = cell(form, 1, 2);

    // The person clicks a cell of row 2: the grid has the focus and the row
    // commands become available.
    GridView* view = form.measurementView();
    QApplication::setActiveWindow(&form);
    view->setFocus();
    view->setCurrentIndex(form.measurementModel()->index(GridModel::modelRow(2), 1));
    QApplication::processEvents();
    ASSERT_EQ(form.editor().FocusedGrid, ostrel::GridFocus::Measurements);
    QAction* remove = form.toolAction(ostrel::TbDeleteRow);
    QAction* restore = form.toolAction(ostrel::TbRestoreRow);
    ASSERT_TRUE(remove->isEnabled());
    EXPECT_FALSE(restore->isEnabled());
    QProgressBar* gauge = form.bufferGauge();
    EXPECT_EQ(gauge->maximum(), 10);
    EXPECT_EQ(gauge->value(), 0);
    EXPECT_EQ(gauge->toolTip(), "Буфер удалённых строк");
    EXPECT_FALSE(gauge->isTextVisible());

    // A tool button takes no focus, so the command still knows its grid.
    QWidget* button = form.toolBar()->widgetForAction(remove);
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(form.editor().FocusedGrid, ostrel::GridFocus::Measurements);
    EXPECT_EQ(form.editor().StringGrid.rowCount(), 3);
    EXPECT_EQ(form.measurementModel()->rowCount(), 2);
    EXPECT_NE(cell(form, 1, 2), second);
    EXPECT_EQ(gauge->value(), 1);
    EXPECT_TRUE(restore->isEnabled());
    EXPECT_TRUE(form.menuAction(MainWindow::Command::RestoreRow)->isEnabled());
    EXPECT_EQ(form.statusPanelText(1), " Измерений: 2");

    QTest::mouseClick(form.toolBar()->widgetForAction(restore), Qt::LeftButton);
    EXPECT_EQ(form.editor().StringGrid.rowCount(), 4);
    EXPECT_EQ(form.measurementModel()->rowCount(), 3);
    EXPECT_EQ(cell(form, 1, 2), second);
    EXPECT_EQ(gauge->value(), 0);
    EXPECT_FALSE(restore->isEnabled());
    // The restored row is the current cell of the view.
    EXPECT_EQ(view->currentIndex(), form.measurementModel()->index(GridModel::modelRow(2), 1));
    form.close();
}

TEST(ShellWindow, StartsFromStoredSettingsAndStoresWhatChangedOnClose) {
    {
        QSettings s = storedEditorSettings();
        s.clear();
        s.setValue("State", 0);
        s.setValue("Left", 40);
        s.setValue("Top", 50);
        s.setValue("Width", 700);
        s.setValue("Height", 500);
        s.setValue("StationsList", 0);
        s.setValue("ColorSt", 255);  // red
        s.setValue("ColorCur", 65280);
        s.setValue("ColorRow", 16711680);
        s.setValue("UndoCount", 7);
    }
    MainWindow form;
    // The stored place; the width only where the tool bar and the status
    // line's hints fit in it.
    EXPECT_EQ(form.geometry(), QRect(40, 50, std::max(700, form.minimumWidth()), 500));
    EXPECT_GE(form.minimumWidth(), form.toolBar()->sizeHint().width());
    EXPECT_FALSE(form.stationListAction()->isChecked());
    EXPECT_FALSE(form.toolAction(ostrel::TbStationList)->isChecked());
    EXPECT_FALSE(form.stationPanel()->isVisibleTo(&form));
    EXPECT_EQ(form.bufferGauge()->maximum(), 7);
    auto* delegate = qobject_cast<GridDelegate*>(form.measurementView()->itemDelegate());
    ASSERT_TRUE(delegate);
    EXPECT_EQ(delegate->colors().station, QColor(255, 0, 0));
    EXPECT_EQ(delegate->colors().evenRow, QColor(0, 0, 255));
    // The link has its button and menu exactly when its library is beside the program.
    bool library = QFileInfo(QCoreApplication::applicationDirPath() + "/libtachlink.so").isFile();
    EXPECT_EQ(form.toolAction(ostrel::TbLink)->isVisible(), library);
    EXPECT_EQ(form.toolAction(ostrel::TbLink)->isEnabled(), library);
    EXPECT_EQ(form.menu("Инструмент")->menuAction()->isVisible(), library);
    // Nothing loaded: "Правка" and "Контроль" wait for data.
    EXPECT_FALSE(form.menu("Правка")->menuAction()->isVisible());
    EXPECT_FALSE(form.menu("Контроль")->menuAction()->isVisible());

    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.stationListAction()->trigger();
    EXPECT_TRUE(form.stationPanel()->isVisible());
    EXPECT_TRUE(form.toolAction(ostrel::TbStationList)->isChecked());
    form.ui().colorDialogHook = [](unsigned color) -> std::optional<unsigned> {
        EXPECT_EQ(color, 65280u);  // the dialog starts at the current colour
        return 0x123456u;
    };
    form.menuAction(MainWindow::Command::ColorCursor)->trigger();
    EXPECT_EQ(delegate->colors().current, QColor(0x56, 0x34, 0x12));
    form.setGeometry(60, 70, 640, 480);
    QApplication::processEvents();
    QRect bounds = form.geometry();
    ASSERT_TRUE(form.close());

    QSettings s = storedEditorSettings();
    EXPECT_EQ(s.value("State").toInt(), 0);
    EXPECT_EQ(s.value("Left").toInt(), bounds.x());
    EXPECT_EQ(s.value("Width").toInt(), bounds.width());
    EXPECT_EQ(s.value("Height").toInt(), bounds.height());
    EXPECT_EQ(s.value("StationsList").toInt(), 1);
    EXPECT_EQ(s.value("ColorCur").toInt(), 0x123456);
    EXPECT_EQ(s.value("ColorSt").toInt(), 255);
    EXPECT_EQ(s.value("UndoCount").toInt(), 7);
}

TEST(ShellWindow, EscClosesAndF1ShowsHelp) {
    storedEditorSettings().clear();
    MainWindow form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QApplication::setActiveWindow(&form);
    // Near the screen's corner the help window, centred over the editor,
    // would reach past the screen: it is moved fully onto it.
    const QRect screen = form.screen()->availableGeometry();
    form.move(screen.right() - 200, screen.bottom() - 150);
    form.menuAction(MainWindow::Command::Help)->trigger();
    ASSERT_TRUE(form.helpWindow()->isVisible());
    EXPECT_TRUE(screen.contains(form.helpWindow()->frameGeometry())) << "help partly off the screen";
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(storedEditorSettings().contains("UndoCount"));  // closed through the prompt
}

TEST(ShellWindow, NumbersKeepThePointUnderACommaLocale) {
    storedEditorSettings().clear();
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    ASSERT_EQ(QLocale().decimalPoint(), ",");
    MainWindow form;
    openThreePickets(form);
    EXPECT_EQ(QLocale().decimalPoint(), ".");
    EXPECT_EQ(cell(form, 3, 1), "123.45278");
    EXPECT_EQ(form.measurementModel()->data(form.measurementModel()->index(0, 3)).toString(),
              "123.45278");
    QLocale::setDefault(QLocale::c());
}

TEST(ShellWindow, DraggingARowNumberMovesTheRowAndRenumbers) {
    storedEditorSettings().clear();
    MainWindow form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    openThreePickets(form);
    std::string first = cell(form, 1, 1), third = cell(form, 1, 3);
    GridView* view = form.measurementView();
    GridModel* model = form.measurementModel();
    QPoint from = view->visualRect(model->index(GridModel::modelRow(1), 0)).center();
    QPoint to = view->visualRect(model->index(GridModel::modelRow(3), 0)).center();
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(view->viewport(), to);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, to);
    EXPECT_EQ(cell(form, 1, 3), first);
    EXPECT_EQ(cell(form, 1, 2), third);
    EXPECT_EQ(cell(form, 0, 3), "3");  // numbers follow the places, not the rows
    EXPECT_TRUE(form.editor().Modified);
    form.close();
}

// Clicking a row-kind cell switches it at once: the picket becomes a station
// and the station list gains its name; typing a new name renames the station
// in the list and counts as a change.
TEST(ShellWindow, ClickOnAKindCellMakesAStationAndTypingRenamesIt) {
    storedEditorSettings().clear();
    MainWindow form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    openThreePickets(form);
    GridView* view = form.measurementView();
    QAbstractItemModel* model = form.measurementModel();
    ASSERT_EQ(cell(form, ostrel::ColStatus, 2), "пикет");

    QModelIndex kind = model->index(GridModel::modelRow(2), ostrel::ColStatus);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(kind).center());
    EXPECT_EQ(cell(form, ostrel::ColStatus, 2), "станция");
    ASSERT_EQ(form.stationListView()->model()->rowCount(), 1);
    std::string name = cell(form, ostrel::ColPoint, 2);
    EXPECT_EQ(form.stationListView()->model()->index(0, 0).data().toString().toStdString(), name);
    EXPECT_TRUE(form.editor().Modified);

    form.editor().Modified = false;
    QModelIndex point = model->index(GridModel::modelRow(2), ostrel::ColPoint);
    ASSERT_TRUE(model->setData(point, QString("ST9")));
    EXPECT_EQ(form.stationListView()->model()->index(0, 0).data().toString(), "ST9");
    EXPECT_EQ(form.editor().StationIndex, std::vector<std::string>{"2=ST9"});
    EXPECT_TRUE(form.editor().Modified);
    form.close();
}

// A value typed into a cell and ended with Enter stays in the cell: the
// Enter the cell editor passes on to the grid must not be taken for the
// person's Enter on the grid, which renders the grid afresh.
TEST(ShellWindow, TypedValueEndedWithEnterStaysInTheCell) {
    storedEditorSettings().clear();
    MainWindow form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    openThreePickets(form);
    GridView* view = form.measurementView();
    view->setCurrentIndex(form.measurementModel()->index(GridModel::modelRow(2), ostrel::ColReflector));
    QApplication::processEvents();
    QTest::keyClick(view, Qt::Key_2);
    QWidget* editor = view->indexWidget(view->currentIndex());
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, ".5");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(cell(form, ostrel::ColReflector, 2), "2.5");
    EXPECT_TRUE(form.editor().Modified);
    form.close();
}

// In the reduced view column 4 holds the horizontal distance, so selecting it
// (and not column 5) enables the distance correction, on the button and in
// the grid's menu.
TEST(ShellWindow, ReducedViewEnablesTheDistanceCorrectionOnColumnFour) {
    storedEditorSettings().clear();
    MainWindow form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    openThreePickets(form);
    ostrel::toggleReducedViewZenith(form.editor());
    form.refresh();
    ASSERT_TRUE(form.editor().ReducedView);
    GridView* view = form.measurementView();
    QAction* distances = form.toolAction(ostrel::TbDistances);
    struct {
        int col;
        bool enabled;
    } cases[] = {{4, true}, {5, false}, {3, false}, {4, true}};
    for (auto c : cases) {
        view->setCurrentIndex(form.measurementModel()->index(GridModel::modelRow(2), c.col));
        QApplication::processEvents();
        EXPECT_EQ(distances->isEnabled(), c.enabled) << "column " << c.col;
        EXPECT_EQ(form.editor().commands.popupDistances, c.enabled) << "column " << c.col;
    }
    form.close();
}
