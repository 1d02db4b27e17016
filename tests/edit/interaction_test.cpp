/*
 * Tests the grid and page event handlers. Selecting a cell in either grid decides which correction
 * commands are on and whether typing is allowed. A finished edit writes the cell, marks the job
 * modified only on a real change, and renames stations in the index. Enter or a left click cycles
 * the face or the kind. Switching pages saves one page's tool states and restores the other's. A
 * visible check is re-run when a kind changes. job() sets up two stations with their observations,
 * and coordinates() sets up two working points.
 */
#include "edit/interaction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edit/check.h"
#include "edit/editor.h"
#include "support/scripted_ui.h"

namespace ostrel {
namespace {

class Interaction : public ::testing::Test {
protected:
    test::ScriptedUi ui;
    Editor ed{ui};

    // ST1 (row 1) with pickets 1 and 2, ST2 (row 4) with backsight 3.
    void job() {
        TextGrid& g = ed.StringGrid;
        g.setRowCount(6);
        g.setRow(1, {"", "ST1", "", "", "", "", "", "1.500", kStation, ""});
        g.setRow(2, {"", "1", kFaceLeft, "10.00000", "90.00000", "12.000", "1.800", "", kPicket, "-"});
        g.setRow(3, {"", "2", kFaceRight, "20.00000", "90.00000", "13.000", "1.800", "", kPicket, "-"});
        g.setRow(4, {"", "ST2", "", "", "", "", "", "1.600", kStation, ""});
        g.setRow(5, {"", "3", kFaceLeft, "30.00000", "90.00000", "14.000", "1.800", "", kBacksight, "-"});
        g.enabled = true;
        ed.renumberRows(g);
        ed.Stations();
        ed.SetEnableButton();
        ed.Modified = false;
        ed.Saved = true;
    }
    void coordinates() {
        TextGrid& g = ed.CoordGrid;
        g.setRowCount(3);
        g.setRow(1, {"", "K1", "100.000", "200.000", kWorking, "10.000", kWorking, "-"});
        g.setRow(2, {"", "K2", "101.000", "201.000", kWorking, "11.000", kWorking, "-"});
        g.enabled = true;
        ed.renumberRows(g);
        ed.PageControlEnabled = true;
        ed.SetEnableButton();
    }
    // The enabled correction commands as letters: R renumber, A angles,
    // D distances, H reflector height, C codes; each for the button, the
    // "Правка" item and the grid menu item, which must agree.
    std::string corrections() const {
        const CommandStates& c = ed.commands;
        std::string s;
        auto add = [&](char letter, bool tool, bool menu, bool popup) {
            EXPECT_EQ(tool, popup) << letter;
            EXPECT_EQ(tool, menu) << letter;
            if (tool) s += letter;
        };
        add('R', c.toolEnabled[TbRenumber], c.menuRenumber, c.popupRenumber);
        add('A', c.toolEnabled[TbTurnAngles], c.menuTurnAngles, c.popupTurnAngles);
        add('D', c.toolEnabled[TbDistances], c.menuDistances, c.popupDistances);
        add('H', c.toolEnabled[TbReflector], c.menuReflector, c.popupReflector);
        add('C', c.toolEnabled[TbCodes], c.toolEnabled[TbCodes], c.popupCodes);
        return s;
    }
};

TEST_F(Interaction, SelectedColumnDecidesCommandsAndTyping) {
    struct Case {
        int col;
        const char* normal;   // enabled corrections in the normal view
        const char* reduced;  // and in the reduced view
        bool typing;
    };
    // Column 4 offers distances only in the reduced view and column 5 only in the normal view,
    // since the reduced view keeps the distance in column 4. Face (2) and kind (8) are switched by
    // click or Enter, so typing is off there.
    const Case cases[] = {
        {1, "R", "R", true}, {2, "", "", false}, {3, "A", "A", true},  {4, "", "D", true},
        {5, "D", "", true},  {6, "H", "H", true}, {7, "", "", true},    {8, "", "", false},
        {9, "C", "C", true},
    };
    job();
    for (bool reduced : {false, true}) {
        ed.ReducedView = reduced;
        for (const Case& c : cases) {
            SCOPED_TRACE("column " + std::to_string(c.col) + (reduced ? " reduced" : " normal"));
            // Start from everything enabled, so a command that should go off is seen going off.
            ed.commands.toolEnabled.fill(true);
            ed.commands.menuRenumber = ed.commands.menuTurnAngles = ed.commands.menuDistances = true;
            ed.commands.menuReflector = ed.commands.popupCodes = true;
            // The row commands start off, so the selection is seen switching them on.
            ed.commands.toolEnabled[TbInsertRow] = ed.commands.toolEnabled[TbDeleteRow] = false;
            ed.commands.toolEnabled[TbDeleteRows] = false;
            selectMeasurementCell(ed, c.col, 3);
            EXPECT_EQ(corrections(), reduced ? c.reduced : c.normal);
            EXPECT_EQ(ed.commands.measurementTyping, c.typing);
            EXPECT_TRUE(ed.commands.toolEnabled[TbInsertRow]);
            EXPECT_TRUE(ed.commands.toolEnabled[TbDeleteRow]);
            EXPECT_TRUE(ed.commands.toolEnabled[TbDeleteRows]);
            EXPECT_TRUE(ed.commands.menuInsertRow);
            EXPECT_TRUE(ed.commands.menuDeleteRow);
            EXPECT_EQ(ed.SelCol, c.col);
            EXPECT_EQ(ed.SelRow, 3);
        }
    }
}

TEST_F(Interaction, CoordinateSelectionSwitchesTypingOffOnTheStatusColumns) {
    job();
    coordinates();
    // Columns 4 and 6 are the coordinate status columns, where typing is off. Entry 0 is never
    // used.
    const bool typing[] = {true, true, true, true, false, true, false, true};
    for (int col = 1; col < kCoordColumns; ++col) {
        SCOPED_TRACE(col);
        ed.commands.toolEnabled[TbDeleteRow] = false;
        selectCoordinateCell(ed, col, 2);
        EXPECT_EQ(ed.commands.coordTyping, typing[col]);
        EXPECT_TRUE(ed.commands.toolEnabled[TbDeleteRow]);
        EXPECT_EQ(ed.CoordSelCol, col);
        EXPECT_EQ(ed.CoordSelRow, 2);
    }
    // The measurement selection is not the coordinate grid's business.
    EXPECT_EQ(ed.SelRow, 0);
}

// Row 4 holds ST2, the second station, so its list item 1 is selected.
TEST_F(Interaction, SelectingAStationNameSelectsItInTheList) {
    job();
    selectMeasurementCell(ed, 1, 4);
    EXPECT_EQ(ed.StationListSelected, 1);
    selectMeasurementCell(ed, 1, 1);
    EXPECT_EQ(ed.StationListSelected, 0);
    selectMeasurementCell(ed, 1, 2);  // a picket: the list keeps its selection
    EXPECT_EQ(ed.StationListSelected, 0);
    selectMeasurementCell(ed, 3, 4);  // another column of a station row
    EXPECT_EQ(ed.StationListSelected, 0);
}

TEST_F(Interaction, RenamedStationUpdatesIndexAndList) {
    job();
    // The edit completes (the editor closed).
    selectMeasurementCell(ed, 1, 4);
    // A finished edit of a station name rewrites that station's index entry and list item in
    // place, keeping its row number.
    measurementCellEdited(ed, 1, 4, "ST9");
    EXPECT_EQ(ed.StationIndex, (std::vector<std::string>{"1=ST1", "4=ST9"}));
    EXPECT_EQ(ed.StationList, (std::vector<std::string>{"ST1", "ST9"}));
    EXPECT_EQ(ed.StationListSelected, 1);
    EXPECT_TRUE(ed.Modified);

    // Typed while the editor is still open: taken in when the selection moves on.
    selectMeasurementCell(ed, 1, 1);
    // With the editor still open, the text reaches the grid and index only when the selection
    // moves on.
    measurementCellEdited(ed, 1, 1, "A=1", /*editorOpen=*/true);
    EXPECT_EQ(ed.StationIndex[0], "1=ST1");
    selectMeasurementCell(ed, 3, 2, /*editorOpen=*/true);
    EXPECT_EQ(ed.StationIndex, (std::vector<std::string>{"1=A=1", "4=ST9"}));
    EXPECT_EQ(ed.StationList, (std::vector<std::string>{"A=1", "ST9"}));

    // A picket's name is only text.
    selectMeasurementCell(ed, 1, 2);
    measurementCellEdited(ed, 1, 2, "77");
    EXPECT_EQ(ed.StringGrid.cell(1, 2), "77");
    EXPECT_EQ(ed.StationIndex, (std::vector<std::string>{"1=A=1", "4=ST9"}));
}

TEST_F(Interaction, TypedTextMarksModifiedOnlyWhenItChangesTheCell) {
    job();
    // The cell already holds 1.800, so writing the same text leaves Modified false.
    measurementCellEdited(ed, 6, 2, "1.800");
    EXPECT_FALSE(ed.Modified);
    measurementCellEdited(ed, 6, 2, "2.000");
    EXPECT_EQ(ed.StringGrid.cell(6, 2), "2.000");
    EXPECT_TRUE(ed.Modified);
    EXPECT_FALSE(ed.Saved);
    // Outside the data cells nothing is written.
    measurementCellEdited(ed, 0, 2, "x");
    measurementCellEdited(ed, 3, 0, "x");
    measurementCellEdited(ed, 3, 99, "x");
    EXPECT_EQ(ed.StringGrid.cell(0, 2), "2");
    EXPECT_EQ(ed.StringGrid.cell(3, 0), "Гориз.угол");
}

TEST_F(Interaction, TypedCoordinatesMarkModifiedOnlyWhenTheyChangeTheCell) {
    ed.CoordGrid.setRowCount(2);
    ed.CoordGrid.setRow(1, {"1", "P1", "100.000", "200.000", "рабочий", "-", "рабочий", "-"});
    ed.CoordGrid.enabled = true;
    coordinateCellEdited(ed, 2, 1, "100.000");
    EXPECT_FALSE(ed.Modified);
    coordinateCellEdited(ed, 2, 1, "101.500");
    EXPECT_EQ(ed.CoordGrid.cell(2, 1), "101.500");
    EXPECT_TRUE(ed.Modified);
    EXPECT_FALSE(ed.Saved);
    coordinateCellEdited(ed, 0, 1, "x");
    // A row beyond the grid is not created.
    coordinateCellEdited(ed, 2, 5, "x");
    EXPECT_EQ(ed.CoordGrid.cell(0, 1), "1");
    EXPECT_EQ(ed.CoordGrid.rowCount(), 2);
}

TEST_F(Interaction, EnterAndLeftClickSwitchFaceAndRowKind) {
    enum Trigger { Enter, LeftClick, RightClick, OtherKey };
    struct Case {
        Trigger trigger;
        int col, row;
        const char* before;
        const char* after;
        bool changed;
    };
    // The kind cycles пикет → станция → ориентир → пикет, and the face toggles лево ↔ право, with
    // an empty face becoming лево. A right click, other keys or other columns leave the cell and
    // return false.
    const Case cases[] = {
        {LeftClick, 8, 2, "пикет", "станция", true},
        {Enter, 8, 2, "пикет", "станция", true},
        {LeftClick, 8, 4, "станция", "ориентир", true},
        {Enter, 8, 5, "ориентир", "пикет", true},
        {LeftClick, 2, 2, "лево", "право", true},
        {Enter, 2, 3, "право", "лево", true},
        {LeftClick, 2, 1, "", "лево", true},
        {RightClick, 8, 2, "пикет", "пикет", false},
        {OtherKey, 8, 2, "пикет", "пикет", false},
        {LeftClick, 3, 2, "10.00000", "10.00000", false},
        {Enter, 6, 2, "1.800", "1.800", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.trigger) + " on " + std::to_string(c.col) + "," +
                     std::to_string(c.row));
        // A fresh job each case, so Modified starts false.
        job();
        selectMeasurementCell(ed, c.col, c.row);
        ASSERT_EQ(ed.StringGrid.cell(c.col, c.row), c.before);
        bool changed = false;
        switch (c.trigger) {
        case Enter: changed = measurementGridKey(ed, '\r'); break;
        case OtherKey: changed = measurementGridKey(ed, 'a'); break;
        case LeftClick: changed = measurementGridPressed(ed, true); break;
        case RightClick: changed = measurementGridPressed(ed, false); break;
        }
        EXPECT_EQ(changed, c.changed);
        EXPECT_EQ(ed.StringGrid.cell(c.col, c.row), c.after);
        EXPECT_EQ(ed.Modified, c.changed);
    }
}

TEST_F(Interaction, ClickedPicketBecomesAStationInTheList) {
    job();
    selectMeasurementCell(ed, 8, 3);
    measurementGridPressed(ed, true);
    // Row 3's picket named "2" becomes a station, and the index stays ordered by row.
    EXPECT_EQ(ed.StationIndex, (std::vector<std::string>{"1=ST1", "3=2", "4=ST2"}));
    EXPECT_EQ(ed.StationList, (std::vector<std::string>{"ST1", "2", "ST2"}));
    EXPECT_EQ(ed.StationCounter, " Всего станций: 3");
}

TEST_F(Interaction, NoSwitchBeforeACellWasSelected) {
    job();
    // SelRow/SelCol start at 0; a stale row beyond the grid is no cell either.
    EXPECT_FALSE(measurementGridPressed(ed, true));
    EXPECT_FALSE(measurementGridKey(ed, '\r'));
    // A stale selection past the last of six rows, as left after rows are deleted.
    ed.SelCol = 8;
    ed.SelRow = 40;
    EXPECT_FALSE(measurementGridPressed(ed, true));
    EXPECT_FALSE(ed.Modified);
    EXPECT_EQ(ed.StringGrid.cell(8, 0), "Статус");

    // Fixed cells and cells outside the grid are never selected.
    const std::pair<int, int> fixed[] = {{0, 2}, {3, 0}, {10, 2}, {3, 6}};
    for (auto [col, row] : fixed) {
        selectMeasurementCell(ed, col, row);
        selectCoordinateCell(ed, col, row);
    }
    EXPECT_EQ(ed.SelRow, 40);
    EXPECT_EQ(ed.SelCol, 8);
    EXPECT_EQ(ed.CoordSelRow, 0);
    EXPECT_FALSE(ed.commands.toolEnabled[TbDeleteRow]);
}

TEST_F(Interaction, SwitchingTheKindRerunsAVisibleCheck) {
    job();
    // Hidden protocol: no check.
    selectMeasurementCell(ed, 8, 2);
    measurementGridPressed(ed, true);
    EXPECT_FALSE(ed.protocol.visible);
    EXPECT_TRUE(ed.protocol.lines.empty());

    // Showing the protocol is what makes later kind switches re-run the check.
    checkMeasurements(ed);
    ASSERT_TRUE(ed.protocol.visible);
    std::vector<std::string> before = ed.protocol.lines;
    // Row 2 (now a station) becomes a backsight: its findings change.
    measurementGridKey(ed, '\r');
    EXPECT_EQ(ed.StringGrid.cell(8, 2), "ориентир");
    EXPECT_NE(ed.protocol.lines, before);
    std::vector<std::string> expected = ed.protocol.lines;
    // The re-run after the key must match a fresh check exactly.
    checkMeasurements(ed);
    EXPECT_EQ(ed.protocol.lines, expected);
    // The face switch does not run the check.
    ed.protocol.lines.clear();
    selectMeasurementCell(ed, 2, 2);
    measurementGridPressed(ed, true);
    EXPECT_TRUE(ed.protocol.lines.empty());
}

TEST_F(Interaction, PageSwitchRestoresEachPagesToolBar) {
    job();
    coordinates();
    selectMeasurementCell(ed, 6, 2);  // reflector height on, the row commands on
    // Snapshot of the measurement page's tools after the selection, to compare with after the
    // round trip.
    const auto measurementTools = ed.commands.toolEnabled;
    ASSERT_TRUE(measurementTools[TbReflector]);
    ed.SurBuffer.push({"1", "x"});
    ed.SurBuffer.push({"2", "y"});
    ed.CoordBuffer.push({"1", "k"});

    // Switching to the coordinate page loads its stored tools and turns the measurement-only menu
    // items off.
    switchPage(ed, 1);
    EXPECT_EQ(ed.ActivePage, 1);
    EXPECT_EQ(ed.commands.toolEnabled, ed.commands.coordPageTools);
    EXPECT_FALSE(ed.commands.toolEnabled[TbReflector]);
    EXPECT_FALSE(ed.commands.menuReflector);
    EXPECT_FALSE(ed.commands.menuRenumber || ed.commands.menuTurnAngles || ed.commands.menuDistances);
    // The gauge shows the active page's undo buffer: one entry on coordinates, two on
    // measurements.
    EXPECT_EQ(ed.UndoGauge.position, 1);

    selectCoordinateCell(ed, 2, 1);  // changes the coordinate page's buttons
    const auto coordTools = ed.commands.toolEnabled;
    ASSERT_TRUE(coordTools[TbDeleteRow]);

    switchPage(ed, 0);
    EXPECT_EQ(ed.commands.toolEnabled, measurementTools);
    EXPECT_TRUE(ed.commands.menuReflector);
    EXPECT_FALSE(ed.commands.menuRenumber);
    EXPECT_EQ(ed.UndoGauge.position, 2);

    switchPage(ed, 1);
    EXPECT_EQ(ed.commands.toolEnabled, coordTools);

    // The page already shown and pages that do not exist change nothing.
    switchPage(ed, 1);
    // Page 7 does not exist, and page 1 is already shown.
    switchPage(ed, 7);
    EXPECT_EQ(ed.ActivePage, 1);
    EXPECT_EQ(ed.commands.toolEnabled, coordTools);
}

TEST_F(Interaction, StationListClickBringsBackTheMeasurementPage) {
    job();
    coordinates();
    selectMeasurementCell(ed, 9, 3);
    const auto measurementTools = ed.commands.toolEnabled;
    switchPage(ed, 1);
    ed.FocusedGrid = GridFocus::Coordinates;

    // Item 1 is ST2 at row 4. The click shows the measurement page, focuses its grid, scrolls row
    // 4 to the top and selects its name cell.
    ed.stationChosen(1);
    EXPECT_EQ(ed.ActivePage, 0);
    EXPECT_EQ(ed.FocusedGrid, GridFocus::Measurements);
    EXPECT_EQ(ed.StringGrid.topRow, 4);
    EXPECT_EQ(ed.StringGrid.col, 1);
    EXPECT_EQ(ed.StringGrid.row, 4);
    EXPECT_EQ(ed.SelRow, 4);
    EXPECT_EQ(ed.SelCol, 1);
    EXPECT_EQ(ed.StationListSelected, 1);
    // The page's own states came back, then the selection of column 1 decided.
    auto expected = measurementTools;
    // Column 1 is the name column, so its selection turns codes off and renumbering on over the
    // restored states.
    expected[TbCodes] = false;
    expected[TbRenumber] = true;
    EXPECT_EQ(ed.commands.toolEnabled, expected);
    EXPECT_EQ(corrections(), "R");

    // A click on no item does nothing.
    ed.stationChosen(-1);
    // The list has two items, so index 2 is no item.
    ed.stationChosen(2);
    EXPECT_EQ(ed.SelRow, 4);
}

TEST_F(Interaction, ColumnWidthsAndWheel) {
    struct Case {
        int client, columns, width;
    };
    // The cases fit (client − columns) / columns rounded toward zero. For example, (658 − 8) / 8 =
    // 81.25 gives 81, and (819 − 10) / 10 gives 80. A client narrower than its column count gives
    // 0, and zero columns gives 0.
    const Case cases[] = {{810, 10, 80}, {819, 10, 80}, {658, 8, 81}, {10, 10, 0}, {5, 8, 0}, {100, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(gridColumnWidth(c.client, c.columns), c.width) << c.client << "/" << c.columns;
    // A negative wheel delta or zero scrolls one line one way, and a positive delta one line the
    // other way.
    EXPECT_EQ(wheelScrollLines(-120), 1);
    EXPECT_EQ(wheelScrollLines(0), 1);
    EXPECT_EQ(wheelScrollLines(120), -1);

    job();
    // The wheel scrolls the grid of the active page.
    EXPECT_EQ(&wheelTarget(ed), &ed.StringGrid);
    coordinates();
    switchPage(ed, 1);
    EXPECT_EQ(&wheelTarget(ed), &ed.CoordGrid);
    switchPage(ed, 0);
    EXPECT_EQ(&wheelTarget(ed), &ed.StringGrid);
}

}  // namespace
}  // namespace ostrel
