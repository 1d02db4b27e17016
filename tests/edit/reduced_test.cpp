// The reduced view: both conversions with both angle variants, the face rule,
// rows that cannot be converted, the commands that follow the flag, and what
// SetSaveMask makes of the grid and the save dialog afterwards.
#include "edit/reduced.h"

#include <gtest/gtest.h>

#include "edit/corrections.h"
#include "edit/editor.h"
#include "edit/rowops.h"
#include "formats/writers.h"
#include "support/grid_rows.h"
#include "support/scripted_ui.h"

namespace ostrel {
namespace {

using test::Row;

class ReducedTest : public ::testing::Test {
protected:
    test::ScriptedUi ui;
    Editor ed{ui};

    // Puts rows (columns 1 to 9) into the measurement grid.
    void grid(const std::vector<Row>& rows) { test::fillGrid(ed.StringGrid, rows); }
    // Columns 4 and 5 of a row.
    std::pair<std::string, std::string> pair(int row) const {
        return {std::string(ed.StringGrid.cell(ColV, row)), std::string(ed.StringGrid.cell(ColDist, row))};
    }
    // What the way back computes for a row of the reduced view that has
    // nothing kept for it (typed into a fresh editor).
    std::pair<std::string, std::string> computedBack(void (*back)(Editor&), const Row& row) {
        Editor typed{ui};
        test::fillGrid(typed.StringGrid, {row});
        typed.ReducedView = true;
        back(typed);
        return {std::string(typed.StringGrid.cell(ColV, 1)), std::string(typed.StringGrid.cell(ColDist, 1))};
    }
    // Row `r` of the grid, columns 1 to 9.
    Row rowOf(int r) const {
        Row cells = ed.StringGrid.rowCells(r);
        cells.erase(cells.begin());
        return cells;
    }
};

using Pair = std::pair<std::string, std::string>;

// Each way on its own: the reduced values of an angle and a distance, and the
// angle and distance computed from reduced values (typed in, so nothing is
// kept to give back).
TEST_F(ReducedTest, EachWayWithBothVariantsAndFaces) {
    struct Case {
        const char* what;
        void (*forward)(Editor&);
        void (*back)(Editor&);
        const char* face;
        const char* angle;
        const char* slope;
        Pair reduced, computed;
    };
    const Case cases[] = {
        // Held to millimetres, the computation does not hit the angle exactly.
        {"zenith, face left", toReducedViewZenith, fromReducedViewZenith, "лево", "90.12340", "45.678", {"45.678", "-0.167"},
         {"90.12341", "45.678"}},
        {"zenith, face right", toReducedViewZenith, fromReducedViewZenith, "право", "269.47260", "45.678", {"45.678", "-0.167"},
         {"269.47259", "45.678"}},
        {"zenith, above the instrument", toReducedViewZenith, fromReducedViewZenith, "лево", "85.00000", "100.000",
         {"99.619", "8.716"}, {"84.59590", "100.000"}},
        {"horizon, face left", toReducedViewHorizon, fromReducedViewHorizon, "лево", "5.12340", "45.678", {"45.489", "4.147"},
         {"5.12323", "45.678"}},
        // An empty face cell is not "лево": the face-right formulas apply.
        {"zenith, empty face", toReducedViewZenith, fromReducedViewZenith, "", "90.12340", "45.678", {"45.678", "-0.167"},
         {"269.47259", "45.678"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        grid({{"P1", c.face, "10.00000", c.angle, c.slope, "1.600", "-", "пикет", ""}});
        ed.ReducedView = false;
        c.forward(ed);
        EXPECT_TRUE(ed.ReducedView);
        EXPECT_EQ(pair(1), c.reduced);

        Editor typed{ui};
        test::fillGrid(typed.StringGrid, {{"P1", c.face, "10.00000", c.reduced.first, c.reduced.second,
                                           "1.600", "-", "пикет", ""}});
        typed.ReducedView = true;
        c.back(typed);
        EXPECT_FALSE(typed.ReducedView);
        EXPECT_EQ(typed.StringGrid.cell(ColV, 1), c.computed.first);
        EXPECT_EQ(typed.StringGrid.cell(ColDist, 1), c.computed.second);
        EXPECT_EQ(typed.StringGrid.cell(ColHz, 1), "10.00000");
    }
}

// There and back without a change in between gives every row its own texts
// again, whatever the distance and however they were written; a row changed
// in the reduced view is computed from what it holds.
TEST_F(ReducedTest, ThereAndBackGivesUnchangedRowsTheirTexts) {
    const std::vector<Row> rows = {
        {"ST1", "", "", "", "", "", "1.500", "станция", ""},
        {"P1", "лево", "1.00000", "93.12345", "10.900", "1.600", "-", "пикет", ""},
        {"P2", "право", "181.00000", "266.47150", "10.900", "1.600", "-", "пикет", ""},
        {"P3", "лево", "2.00000", "88.30000", "123.456", "1.600", "-", "пикет", ""},
        {"P4", "лево", "3.00000", "90.1", "45.6780", "1.600", "-", "ориентир", ""},
        {"P5", "лево", "4.00000", "90.12340", "-", "1.600", "-", "пикет", ""},
        {"P6", "лево", "5.00000", "91.00000", "20.000", "1.600", "-", "пикет", ""},
    };
    const Pair original[] = {{"", ""},
                             {"93.12345", "10.900"},
                             {"266.47150", "10.900"},
                             {"88.30000", "123.456"},
                             {"90.1", "45.6780"},
                             {"90.12340", "-"},
                             {"91.00000", "20.000"}};
    struct Variant {
        const char* what;
        void (*forward)(Editor&);
        void (*back)(Editor&);
    } variants[] = {{"zenith", toReducedViewZenith, fromReducedViewZenith}, {"horizon", toReducedViewHorizon, fromReducedViewHorizon}};
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.what);
        grid(rows);
        v.forward(ed);
        ASSERT_TRUE(ed.ReducedView);
        EXPECT_EQ(pair(6), Pair("", ""));  // no distance: both cells go
        // The computation alone misses the short sight's angle.
        EXPECT_NE(computedBack(v.back, rowOf(2)).first, "93.12345");

        // Row 7 is typed over in the reduced view.
        ed.StringGrid.setCell(ColV, 7, "45.678");
        ed.StringGrid.setCell(ColDist, 7, "-0.167");
        const Pair typedOver = computedBack(v.back, rowOf(7));
        v.back(ed);
        EXPECT_FALSE(ed.ReducedView);
        for (int r = 1; r <= 6; ++r) EXPECT_EQ(pair(r), original[r - 1]) << "row " << r;
        EXPECT_EQ(pair(7), typedOver);
        if (v.back == fromReducedViewZenith) {
            EXPECT_EQ(pair(7), Pair("90.12341", "45.678"));
        }
        // Nothing else of a row moves.
        EXPECT_EQ(ed.StringGrid.cell(ColHz, 2), "1.00000");
        EXPECT_EQ(ed.StringGrid.cell(ColFace, 3), "право");
    }
}

// A row keeps its texts through deletes, restores and inserts of rows
// around it (and its own delete and restore); a change to the row itself, a
// batch correction included, or the way back with the other angle variant
// leaves it to the computation. Rows alike in everything but their texts
// get them back in their order.
TEST_F(ReducedTest, ChangedRowsAreComputedUnchangedOnesKeepTheirTexts) {
    grid({
        {"ST1", "", "", "", "", "", "1.500", "станция", ""},
        {"P1", "лево", "1.00000", "93.12345", "10.900", "1.600", "-", "пикет", ""},
        {"P2", "лево", "2.00000", "87.00000", "10.900", "1.600", "-", "пикет", ""},
        {"P3", "лево", "3.00000", "95.30000", "15.250", "1.600", "-", "пикет", ""},
        {"P4", "лево", "4.00000", "92.10000", "30.000", "1.600", "-", "пикет", ""},
        {"P7", "лево", "7.00000", "89.00000", "12.345", "1.600", "-", "пикет", ""},
        {"P7", "лево", "7.00000", "89.00001", "12.345", "1.600", "-", "пикет", ""},
        {"P8", "лево", "8.00000", "91.15000", "18.000", "1.600", "-", "пикет", ""},
    });
    toReducedViewZenith(ed);
    ASSERT_EQ(rowOf(6), rowOf(7));  // the two P7 rows look alike now
    ed.FocusedGrid = GridFocus::Measurements;
    ed.SelRow = 2;
    deleteCurrentRow(ed);  // P1 goes, the rows below move up
    ASSERT_EQ(ed.StringGrid.cell(ColPoint, 2), "P2");
    restoreDeletedRow(ed);  // and comes back
    ASSERT_EQ(ed.StringGrid.cell(ColPoint, 2), "P1");
    ed.SelRow = 4;
    insertRowBeforeCurrent(ed);  // a new row above P3
    ASSERT_EQ(ed.StringGrid.cell(ColPoint, 5), "P3");
    ed.SelRow = 6;
    ed.SelCol = ColFace;
    ed.ChangeLP();  // P4 turns to face right
    ed.SelRow = 9;
    ui.inputs.push_back("0.010");
    correctDistances(ed);  // P8's horizontal distance corrected
    const Pair p4 = computedBack(fromReducedViewZenith, rowOf(6));
    const Pair p8 = computedBack(fromReducedViewZenith, rowOf(9));
    ASSERT_EQ(ed.StringGrid.cell(ColFace, 6), "право");

    fromReducedViewZenith(ed);
    EXPECT_EQ(pair(2), Pair("93.12345", "10.900"));
    EXPECT_EQ(pair(3), Pair("87.00000", "10.900"));
    EXPECT_EQ(pair(4), Pair("", ""));  // the inserted row had nothing
    EXPECT_EQ(pair(5), Pair("95.30000", "15.250"));
    EXPECT_EQ(pair(6), p4);
    EXPECT_NE(p4.first, "92.10000");
    EXPECT_EQ(pair(7), Pair("89.00000", "12.345"));
    EXPECT_EQ(pair(8), Pair("89.00001", "12.345"));
    EXPECT_EQ(pair(9), p8);
    EXPECT_NE(p8.second, "18.000");

    // Reduced from zenith angles, back as angles from the horizon: computed.
    toReducedViewZenith(ed);
    const Pair p1Horizon = computedBack(fromReducedViewHorizon, rowOf(2));
    fromReducedViewHorizon(ed);
    EXPECT_EQ(pair(2), p1Horizon);
    EXPECT_NE(p1Horizon.first, "93.12345");
    // A round with angles from the horizon both ways gives those texts back.
    toReducedViewHorizon(ed);
    fromReducedViewHorizon(ed);
    EXPECT_EQ(pair(2), p1Horizon);
}

TEST_F(ReducedTest, StationsSkippedBacksightsConvertedBadRowsEmptied) {
    grid({
        {"ST1", "", "", "", "", "", "1.500", "станция", ""},
        {"BS", "лево", "0.00000", "90.12340", "45.678", "1.600", "-", "ориентир", ""},
        {"P1", "лево", "1.00000", "90.12340", "-", "1.600", "-", "пикет", ""},
        {"P2", "лево", "1.00000", "", "45.678", "1.600", "-", "пикет", ""},
        {"P3", "лево", "1.00000", "abc", "45.678", "1.600", "-", "пикет", ""},
    });
    ed.StringGrid.setCell(ColV, 1, "kept");
    toReducedViewZenith(ed);
    EXPECT_EQ(pair(1), Pair("kept", ""));  // a station row is never touched
    EXPECT_EQ(pair(2), Pair("45.678", "-0.167"));
    EXPECT_EQ(pair(3), Pair("", ""));
    EXPECT_EQ(pair(4), Pair("", ""));
    EXPECT_EQ(pair(5), Pair("", ""));

    // Back: a "-" distance and a zero slope distance lose both cells too.
    ed.StringGrid.setCell(ColV, 3, "12.000");
    ed.StringGrid.setCell(ColDist, 3, "-");
    ed.StringGrid.setCell(ColV, 4, "0.000");
    ed.StringGrid.setCell(ColDist, 4, "0.000");
    fromReducedViewZenith(ed);
    EXPECT_EQ(pair(1), Pair("kept", ""));
    EXPECT_EQ(pair(2), Pair("90.12340", "45.678"));  // unchanged: its own texts again
    EXPECT_EQ(pair(3), Pair("", ""));
    EXPECT_EQ(pair(4), Pair("", ""));
    EXPECT_EQ(pair(5), Pair("abc", "45.678"));
}

TEST_F(ReducedTest, EachDirectionRunsOnlyFromItsView) {
    grid({{"P1", "лево", "1.00000", "90.12340", "45.678", "1.600", "-", "пикет", ""}});
    fromReducedViewZenith(ed);  // already normal: nothing happens
    EXPECT_EQ(pair(1), Pair("90.12340", "45.678"));
    toReducedViewZenith(ed);
    toReducedViewHorizon(ed);  // already reduced: the reduced values stay
    EXPECT_EQ(pair(1), Pair("45.678", "-0.167"));

    // A grid without data rows keeps the flag: it is set inside the row pass.
    Editor empty{ui};
    empty.StringGrid.setRowCount(1);
    toReducedViewZenith(empty);
    EXPECT_FALSE(empty.ReducedView);
}

TEST_F(ReducedTest, CommandsFollowTheFlagAndSetTheSaveMask) {
    grid({{"P1", "лево", "1.00000", "90.12340", "45.678", "1.600", "-", "пикет", ""}});
    ed.SaveFilterIndex = saveFilterIndex(FormatId::Fbk);
    for (int round = 0; round < 2; ++round) {
        ed.commands.toolEnabled[TbSave] = true;
        ed.commands.menuSave = true;
        ed.commands.toolEnabled[TbDistances] = true;
        ed.commands.menuDistances = ed.commands.popupDistances = true;
        toggleReducedViewZenith(ed);
        const bool reduced = round == 0;
        EXPECT_EQ(ed.ReducedView, reduced);
        EXPECT_EQ(pair(1), reduced ? Pair("45.678", "-0.167") : Pair("90.12340", "45.678"));
        EXPECT_EQ(ed.StringGrid.cell(ColV, 0), reduced ? "Пролож." : "Верт. угол");
        EXPECT_EQ(ed.StringGrid.cell(ColDist, 0), reduced ? "Превыш." : "Расстояние");
        EXPECT_EQ(ed.SaveFilter, saveFilterText(reduced));
        EXPECT_EQ(ed.commands.reducedZenithCaption,
                  reduced ? "проложение, превышение -> вертикальный угол (от зенита)"
                          : "вертикальный угол (от зенита) -> проложение, превышение");
        EXPECT_EQ(ed.commands.reducedHorizonCaption,
                  reduced ? "проложение, превышение -> вертикальный угол (от горизонта)"
                          : "вертикальный угол (от горизонта) -> проложение, превышение");
        EXPECT_FALSE(ed.commands.toolEnabled[TbSave]);
        EXPECT_FALSE(ed.commands.menuSave);
        EXPECT_FALSE(ed.commands.toolEnabled[TbDistances]);
        EXPECT_FALSE(ed.commands.menuDistances);
        EXPECT_FALSE(ed.commands.popupDistances);
        EXPECT_EQ(ed.SaveFilterIndex, saveFilterIndex(FormatId::Fbk));  // the mask leaves the index alone
    }

    toggleReducedViewHorizon(ed);
    EXPECT_TRUE(ed.ReducedView);
    EXPECT_EQ(pair(1), Pair("0.167", "45.678"));  // 90.12340 read from the horizon
    toggleReducedViewHorizon(ed);
    EXPECT_FALSE(ed.ReducedView);
}

TEST_F(ReducedTest, EveryReducedFilterHasItsWriter) {
    for (const WriterEntry& e : writerTable(true)) EXPECT_NE(e.save, nullptr) << e.name;
}

}  // namespace
}  // namespace ostrel
