// The reduced view: both conversions with both angle variants, the face rule,
// rows that cannot be converted, the commands that follow the flag, and what
// SetSaveMask makes of the grid and the save dialog afterwards.
#include "edit/reduced.h"

#include <gtest/gtest.h>

#include "core/editor.h"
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
};

using Pair = std::pair<std::string, std::string>;

TEST_F(ReducedTest, ThereAndBackWithBothVariantsAndFaces) {
    struct Case {
        const char* what;
        void (*forward)(Editor&);
        void (*back)(Editor&);
        const char* face;
        const char* angle;
        const char* slope;
        Pair reduced, restored;
    };
    const Case cases[] = {
        // Held to millimetres, the way back does not hit the angle exactly.
        {"zenith, face left", Mask_2_Z, Mask_1_Z, "лево", "90.12340", "45.678", {"45.678", "-0.167"},
         {"90.12341", "45.678"}},
        {"zenith, face right", Mask_2_Z, Mask_1_Z, "право", "269.47260", "45.678", {"45.678", "-0.167"},
         {"269.47259", "45.678"}},
        {"zenith, above the instrument", Mask_2_Z, Mask_1_Z, "лево", "85.00000", "100.000",
         {"99.619", "8.716"}, {"84.59590", "100.000"}},
        {"horizon, face left", Mask_2_G, Mask_1_G, "лево", "5.12340", "45.678", {"45.489", "4.147"},
         {"5.12323", "45.678"}},
        // An empty face cell is not "лево": the face-right formulas apply.
        {"zenith, empty face", Mask_2_Z, Mask_1_Z, "", "90.12340", "45.678", {"45.678", "-0.167"},
         {"269.47259", "45.678"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        grid({{"P1", c.face, "10.00000", c.angle, c.slope, "1.600", "-", "пикет", ""}});
        ed.ReducedView = false;
        c.forward(ed);
        EXPECT_TRUE(ed.ReducedView);
        EXPECT_EQ(pair(1), c.reduced);
        c.back(ed);
        EXPECT_FALSE(ed.ReducedView);
        EXPECT_EQ(pair(1), c.restored);
        EXPECT_EQ(ed.StringGrid.cell(ColHz, 1), "10.00000");
    }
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
    Mask_2_Z(ed);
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
    Mask_1_Z(ed);
    EXPECT_EQ(pair(1), Pair("kept", ""));
    EXPECT_EQ(pair(2), Pair("90.12341", "45.678"));
    EXPECT_EQ(pair(3), Pair("", ""));
    EXPECT_EQ(pair(4), Pair("", ""));
}

TEST_F(ReducedTest, EachDirectionRunsOnlyFromItsView) {
    grid({{"P1", "лево", "1.00000", "90.12340", "45.678", "1.600", "-", "пикет", ""}});
    Mask_1_Z(ed);  // already normal: nothing happens
    EXPECT_EQ(pair(1), Pair("90.12340", "45.678"));
    Mask_2_Z(ed);
    Mask_2_G(ed);  // already reduced: the reduced values stay
    EXPECT_EQ(pair(1), Pair("45.678", "-0.167"));

    // A grid without data rows keeps the flag: it is set inside the row pass.
    Editor empty{ui};
    empty.StringGrid.setRowCount(1);
    Mask_2_Z(empty);
    EXPECT_FALSE(empty.ReducedView);
}

TEST_F(ReducedTest, CommandsFollowTheFlagAndSetTheSaveMask) {
    grid({{"P1", "лево", "1.00000", "90.12340", "45.678", "1.600", "-", "пикет", ""}});
    ed.SaveFilterIndex = 7;
    for (int round = 0; round < 2; ++round) {
        ed.commands.toolEnabled[TbSave] = true;
        ed.commands.menuSave = true;
        ed.commands.toolEnabled[TbDistances] = true;
        ed.commands.menuDistances = ed.commands.popupDistances = true;
        N48Click(ed);
        const bool reduced = round == 0;
        EXPECT_EQ(ed.ReducedView, reduced);
        EXPECT_EQ(pair(1), reduced ? Pair("45.678", "-0.167") : Pair("90.12341", "45.678"));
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
        EXPECT_EQ(ed.SaveFilterIndex, 7);  // the mask leaves the index alone
    }
    EXPECT_EQ(saveFilterText(true),
              "Файл Trimble (формат M5) (*.dat;*.txt)|*.dat;*.txt|"
              "Файл Topcon (формат GTS-7) (*.txt)|*.txt|"
              "Файл - экспорт в *.htm|*.htm|"
              "Файл - экспорт в *.xls|*.xls");

    N49Click(ed);
    EXPECT_TRUE(ed.ReducedView);
    EXPECT_EQ(pair(1), Pair("0.167", "45.678"));  // 90.12341 read from the horizon
    N49Click(ed);
    EXPECT_FALSE(ed.ReducedView);
}

TEST_F(ReducedTest, EveryReducedFilterHasItsWriter) {
    for (const WriterEntry& e : writerTable(true)) EXPECT_NE(e.save, nullptr) << e.name;
}

}  // namespace
}  // namespace ostrel
