// Every text of the editor's windows whole, at the default font and one size
// larger: captions, menus, tool bar, status line, column headers and cells of
// a large job, the protocol window, dialogs and the about box.
#include <QAction>
#include <QDockWidget>
#include <QApplication>
#include <QListView>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "core/protocol.h"
#include "survey/compute.h"
#include "edit/corrections.h"
#include "gui/grid_model.h"
#include "gui/help_window.h"
#include "gui/main_window.h"
#include "gui/protocol_window.h"
#include "text_fit.h"

namespace {

// The job that the replaced open dialog hands to the form. loadLargeJob then overwrites some of
// its cells and pads its grid out to a million rows.
const std::string kThreePickets = std::string(OSTREL_FIXTURES) + "/gsi/three_pickets.gsi";

// The modal window that `open` shows, checked and closed once it is up.
std::string cutTextsOfModal(const std::function<void()>& open) {
    std::string cut;
    bool seen = false;
    // The timer is queued before open() because open() blocks in the modal window's own event
    // loop. The timer fires inside that loop after 50 ms and closes the window, which lets open()
    // return. If no modal window is active when the timer fires, seen stays false. The result then
    // says so, instead of the empty string that would pass.
    QTimer::singleShot(50, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) return;
        seen = true;
        cut = textfit::cut(modal);
        modal->close();
    });
    open();
    if (!seen) cut = "no modal window";
    return cut;
}

// A job as a surveyor has it: eight-digit point names, long codes, a
// million rows.
void loadLargeJob(MainWindow& form) {
    // The dialog hook accepts at once with the fixture's path and filter 1, so triggering the open
    // action needs no user.
    form.ui().openDialogHook = [](const ostrel::FileDialogRequest&) {
        ostrel::FileDialogResult r;
        r.accepted = true;
        r.path = kThreePickets;
        r.filterIndex = 1;
        return r;
    };
    form.ui().messageBoxHook = [](const std::string&, const std::string&, ostrel::MsgIcon,
                                  ostrel::MsgButtons buttons) {
        // Only a box that offers Ok alone gets Ok. Every question asked during the open is
        // answered No.
        return buttons == ostrel::MsgButtons::Ok ? ostrel::MsgAnswer::Ok : ostrel::MsgAnswer::No;
    };
    form.openAction()->trigger();
    ostrel::TextGrid& grid = form.editor().StringGrid;
    // A row count of 1000001 gives rows 1 to 1000000 below row 0. The numbering column therefore
    // reaches the seven-digit "1000000".
    grid.setRowCount(1000001);
    const char* row[] = {"", "42431234", "право", "359.59590", "101.23456", "1234.567", "12.345", "1.650",
                         "ориентир", "ГРАНИЦА_УЧАСТКА"};
    // The long names, codes and angles go only into row 2, the middle row and the last row. The
    // last of these is the one the view scrolls to.
    for (int r : {2, 500000, 1000000})
        for (int c = 1; c < 10; ++c) grid.setCell(c, r, row[c]);
    for (int r = 1; r < grid.rowCount(); ++r) grid.setCell(0, r, std::to_string(r));
    form.editor().MeasurementCounter = " Измерений: 1000000";
    form.editor().StationCounter = " Всего станций: 12345";
    form.editor().InstrumentName = "Leica TCRP1205+ R1000";
    form.editor().JobName = "ОБЪЕКТ_2026_12";
    // With the top row at 999990, the rows down to 1000000 and their widest numbers are the ones
    // on screen after refresh().
    grid.topRow = 999990;
    form.refresh();
}

std::string cutGridCells(GridView* view) {
    // The cells of the rows shown, in the width of their columns.
    QStringList cut;
    const QFontMetrics fm(view->font());
    auto* model = view->gridModel();
    // rowAt gives -1 where no row lies at that height. A negative first row becomes 0, and a
    // negative last row means the rows end above the viewport's bottom, so the loop runs to the
    // model's last row.
    const int first = view->rowAt(0), last = view->rowAt(view->viewport()->height() - 1);
    for (int r = std::max(first, 0); r <= (last < 0 ? model->rowCount() - 1 : last); ++r)
        for (int c = 0; c < model->columnCount(); ++c) {
            QString text = model->index(r, c).data().toString();
            // Four pixels are allowed for the cell's margins. A text 60 pixels wide needs a column
            // at least 64 wide.
            if (fm.horizontalAdvance(text) + 4 > view->columnWidth(c))
                cut << QString("cell %1,%2 \"%3\"").arg(r).arg(c).arg(text);
        }
    return cut.join("\n").toStdString();
}

}  // namespace

TEST(TextFit, EveryEditorWindowShowsItsTextsWhole) {
    textfit::atBothFontSizes([](int step) {
        SCOPED_TRACE(step ? "one size larger" : "default font");
        // Each font size starts from cleared settings, so sizes stored by the previous run cannot
        // change this one's layout.
        QSettings(QSettings::IniFormat, QSettings::UserScope, "Tovrelan", "Ostrel").clear();
        MainWindow form;
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        EXPECT_EQ(textfit::cut(&form), "") << "empty, default size";

        loadLargeJob(form);
        EXPECT_LE(form.minimumWidth(), 1024) << "the window fits a 1024 pixels wide screen";
        // The large job is checked at the size the window chose for itself and at 1024 by 768.
        for (QSize size : {form.size(), QSize(1024, 768)}) {
            form.resize(size);
            // processEvents lets the layouts apply the resize before anything is measured.
            QApplication::processEvents();
            EXPECT_EQ(textfit::cut(&form), "") << "large job at " << form.width();
            EXPECT_EQ(cutGridCells(form.measurementView()), "");
            // The last column is reached by scrolling, never cut off.
            GridView* view = form.measurementView();
            int columns = 0;
            for (int c = 0; c < 10; ++c) columns += view->columnWidth(c);
            // The ten columns either fit the viewport together, or the horizontal scroll bar has a
            // range to reach the rest.
            EXPECT_TRUE(columns <= view->viewport()->width() || view->horizontalScrollBar()->maximum() > 0);
        }
        // Hints of the tool bar in the last panel of the status line.
        for (int tool = 0; tool < ostrel::TbCount; ++tool) {
            // A status tip event puts each tool action's hint into the status line, as hovering
            // over the tool would.
            QStatusTipEvent tip(form.toolAction(tool)->statusTip());
            QApplication::sendEvent(&form, &tip);
            EXPECT_EQ(textfit::cut(&form), "") << "hint " << tool;
        }
        // The plan beside the grids: its title and its button.
        form.menuAction(MainWindow::Command::Plan)->trigger();
        QApplication::processEvents();
        EXPECT_TRUE(form.planDock()->isVisible());
        EXPECT_EQ(textfit::cut(&form), "") << "plan shown";
        // The second trigger hides the plan again, so the later checks run without it.
        form.menuAction(MainWindow::Command::Plan)->trigger();

        ostrel::Protocol& protocol = form.editor().protocol;
        protocol.begin("Проверка измерений");
        // The row numbers are near the end of the million, so each protocol line carries a
        // seven-digit number.
        protocol.add(999974, ostrel::kSuffixDist);
        protocol.add(1000000, ostrel::kSuffixReflector);
        protocol.finish();
        form.protocolWindow()->refresh();
        QApplication::processEvents();
        ProtocolWindow* window = form.protocolWindow();
        EXPECT_EQ(textfit::cut(window), "");
        const QFontMetrics lines(window->list()->font());
        // These protocol lines must fit the list's viewport whole, with no scrolling allowed.
        for (int i = 0; i < window->list()->model()->rowCount(); ++i) {
            QString line = window->list()->model()->index(i, 0).data().toString();
            EXPECT_LE(lines.horizontalAdvance(line), window->list()->viewport()->width()) << line.toStdString();
        }
        // The computation's longest line: whole, or reached by scrolling
        // where the window may not widen further (half the screen).
        protocol.begin(ostrel::kSurveyCaption);
        protocol.add(999981, ostrel::kSuffixNoOrientation);
        protocol.finish();
        window->refresh();
        QApplication::processEvents();
        EXPECT_EQ(textfit::cut(window), "");
        {
            QString line = window->list()->model()->index(window->list()->model()->rowCount() - 1, 0).data().toString();
            EXPECT_TRUE(lines.horizontalAdvance(line) <= window->list()->viewport()->width() ||
                        window->list()->horizontalScrollBar()->maximum() > 0)
                << line.toStdString();
        }

        // The help window is checked while shown, then closed before the modal checks.
        form.showHelp();
        EXPECT_EQ(textfit::cut(form.helpWindow()), "");
        form.helpWindow()->close();

        EXPECT_EQ(cutTextsOfModal([&] { form.menuAction(MainWindow::Command::About)->trigger(); }), "");
        for (std::string_view caption : {ostrel::kRenumberCaption, ostrel::kAnglesCaption, ostrel::kDistancesCaption,
                                         std::string_view("Удаление строк")}) {
            // Each caption gets its own input box under the same long prompt.
            QtUi ui(&form, nullptr);
            EXPECT_EQ(cutTextsOfModal([&] { ui.inputBox(std::string(caption), "Удалить строки до строки:", ""); }),
                      "");
        }
        QtUi ui(&form, nullptr);
        EXPECT_EQ(cutTextsOfModal([&] {
                      // A long path in a three-button question checks the box's text width and its
                      // button row.
                      ui.messageBox("Сохранение", "Файл /home/geodesist/Работы/2026/ОБЪЕКТ.gre существует. Заменить?",
                                    ostrel::MsgIcon::Question, ostrel::MsgButtons::YesNoCancel);
                  }),
                  "");
        EXPECT_EQ(cutTextsOfModal([&] {
                      ui.messageBox("Ostrel",
                                    "Записать в таблицу координат вычисленные точки: 950000 ?\n"
                                    "Ранее вычисленные точки (950000) будут заменены.\n"
                                    "Точки с известными координатами не изменятся.",
                                    ostrel::MsgIcon::Question, ostrel::MsgButtons::YesNo);
                  }),
                  "");
        // The close asks about a modified job, so the flag is cleared to let the form close
        // without a question.
        form.editor().Modified = false;
        form.close();
    });
}
