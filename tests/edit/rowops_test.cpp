/*
 * Tests the editor's row commands: deleting the current row into a buffer of deleted rows,
 * restoring the newest, inserting an empty row before the current one, cutting a range down to a
 * typed row, and choosing the buffer's capacity. The RowOps fixture fills the measurement or
 * coordinate grid with rows told apart by name, sets the focus, and reads back names, numbering
 * and the enabled state of the shared delete and restore commands. Each command acts on the grid
 * named by FocusedGrid, and while the check protocol is visible it reruns the check afterwards.
 */
#include "edit/rowops.h"

#include <gtest/gtest.h>

#include "edit/check.h"
#include "edit/editor.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"

namespace ostrel {
namespace {

// Holds a scripted Ui and an editor bound to it; the Ui's queued inputs answer the editor's input
// boxes, and its recorded messages, input requests and progress calls are what the tests read
// back.
class RowOps : public ::testing::Test {
protected:
    test::ScriptedUi ui;
    Editor ed{ui};

    // n measurement rows: row 1 the station ST1, the others pickets P2, P3, ...
    // with instrument height "<r>.000" so every row is told apart.
    void measurements(int n) {
        // Row 0 is the header, so n data rows need n + 1 grid rows; column 0 holds the row number
        // and the data start at column 1.
        TextGrid& g = ed.StringGrid;
        g.setRowCount(n + 1);
        for (int r = 1; r <= n; ++r) {
            std::string s = std::to_string(r);
            if (r == 1)
                g.setRow(r, {s, "ST1", "", "", "", "", "", "1.500", kStation, "-"});
            else
                g.setRow(r, {s, "P" + s, kFaceRight, "1" + s + ".00000", "90.00000", s + ".000", "1.800",
                             s + ".000", kPicket, "c" + s});
        }
        g.enabled = true;
        // Numbers and the station index are brought in line with the new rows, so the index starts
        // as 1=ST1, which the station tests rely on.
        ed.renumberRows(g);
        ed.Stations();
        focus(GridFocus::Measurements, 1);
    }
    void coordinates(int n) {
        // Coordinate rows K1..Kn of eight cells, number first; unlike measurements, this leaves
        // the focus as it is.
        TextGrid& g = ed.CoordGrid;
        g.setRowCount(n + 1);
        for (int r = 1; r <= n; ++r) {
            std::string s = std::to_string(r);
            g.setRow(r, {s, "K" + s, "100." + s, "200." + s, kWorking, "-", kWorking, "-"});
        }
        g.enabled = true;
        ed.renumberRows(g);
    }
    void focus(GridFocus grid, int row) {
        // The coordinate grid keeps its own selected row, CoordSelRow, while the measurement grid
        // uses SelRow.
        ed.FocusedGrid = grid;
        if (grid == GridFocus::Coordinates) ed.CoordSelRow = row;
        else ed.SelRow = row;
    }
    // Column 1 of every data row, blank separated.
    std::string names(const TextGrid& g) const {
        // Each name is followed by a blank, so an emptied row shows as a bare blank: a grid left
        // with one emptied row gives " ".
        std::string s;
        for (int r = 1; r < g.rowCount(); ++r) s += std::string(g.cell(1, r)) + ' ';
        return s;
    }
    bool numbered(const TextGrid& g) const {
        // True when column 0 of each data row holds its own index, 1 for the first data row.
        for (int r = 1; r < g.rowCount(); ++r)
            if (g.cell(0, r) != std::to_string(r)) return false;
        return true;
    }
    bool deleteEnabled() const {
        // Menu and popup items must agree with the toolbar button, whose state is returned.
        const auto& c = ed.commands;
        EXPECT_EQ(c.menuDeleteRow, c.toolEnabled[TbDeleteRow]);
        EXPECT_EQ(c.popupDeleteRow, c.toolEnabled[TbDeleteRow]);
        return c.toolEnabled[TbDeleteRow];
    }
    bool restoreEnabled() const {
        const auto& c = ed.commands;
        EXPECT_EQ(c.menuRestoreRow, c.toolEnabled[TbRestoreRow]);
        EXPECT_EQ(c.popupRestoreRow, c.toolEnabled[TbRestoreRow]);
        return c.toolEnabled[TbRestoreRow];
    }
    void deleteRow(int row) {
        // Keeps whichever grid has focus and only moves its selected row before deleting.
        focus(ed.FocusedGrid, row);
        deleteCurrentRow(ed);
    }
};

// fit(3, 2) makes three slots of two cells; pushing four three-cell rows keeps the newest three, b
// to d, each cut to two cells, and a shorter row pushed later is padded with empty cells.
TEST(DeletedRowsBuffer, KeepsTheNewestRowsInOrder) {
    DeletedRowsBuffer b;
    b.fit(3, 2);
    EXPECT_EQ(b.slotCount(), 3);
    // An empty buffer pops nothing.
    EXPECT_FALSE(b.pop());
    for (std::string s : {"a", "b", "c", "d"}) b.push({s, s + "!", "cut off"});
    EXPECT_EQ(b.count(), 3);
    EXPECT_EQ(b.slot(0), (std::vector<std::string>{"b", "b!"}));
    EXPECT_EQ(b.slot(2), (std::vector<std::string>{"d", "d!"}));
    EXPECT_EQ(b.pop()->at(0), "d");
    b.push({"e"});
    EXPECT_EQ(b.slot(2), (std::vector<std::string>{"e", ""}));
    // Clearing keeps the slots, emptied to their cell width.
    b.clear();
    EXPECT_EQ(b.count(), 0);
    EXPECT_EQ(b.slot(0), (std::vector<std::string>{"", ""}));
}

// Refitting keeps the newest min(stored, capacity) rows, oldest first: 8 stored into 5 drop 0, 1
// and 2 and keep 34567, while 20 keeps all 8; in each case the slot count becomes the new capacity
// and slots keep the given width.
TEST(DeletedRowsBuffer, FittingDropsOnlyTheOldestThatNoLongerFit) {
    struct Case {
        int stored, capacity;
        const char* kept;  // first texts of slots 0..count-1, oldest first
    };
    const Case cases[] = {{8, 5, "34567"}, {8, 20, "01234567"}, {5, 5, "01234"},
                          {10, 5, "56789"}, {0, 5, ""},         {3, 50, "012"}};
    for (const auto& c : cases) {
        DeletedRowsBuffer b;
        b.fit(10, 10);
        for (int i = 0; i < c.stored; ++i) b.push({std::to_string(i)});
        b.fit(c.capacity, 10);
        std::string kept;
        for (int i = 0; i < b.count(); ++i) kept += b.slot(i)[0];
        EXPECT_EQ(kept, c.kept) << c.stored << " into " << c.capacity;
        EXPECT_EQ(b.slotCount(), c.capacity);
        EXPECT_EQ(b.slot(c.capacity - 1).size(), 10u);
    }
}

// With capacity 5, six deletions at row 2 remove P2 to P7 and P2, the oldest, falls out; five
// restores bring back P7 first and P3 last, each at row 2, while the gauge counts down from 5 to
// 0.
TEST_F(RowOps, CapacityFiveKeepsTheLastFiveDeletionsAndRestoresNewestFirst) {
    ed.UndoCount = 5;
    fitUndoBuffers(ed);
    measurements(10);
    for (int i = 0; i < 6; ++i) deleteRow(2);  // P2, P3, ... P7 in turn
    EXPECT_EQ(names(ed.StringGrid), "ST1 P8 P9 P10 ");
    EXPECT_EQ(ed.SurBuffer.count(), 5);
    EXPECT_EQ(ed.UndoGauge.position, 5);
    EXPECT_EQ(ed.UndoGauge.maximum, 5);

    const char* afterRestore[] = {"ST1 P7 P8 P9 P10 ", "ST1 P6 P7 P8 P9 P10 ", "ST1 P5 P6 P7 P8 P9 P10 ",
                                  "ST1 P4 P5 P6 P7 P8 P9 P10 ", "ST1 P3 P4 P5 P6 P7 P8 P9 P10 "};
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(restoreEnabled());
        restoreDeletedRow(ed);
        EXPECT_EQ(names(ed.StringGrid), afterRestore[i]);
        EXPECT_EQ(ed.UndoGauge.position, 4 - i);
    }
    EXPECT_FALSE(restoreEnabled());
    ed.Modified = false;
    // With nothing left to restore, the document must not be marked modified.
    restoreDeletedRow(ed);  // P2 was dropped: nothing left
    EXPECT_EQ(names(ed.StringGrid), afterRestore[4]);
    EXPECT_FALSE(ed.Modified);
}

// Deleting row 3 of 10 data rows leaves 10 grid rows, header included, and 9 measurements; the
// removed cells, number included, sit in slot 0.
TEST_F(RowOps, DeleteAndRestoreRowThreePutsTheSameRowBack) {
    measurements(10);
    auto before = ed.StringGrid.rowCells(3);
    ed.Saved = true;
    deleteRow(3);
    EXPECT_EQ(ed.StringGrid.rowCount(), 10);
    EXPECT_TRUE(numbered(ed.StringGrid));
    EXPECT_EQ(ed.MeasurementCounter, " Измерений: 9");
    EXPECT_EQ(ed.SelRow, 3);
    EXPECT_TRUE(ed.Modified);
    EXPECT_FALSE(ed.Saved);
    EXPECT_TRUE(restoreEnabled());
    EXPECT_EQ(ed.SurBuffer.slot(0), before);

    // The selection is moved away first so the test shows that the restore puts the row back at
    // row 3 and moves the selection and the grid cursor to its first data column.
    ed.SelRow = 8;
    ed.SelCol = 5;
    restoreDeletedRow(ed);
    EXPECT_EQ(ed.StringGrid.rowCells(3), before);
    EXPECT_TRUE(numbered(ed.StringGrid));
    EXPECT_EQ(ed.MeasurementCounter, " Измерений: 10");
    EXPECT_EQ(ed.SelRow, 3);
    EXPECT_EQ(ed.SelCol, 1);
    EXPECT_EQ(ed.StringGrid.row, 3);
    EXPECT_EQ(ed.StringGrid.col, 1);
    EXPECT_EQ(ed.UndoGauge.position, 0);
    EXPECT_FALSE(restoreEnabled());
}

// Row 4 is made a second station; deleting row 1 moves ST4 up to row 3, so the index holds only
// 3=ST4, and the restore brings both entries back at their rows.
TEST_F(RowOps, DeletingAStationRebuildsTheStationIndex) {
    measurements(5);
    ed.StringGrid.setCell(ColStatus, 4, kStation);
    ed.StringGrid.setCell(ColPoint, 4, "ST4");
    ed.Stations();
    deleteRow(1);
    EXPECT_EQ(ed.StationIndex, (std::vector<std::string>{"3=ST4"}));
    EXPECT_EQ(ed.StationCounter, " Всего станций: 1");
    restoreDeletedRow(ed);
    EXPECT_EQ(ed.StationIndex, (std::vector<std::string>{"1=ST1", "4=ST4"}));
}

// For each capacity the buffer is cleared and refitted to 10, then eight deletions fill it with
// P2..P9; choosing 5 keeps only P5..P9, restored newest first, while 20 keeps all eight.
TEST_F(RowOps, ChangingTheCapacityKeepsTheNewestRows) {
    struct Case {
        int capacity;
        const char* restoredFirstToLast;
    };
    // Rows P2..P9 deleted in that order from row 2.
    const Case cases[] = {{5, "P9 P8 P7 P6 P5 "}, {20, "P9 P8 P7 P6 P5 P4 P3 P2 "}};
    for (const auto& c : cases) {
        ed.UndoCount = 10;
        ed.ClearUndoBuffer();
        fitUndoBuffers(ed);
        measurements(10);
        for (int i = 0; i < 8; ++i) deleteRow(2);
        // The answer to the capacity box; the box checked at the end offers the current capacity,
        // 10, as its value.
        ui.inputs = {std::to_string(c.capacity)};
        chooseUndoCapacity(ed);
        EXPECT_EQ(ed.UndoCount, c.capacity);
        EXPECT_EQ(ed.UndoGauge.maximum, c.capacity);
        EXPECT_EQ(ed.SurBuffer.slotCount(), c.capacity);
        EXPECT_EQ(ed.CoordBuffer.slotCount(), c.capacity);
        std::string restored;
        while (ed.SurBuffer.count() > 0) {
            restoreDeletedRow(ed);
            restored += std::string(ed.StringGrid.cell(ColPoint, ed.SelRow)) + ' ';
        }
        EXPECT_EQ(restored, c.restoredFirstToLast) << c.capacity;
    }
    EXPECT_EQ(ui.inputRequests.back().title, "Введите целое число...");
    EXPECT_EQ(ui.inputRequests.back().prompt, "Введите ёмкость буфера, число от 5 до 50");
    EXPECT_EQ(ui.inputRequests.back().value, "10");
}

// Answers outside 5..50 get the range message, answers that do not parse as an integer,
// 99999999999 included, get the retype message, and an empty or cancelled answer shows nothing;
// capacity, stored rows and slots stay as they were.
TEST_F(RowOps, RejectedCapacityAnswersChangeNothing) {
    struct Case {
        std::optional<std::string> answer;
        const char* title;  // of the box shown, "" for none
        const char* text;
    };
    const Case cases[] = {
        {"4", "Ostrel", "Введите целое число в диапазоне 5..50, вы ввели 4 "},
        {"51", "Ostrel", "Введите целое число в диапазоне 5..50, вы ввели 51 "},
        {"-3", "Ostrel", "Введите целое число в диапазоне 5..50, вы ввели -3 "},
        {"abc", "Ошибка...", "Введите целое число заново, вы ввели [ abc ]"},
        {"7.5", "Ошибка...", "Введите целое число заново, вы ввели [ 7.5 ]"},
        {"99999999999", "Ошибка...", "Введите целое число заново, вы ввели [ 99999999999 ]"},
        {"", "", ""},
        {std::nullopt, "", ""},
    };
    measurements(10);
    for (int i = 0; i < 8; ++i) deleteRow(2);
    for (const auto& c : cases) {
        ui.messages.clear();
        ui.inputs = {c.answer};
        chooseUndoCapacity(ed);
        EXPECT_EQ(ed.UndoCount, 10);
        EXPECT_EQ(ed.SurBuffer.count(), 8);
        EXPECT_EQ(ed.SurBuffer.slotCount(), 10);
        // An empty title marks the cases that must show no box.
        if (*c.title) {
            ASSERT_EQ(ui.messages.size(), 1u) << *c.answer;
            EXPECT_EQ(ui.messages[0].title, c.title);
            EXPECT_EQ(ui.messages[0].text, c.text);
            EXPECT_EQ(ui.messages[0].icon, MsgIcon::Error);
        } else {
            EXPECT_TRUE(ui.messages.empty());
        }
    }
}

// A stored capacity outside 5..50, zero and negatives included, becomes 10 when the buffers are
// fitted.
TEST_F(RowOps, AnUnusableStoredCapacityBecomesTen) {
    for (int stored : {0, -1, 4, 51}) {
        ed.UndoCount = stored;
        fitUndoBuffers(ed);
        EXPECT_EQ(ed.UndoCount, 10);
        EXPECT_EQ(ed.SurBuffer.slotCount(), 10);
    }
}

// Inserting before row 7 of 10 gives 12 grid rows; the new row is a face-left picket whose column
// 7 holds 7.000, the value of the row it went before, and the old row 7 moves down as row 8;
// nothing goes into the buffer.
TEST_F(RowOps, InsertAtRowSevenMakesAFaceLeftPicket) {
    measurements(10);
    auto old7 = ed.StringGrid.rowCells(7);
    focus(GridFocus::Measurements, 7);
    ed.Saved = true;
    insertRowBeforeCurrent(ed);
    const TextGrid& g = ed.StringGrid;
    EXPECT_EQ(g.rowCount(), 12);
    EXPECT_EQ(g.rowCells(7),
              (std::vector<std::string>{"7", "", "лево", "", "", "", "", "7.000", "пикет", "-"}));
    old7[0] = "8";
    EXPECT_EQ(g.rowCells(8), old7);
    EXPECT_TRUE(numbered(g));
    EXPECT_EQ(ed.MeasurementCounter, " Измерений: 11");
    EXPECT_EQ(ed.SelRow, 7);
    EXPECT_TRUE(ed.Modified);
    EXPECT_FALSE(ed.Saved);
    EXPECT_EQ(ed.SurBuffer.count(), 0);
}

// In the coordinate grid the inserted row gets only its number, which names shows as the double
// blank after K1; the measurement grid stays as it was.
TEST_F(RowOps, InsertIntoTheCoordinateGridLeavesTheRowEmpty) {
    measurements(3);
    coordinates(4);
    focus(GridFocus::Coordinates, 2);
    insertRowBeforeCurrent(ed);
    EXPECT_EQ(names(ed.CoordGrid), "K1  K2 K3 K4 ");
    EXPECT_EQ(ed.CoordGrid.rowCells(2), (std::vector<std::string>{"2", "", "", "", "", "", "", ""}));
    EXPECT_TRUE(numbered(ed.CoordGrid));
    EXPECT_EQ(ed.CoordCounter, " Координат: 5");
    EXPECT_EQ(names(ed.StringGrid), "ST1 P2 P3 ");
}

// cutRowsToChosen deletes from the selected row down to the typed one: 4..6 removes P4 to P6, a
// typed row above the first removes nothing but still marks the document modified, and a range
// over every row leaves one emptied row; cut rows never reach the undo buffer.
TEST_F(RowOps, RangeDeletions) {
    struct Case {
        int rows, first;
        std::string last;
        const char* left;
    };
    const Case cases[] = {
        {10, 4, "6", "ST1 P2 P3 P7 P8 P9 P10 "},
        {10, 6, "4", "ST1 P2 P3 P4 P5 P6 P7 P8 P9 P10 "},  // last below first
        {10, 1, "10", " "},                               // all rows: one stays, emptied
        {10, 8, "10", "ST1 P2 P3 P4 P5 P6 P7 "},            // the tail
        {10, 5, "5", "ST1 P2 P3 P4 P6 P7 P8 P9 P10 "},
        {1, 1, "1", " "},
    };
    for (const auto& c : cases) {
        ed.ClearUndoBuffer();
        ui.progressMaxima.clear();
        ui.progressCaptions.clear();
        ui.progressCalls = 0;
        measurements(c.rows);
        focus(GridFocus::Measurements, c.first);
        ui.inputs = {c.last};
        ed.Modified = false;
        cutRowsToChosen(ed);
        const TextGrid& g = ed.StringGrid;
        EXPECT_EQ(names(g), c.left) << c.first << ".." << c.last;
        EXPECT_TRUE(numbered(g));
        EXPECT_EQ(ed.MeasurementCounter, " Измерений: " + std::to_string(g.rowCount() - 1));
        EXPECT_EQ(ed.SurBuffer.count(), 0);
        EXPECT_TRUE(ed.Modified);
        EXPECT_EQ(ui.progressCaptions, (std::vector<std::string>{"Удаление строк..."}));
        int last = std::stoi(c.last);
        // The maximum is last minus first, one less than the rows in the range, and positions
        // start at 0: 4..6 covers three rows with maximum 2 and ends at position 2.
        EXPECT_EQ(ui.progressMaxima, (std::vector<long long>{std::max(last - c.first, 0)}));
        EXPECT_FALSE(ui.progressVisible);
        // A full range leaves one emptied row, so 1..10 counts 9 deletions and 9 progress calls,
        // and the single-row case counts none.
        int deleted = c.rows - (g.rowCount() - 1);
        EXPECT_EQ(ui.progressCalls, deleted);
        if (deleted > 0) {
            EXPECT_EQ(ui.lastPosition, deleted - 1);
        }
        EXPECT_GE(ed.SelRow, 1);
        EXPECT_LT(ed.SelRow, g.rowCount());
    }
    // Every cell of the row left by a full range is empty but its number.
    EXPECT_EQ(ed.StringGrid.rowCells(1), std::vector<std::string>({"1", "", "", "", "", "", "", "", "", ""}));
    // The box shown last is the one of the final case, whose range starts at row 1 and offers no
    // default.
    EXPECT_EQ(ui.inputRequests.back().title, "Удаление строк");
    EXPECT_EQ(ui.inputRequests.back().prompt, "Удаляем с 1 строки по...");
    EXPECT_EQ(ui.inputRequests.back().value, "");
}

// Each answer here deletes nothing, opens no progress window and leaves Modified false; only the
// non-integer answers show an error box.
TEST_F(RowOps, RangeAnswersThatDeleteNothing) {
    struct Case {
        std::optional<std::string> answer;
        bool modified;
        const char* box;
    };
    const Case cases[] = {
        {"11", false, ""},  // past the last data row: ignored, flags and all
        {"", false, ""},
        {std::nullopt, false, ""},
        {"x", false, "Введите заново по какую строку, вы ввели [ x ]"},
        {"5.5", false, "Введите заново по какую строку, вы ввели [ 5.5 ]"},
    };
    measurements(10);
    for (const auto& c : cases) {
        focus(GridFocus::Measurements, 4);
        ui.messages.clear();
        ui.progressCaptions.clear();
        ui.inputs = {c.answer};
        ed.Modified = false;
        cutRowsToChosen(ed);
        EXPECT_EQ(ed.StringGrid.rowCount(), 11);
        EXPECT_EQ(ed.Modified, c.modified);
        EXPECT_TRUE(ui.progressCaptions.empty());
        if (*c.box) {
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].title, "Ошибка...");
            EXPECT_EQ(ui.messages[0].text, c.box);
            EXPECT_EQ(ui.messages[0].icon, MsgIcon::Error);
        } else {
            EXPECT_TRUE(ui.messages.empty());
        }
    }
}

// The range also works on the coordinate grid from its own selected row: 2..4 removes K2 to K4.
TEST_F(RowOps, RangeInTheCoordinateGrid) {
    measurements(3);
    coordinates(6);
    focus(GridFocus::Coordinates, 2);
    ui.inputs = {"4"};
    cutRowsToChosen(ed);
    EXPECT_EQ(names(ed.CoordGrid), "K1 K5 K6 ");
    EXPECT_TRUE(numbered(ed.CoordGrid));
    EXPECT_EQ(ed.CoordCounter, " Координат: 3");
    EXPECT_EQ(names(ed.StringGrid), "ST1 P2 P3 ");
}

// Delete stays enabled while more than one data row remains, turns off with one left, and comes
// back after a restore.
TEST_F(RowOps, DeleteCommandsFollowTheNumberOfDataRows) {
    measurements(3);
    ed.commands.toolEnabled[TbDeleteRow] = ed.commands.menuDeleteRow = ed.commands.popupDeleteRow = true;
    deleteRow(3);
    EXPECT_TRUE(deleteEnabled());
    deleteRow(2);  // one data row left
    EXPECT_FALSE(deleteEnabled());
    restoreDeletedRow(ed);
    EXPECT_TRUE(deleteEnabled());
    EXPECT_EQ(names(ed.StringGrid), "ST1 P2 ");
}

// The only data row is not removed: deleting it empties every cell but its number, and the restore
// refills that row instead of adding one, so the grid keeps one data row throughout.
TEST_F(RowOps, DeletingTheOnlyRowLeavesAnEmptyRowThatTheRestoreRefills) {
    measurements(1);
    auto before = ed.StringGrid.rowCells(1);
    deleteRow(1);
    EXPECT_EQ(ed.StringGrid.rowCount(), 2);
    EXPECT_EQ(ed.StringGrid.rowCells(1), std::vector<std::string>({"1", "", "", "", "", "", "", "", "", ""}));
    EXPECT_EQ(ed.StationCounter, " Всего станций: 0");
    EXPECT_EQ(ed.SelRow, 1);
    restoreDeletedRow(ed);
    EXPECT_EQ(ed.StringGrid.rowCount(), 2);
    EXPECT_EQ(ed.StringGrid.rowCells(1), before);
    EXPECT_EQ(ed.StationIndex, (std::vector<std::string>{"1=ST1"}));
}

// Deleting the bottom row moves both the selected row and the grid cursor up to the new bottom
// row.
TEST_F(RowOps, DeletingTheLastRowMovesTheCurrentRowUp) {
    measurements(5);
    ed.StringGrid.row = 5;
    deleteRow(5);
    EXPECT_EQ(ed.SelRow, 4);
    EXPECT_EQ(ed.StringGrid.row, 4);
}

// P9 was deleted from row 9, but the cut leaves only ST1 P2 P10, so the restore appends it as row
// 4 and selects it.
TEST_F(RowOps, ARestoreBeyondTheLastRowAppends) {
    measurements(10);
    deleteRow(9);
    focus(GridFocus::Measurements, 3);
    ui.inputs = {"8"};
    cutRowsToChosen(ed);  // rows 3..8 go: 3 data rows left
    restoreDeletedRow(ed);
    EXPECT_EQ(names(ed.StringGrid), "ST1 P2 P10 P9 ");
    EXPECT_TRUE(numbered(ed.StringGrid));
    EXPECT_EQ(ed.SelRow, 4);
}

// Measurement and coordinate deletions go to SurBuffer and CoordBuffer, and the gauge shows the
// buffer of the focused grid: 1, then 2 after the coordinate deletions, 0 after the one
// measurement restore.
TEST_F(RowOps, EachGridUsesItsOwnBuffer) {
    measurements(5);
    coordinates(5);
    deleteRow(2);
    focus(GridFocus::Coordinates, 3);
    deleteCurrentRow(ed);
    EXPECT_EQ(ed.UndoGauge.position, 1);
    focus(GridFocus::Coordinates, 1);
    deleteCurrentRow(ed);
    EXPECT_EQ(ed.UndoGauge.position, 2);
    EXPECT_EQ(names(ed.CoordGrid), "K2 K4 K5 ");

    focus(GridFocus::Measurements, 1);
    restoreDeletedRow(ed);
    EXPECT_EQ(ed.UndoGauge.position, 0);
    // The restore button is shared; the coordinate buffer still holds two rows.
    EXPECT_FALSE(restoreEnabled());
    restoreDeletedRow(ed);  // the measurement buffer is empty: nothing
    EXPECT_EQ(names(ed.StringGrid), "ST1 P2 P3 P4 P5 ");

    focus(GridFocus::Coordinates, 1);
    // Newest first: K1 goes back at row 1, then K3 at row 3, which ends selected at column 1.
    restoreDeletedRow(ed);
    restoreDeletedRow(ed);
    EXPECT_EQ(names(ed.CoordGrid), "K1 K2 K3 K4 K5 ");
    EXPECT_EQ(ed.CoordSelRow, 3);
    EXPECT_EQ(ed.CoordSelCol, 1);
}

// With no grid focused, insert, delete, restore and range cut change neither grid nor buffer,
// leave Modified false and ask for no input.
TEST_F(RowOps, WithoutAFocusedGridNothingIsTouched) {
    measurements(5);
    coordinates(5);
    deleteRow(2);
    ed.FocusedGrid = GridFocus::None;
    ed.Modified = false;
    ui.inputs = {"3"};
    insertRowBeforeCurrent(ed);
    deleteCurrentRow(ed);
    restoreDeletedRow(ed);
    cutRowsToChosen(ed);
    EXPECT_EQ(names(ed.StringGrid), "ST1 P3 P4 P5 ");
    EXPECT_EQ(names(ed.CoordGrid), "K1 K2 K3 K4 K5 ");
    EXPECT_EQ(ed.SurBuffer.count(), 1);
    EXPECT_FALSE(ed.Modified);
    EXPECT_TRUE(ui.inputRequests.empty());
}

// Loading a file empties both buffers and resets the gauge; the emptied slots keep their width of
// 10 cells.
TEST_F(RowOps, LoadingAFileEmptiesBothBuffers) {
    measurements(5);
    coordinates(5);
    deleteRow(2);
    focus(GridFocus::Coordinates, 2);
    deleteCurrentRow(ed);
    EXPECT_EQ(ed.UndoGauge.position, 1);
    ed.SelectLoad(test::fixture("gsi/worked_example.gsi"));
    EXPECT_EQ(ed.SurBuffer.count(), 0);
    EXPECT_EQ(ed.CoordBuffer.count(), 0);
    EXPECT_EQ(ed.UndoGauge.position, 0);
    EXPECT_FALSE(restoreEnabled());
    EXPECT_EQ(ed.SurBuffer.slot(0), std::vector<std::string>(10));
}

// A row move renumbers and rebuilds the station index; the check reruns only once
// checkMeasurements has shown the protocol, and the message about the 0.500 row follows it from
// row 3 to row 1.
TEST_F(RowOps, MovesRenumberAndRecheckWhileTheProtocolIsShown) {
    measurements(4);
    ed.StringGrid.setCell(ColReflector, 4, "0.500");
    ed.StringGrid.moveRow(1, 4);  // protocol hidden: renumbered, no check
    EXPECT_TRUE(numbered(ed.StringGrid));
    EXPECT_EQ(ed.StationIndex, (std::vector<std::string>{"4=ST1"}));
    EXPECT_TRUE(ed.protocol.lines.empty());

    checkMeasurements(ed);
    EXPECT_EQ(ed.protocol.lines.front(), "№ п/п 3 - высота вешки");
    ed.StringGrid.moveRow(3, 1);
    EXPECT_EQ(ed.protocol.lines.front(), "№ п/п 1 - высота вешки");
    EXPECT_TRUE(numbered(ed.StringGrid));

    // A coordinate move renumbers too and recounts: three data rows after setRowCount(4).
    ed.CoordGrid.setRowCount(4);
    ed.CoordGrid.setCell(1, 1, "K");
    ed.CoordGrid.moveRow(1, 3);
    EXPECT_TRUE(numbered(ed.CoordGrid));
    EXPECT_EQ(ed.CoordCounter, " Координат: 3");
}

// insertEmptyRow reports the new row like a move to its place: numbers and station index shift,
// and the shown check names the empty row 1; a position past the end appends the row.
TEST_F(RowOps, InsertingAnEmptyRowReportsItAsMovedThere) {
    measurements(3);
    checkMeasurements(ed);
    insertEmptyRow(ed, ed.StringGrid, 1);
    EXPECT_EQ(names(ed.StringGrid), " ST1 P2 P3 ");
    EXPECT_TRUE(numbered(ed.StringGrid));
    EXPECT_EQ(ed.StationIndex, (std::vector<std::string>{"2=ST1"}));
    EXPECT_EQ(ed.protocol.lines.front(), "№ п/п 1 - название станции");
    insertEmptyRow(ed, ed.StringGrid, 99);  // past the end: appended
    EXPECT_EQ(ed.StringGrid.rowCount(), 6);
    EXPECT_TRUE(numbered(ed.StringGrid));
}

// With the protocol shown, each command reruns the check: deleting the row with the "-" distance
// clears its message, the restore brings it back, the inserted empty row adds its own, and cutting
// 2..4 removes both; once hidden, the lines stay as set.
TEST_F(RowOps, EveryRowCommandRechecksWhileTheProtocolIsShown) {
    measurements(6);
    ed.StringGrid.setCell(ColDist, 3, "-");
    checkMeasurements(ed);
    EXPECT_EQ(ed.protocol.lines, (std::vector<std::string>{"№ п/п 3 - наклонное расстояние",
                                                          "Всего сообщений : 1"}));
    deleteRow(3);
    EXPECT_EQ(ed.protocol.lines, (std::vector<std::string>{"Ошибок не найдено !"}));
    restoreDeletedRow(ed);
    EXPECT_EQ(ed.protocol.lines.front(), "№ п/п 3 - наклонное расстояние");
    focus(GridFocus::Measurements, 2);
    insertRowBeforeCurrent(ed);  // the new row lacks everything an observation needs
    EXPECT_EQ(ed.protocol.lines.front(), "№ п/п 2 - название точки");
    EXPECT_EQ(ed.protocol.lines.back(), "Всего сообщений : 6");
    ui.inputs = {"4"};
    cutRowsToChosen(ed);
    EXPECT_EQ(ed.protocol.lines, (std::vector<std::string>{"Ошибок не найдено !"}));

    ed.protocol.visible = false;
    ed.protocol.lines = {"kept"};
    deleteRow(2);
    EXPECT_EQ(ed.protocol.lines, (std::vector<std::string>{"kept"}));
}

// A row command renumbers only from the changed row down; a grid whose
// numbers are gone (emptied by "clear measurements") is numbered whole again.
TEST_F(RowOps, RowCommandsNumberEveryRowEvenWhenTheNumbersWereGone) {
    struct Case {
        const char* what;
        void (*command)(Editor&);
    };
    const Case cases[] = {{"delete", deleteCurrentRow}, {"insert", insertRowBeforeCurrent}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        measurements(8);
        // Column 0 of every data row is emptied, so rows 1 to 4, above the changed row, must be
        // numbered too for numbered() to pass.
        for (int r = 1; r < ed.StringGrid.rowCount(); ++r) ed.StringGrid.setCell(ColNumber, r, "");
        focus(GridFocus::Measurements, 5);
        c.command(ed);
        EXPECT_TRUE(numbered(ed.StringGrid));
        // Then the same command runs on a grid whose numbers are intact.
        measurements(8);
        focus(GridFocus::Measurements, 5);
        c.command(ed);
        EXPECT_TRUE(numbered(ed.StringGrid));
    }
}

}  // namespace
}  // namespace ostrel
