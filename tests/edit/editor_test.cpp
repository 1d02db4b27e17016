/*
 * Tests Editor's starting state and its row-level helpers. These cycle a row's kind and face,
 * build the station index and list, clear and number grids with their counters, and enable
 * commands according to which grids hold data. The fixture's rows() fills grid rows from 1, each
 * with its number, a name, the left face and a kind.
 */
#include "edit/editor.h"

#include <gtest/gtest.h>

#include "support/scripted_ui.h"

namespace ostrel {
namespace {

class EditorTest : public ::testing::Test {
protected:
    test::ScriptedUi ui;
    Editor ed{ui};

    // Fills the measurement grid with one row per kind.
    void rows(std::initializer_list<std::pair<const char*, std::string_view>> namesAndKinds) {
        ed.StringGrid.setRowCount(int(namesAndKinds.size()) + 1);
        int r = 1;
        for (auto [name, kind] : namesAndKinds) {
            ed.StringGrid.setRow(r, {std::to_string(r), name, kFaceLeft, "", "", "", "", "", kind, "-"});
            ++r;
        }
        ed.StringGrid.enabled = true;
    }
};

TEST_F(EditorTest, StartsEmptyWithFortyNumberedRows) {
    // A header row plus 40 empty numbered rows.
    EXPECT_EQ(ed.StringGrid.rowCount(), 41);
    EXPECT_FALSE(ed.StringGrid.enabled);
    EXPECT_EQ(ed.StringGrid.cell(0, 1), "1");
    EXPECT_EQ(ed.StringGrid.cell(0, 40), "40");
    EXPECT_EQ(ed.StringGrid.cell(1, 0), "Пункт");
    EXPECT_EQ(ed.StringGrid.cell(6, 0), "H вешки");
    // The coordinate grid starts with its header and one empty row.
    EXPECT_EQ(ed.CoordGrid.rowCount(), 2);
    EXPECT_EQ(ed.CoordGrid.cell(4, 0), "Ствтус XY");
    EXPECT_FALSE(ed.CoordGrid.enabled);
    EXPECT_FALSE(ed.PageControlEnabled);
    EXPECT_FALSE(ed.Modified || ed.Saved || ed.ReducedView);
    EXPECT_EQ(ed.Caption, "Ostrel");
    EXPECT_EQ(ed.OpenFilterIndex, openFilterIndex(OpenEntry::Sokkia));
    EXPECT_TRUE(ed.commands.toolEnabled[TbOpen]);
    EXPECT_FALSE(ed.commands.toolEnabled[TbSaveAs]);
}

// The kind cycles пикет → станция → ориентир → пикет. Row 1 stays a picket, so the station count
// is 1 only while row 2 is a station.
TEST_F(EditorTest, StatusCyclesThroughTheThreeKindsAndCountsStations) {
    rows({{"A", kPicket}, {"B", kPicket}});
    ed.SelRow = 2;
    ed.SelCol = ColStatus;
    const std::string_view expected[] = {kStation, kBacksight, kPicket};
    const char* counters[] = {" Всего станций: 1", " Всего станций: 0", " Всего станций: 0"};
    for (int i = 0; i < 3; ++i) {
        // Saved is reset before each call, so each call must clear it on its own.
        ed.Saved = true;
        ed.ChangeStatus();
        EXPECT_EQ(ed.StringGrid.cell(ColStatus, 2), expected[i]);
        EXPECT_EQ(ed.StationCounter, counters[i]);
        EXPECT_TRUE(ed.Modified);
        EXPECT_FALSE(ed.Saved);
    }
    // Comparisons are exact: a capitalised kind is no kind and stays.
    ed.StringGrid.setCell(ColStatus, 1, "Станция");
    ed.SelRow = 1;
    ed.ChangeStatus();
    EXPECT_EQ(ed.StringGrid.cell(ColStatus, 1), "Станция");
    EXPECT_EQ(ed.StationCounter, " Всего станций: 0");
}

TEST_F(EditorTest, FaceToggles) {
    rows({{"A", kPicket}});
    ed.SelRow = 1;
    ed.SelCol = ColFace;
    struct {
        const char* before;
        std::string_view after;
    } cases[] = {{"лево", kFaceRight}, {"право", kFaceLeft}, {"", kFaceLeft}, {"x", kFaceLeft}};
    for (auto c : cases) {
        ed.StringGrid.setCell(ColFace, 1, c.before);
        ed.ChangeLP();
        EXPECT_EQ(ed.StringGrid.cell(ColFace, 1), c.after) << c.before;
    }
    EXPECT_TRUE(ed.Modified);
}

TEST_F(EditorTest, StationIndexKeepsRowNumberBeforeTheFirstEquals) {
    // Stations at rows 2 and 7; the name "A=1" itself contains "=".
    rows({{"P1", kPicket}, {"S1", kStation}, {"P2", kPicket}, {"P3", kPicket}, {"P4", kPicket},
          {"P5", kPicket}, {"A=1", kStation}});
    ed.Stations();
    // Each index entry is "row=name" with the row first. The name is everything after the first
    // "=", so "A=1" stays whole.
    EXPECT_EQ(ed.StationIndex, (std::vector<std::string>{"2=S1", "7=A=1"}));
    EXPECT_EQ(ed.StationList, (std::vector<std::string>{"S1", "A=1"}));
    EXPECT_TRUE(ed.StationListEnabled);

    ed.StringGrid.setCell(ColPoint, 7, "B");
    // Re-reads row 7's name into its index entry and list item, selects that item and marks the
    // job modified.
    ed.ChangeStation(7);
    EXPECT_EQ(ed.StationIndex, (std::vector<std::string>{"2=S1", "7=B"}));
    EXPECT_EQ(ed.StationList[1], "B");
    EXPECT_EQ(ed.StationListSelected, 1);
    EXPECT_TRUE(ed.Modified);
}

TEST_F(EditorTest, NumberingAndClearing) {
    rows({{"A", kPicket}, {"B", kPicket}, {"C", kPicket}});
    // Clearing keeps the row count, the header and the enabled flag, but empties every other cell,
    // row numbers included.
    ed.ClearGrid(ed.StringGrid);
    EXPECT_EQ(ed.StringGrid.rowCount(), 4);
    EXPECT_EQ(ed.StringGrid.cell(0, 2), "");
    EXPECT_EQ(ed.StringGrid.cell(1, 0), "Пункт");
    EXPECT_TRUE(ed.StringGrid.enabled);
    ed.renumberRows(ed.StringGrid);
    EXPECT_EQ(ed.StringGrid.cell(0, 3), "3");
    EXPECT_EQ(ed.MeasurementCounter, " Измерений: 3");
    ed.renumberRows(ed.CoordGrid);
    // The coordinate grid's single row after its header gives a count of 1.
    EXPECT_EQ(ed.CoordCounter, " Координат: 1");
}

TEST_F(EditorTest, EnableButtonFollowsTheGrids) {
    ed.StringGrid.enabled = true;
    ed.commands.toolEnabled[TbInsertRow] = true;
    // Data in the measurement grid enables Save As and Check. Buttons not tied to the grids, such
    // as Insert Row, keep whatever state they had.
    ed.SetEnableButton();
    EXPECT_TRUE(ed.commands.toolEnabled[TbSaveAs]);
    EXPECT_TRUE(ed.commands.toolEnabled[TbCheck]);
    EXPECT_TRUE(ed.commands.toolEnabled[TbInsertRow]);  // others keep their state
    EXPECT_TRUE(ed.commands.menuCheckVisible);
    EXPECT_FALSE(ed.commands.clearCoordinates);
    ed.StringGrid.enabled = false;
    ed.CoordGrid.enabled = true;
    ed.SetEnableButton();
    // With only coordinates, every button from Save As to Mask is off. Save As stays available
    // from the menu, and Check is hidden.
    for (int i = TbSaveAs; i <= TbMask; ++i) EXPECT_FALSE(ed.commands.toolEnabled[size_t(i)]) << i;
    EXPECT_TRUE(ed.commands.menuSaveAs);
    EXPECT_TRUE(ed.commands.menuEditVisible);
    EXPECT_FALSE(ed.commands.menuCheckVisible);
    EXPECT_TRUE(ed.commands.clearCoordinates);
    // coordPageTools holds the tool states the coordinate page gets when it is shown.
    EXPECT_TRUE(ed.commands.coordPageTools[TbOpen]);
    EXPECT_FALSE(ed.commands.coordPageTools[TbSave]);
}

}  // namespace
}  // namespace ostrel
