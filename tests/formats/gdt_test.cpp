/*
 * Checks the Geodimeter GDT reader by loading label=value text through an `Editor` and comparing
 * whole measurement rows. The `row` helper joins the first `kMeasurementColumns` cells of one grid
 * row with "|", so each expectation reads as a single string. The cases cover a worked fixture, a
 * table of label rules, files with no opening label, the reset of the coordinate page, and random
 * or oversized input. Tests that need a clean editor build their own `ScriptedUi` and `Editor`;
 * the others use the fixture's `ed`, `ui` and `dir`.
 */
#include "formats/gdt.h"

#include <random>

#include <gtest/gtest.h>

#include "edit/editor.h"
#include "support/format_fixture.h"
#include "support/scripted_ui.h"

namespace ostrel {
namespace {

// Columns 0 to 9 of a measurement row, joined by "|".
std::string row(const Editor& ed, int r) {
    std::string s;
    for (int c = 0; c < kMeasurementColumns; ++c) {
        if (c) s += '|';
        s += ed.StringGrid.cell(c, r);
    }
    return s;
}

class GdtTest : public test::FormatTest {};

TEST_F(GdtTest, WorkedExample) {
    ASSERT_TRUE(openFile(test::fixture("gdt/worked_example.gdt")));
    ASSERT_EQ(ed.StringGrid.rowCount(), 3);
    EXPECT_TRUE(ed.StringGrid.enabled);
    // Row 2 was opened after the counter had reached it and put "-" into its code.
    EXPECT_EQ(row(ed, 1), "1|ST1||||||1.500|станция|-");
    EXPECT_EQ(row(ed, 2), "2|101|лево|45.3000|89.3000|50.000|1.600|-|пикет|-");
    EXPECT_EQ(ed.InstrumentName, "Geodimeter");
    EXPECT_EQ(ed.MeasurementCounter, " Измерений: 2");
    EXPECT_EQ(ed.StationCounter, " Всего станций: 1");
    // Integer division, so the expected last progress maximum is 1.
    EXPECT_EQ(ui.progressMaxima.back(), 8 / 6);
}

// Read together, the cases show that label 2 opens a station row and labels 5 and 62 open a picket
// row. Labels 7 and 21 both fill the horizontal angle, label 8 the vertical angle and label 9 the
// distance. A row's code is "-" unless its opening label is the file's very first line, which is
// why most cases begin with a "0=x" line.
TEST_F(GdtTest, LabelRules) {
    struct Case {
        const char* what;
        const char* file;
        std::vector<const char*> rows;  // columns 0..9
    } cases[] = {
        {"a first line that opens a row leaves its code empty",
         "2=ST1\r\n5=P1\r\n",
         {"1|ST1|||||||станция|", "2|P1|лево|||||-|пикет|-"}},
        {"values are copied as they stand",
         "0=x\r\n5=P1\r\n3=1.5\r\n9= 12,5 \r\n8=abc\r\n",
         {"1|P1|лево||abc| 12,5 ||1.5|пикет|-"}},
        {"a height after the picket goes to the picket",
         "0=x\r\n2=ST\r\n5=P\r\n3=1.45\r\n",
         {"1|ST|||||||станция|-", "2|P|лево|||||1.45|пикет|-"}},
        {"the later of 7 and 21 wins",
         "0=x\r\n62=P\r\n21=1.0000\r\n7=2.0000\r\n5=Q\r\n7=3\r\n21=4\r\n",
         {"1|P|лево|2.0000||||-|пикет|-", "2|Q|лево|4||||-|пикет|-"}},
        {"values before the first opening label are dropped",
         "3=1.5\r\n9=10\r\n2=ST\r\n",
         {"1|ST|||||||станция|-"}},
        {"other labels, lines without \"=\" and blank lines are passed over",
         "0=x\r\n5=P\r\n50=JOB\r\n99=1\r\n9\r\n=7\r\n\r\n 9=5\r\n09=5\r\n",
         {"1|P|лево|||||-|пикет|-"}},
        {"only the first \"=\" splits", "0=x\r\n5=A=B\r\n9==3\r\n", {"1|A=B|лево|||=3||-|пикет|-"}},
        {"Windows-1251 values", "0=x\r\n2=\xD1\xD2\r\n", {"1|СТ|||||||станция|-"}},
    };
    // Each case loads into its own `ScriptedUi` and `Editor`, so no earlier case's rows or
    // counters carry over.
    for (const auto& c : cases) {
        test::ScriptedUi u;
        Editor e(u);
        ASSERT_TRUE(e.SelectLoad(dir.write("case.gdt", c.file))) << c.what;
        // The expected count is one more than the listed rows, because the header stays at row 0.
        ASSERT_EQ(e.StringGrid.rowCount(), int(c.rows.size()) + 1) << c.what;
        for (size_t i = 0; i < c.rows.size(); ++i)
            EXPECT_EQ(row(e, int(i) + 1), c.rows[i]) << c.what;
        // Nothing ever lands in the header row.
        EXPECT_EQ(row(e, 0), "№ п/п|Пункт|Круг|Гориз.угол|Верт. угол|Расстояние|H вешки|H инстр.|Статус|Код")
            << c.what;
    }
}

// A non-empty file with no opening label leaves a disabled grid made of the header and 40 numbered
// empty rows, yet it still sets the instrument name. An empty file leaves even the instrument name
// alone.
TEST_F(GdtTest, NoOpeningLabelGivesAnEmptyGrid) {
    ed.InstrumentName = "old";
    ASSERT_TRUE(openBytes("none.gdt", "50=JOB\r\n3=1.5\r\n"));
    EXPECT_FALSE(ed.StringGrid.enabled);
    EXPECT_EQ(ed.StringGrid.rowCount(), 41);
    EXPECT_EQ(ed.StringGrid.cell(ColNumber, 40), "40");
    EXPECT_EQ(ed.StringGrid.cell(ColCode, 1), "");
    EXPECT_EQ(ed.MeasurementCounter, " Измерений: 0");
    EXPECT_EQ(ed.InstrumentName, "Geodimeter");

    ed.InstrumentName = "old";
    ASSERT_TRUE(openBytes("empty.gdt", ""));
    EXPECT_EQ(ed.InstrumentName, "old");
}

// A job without coordinates does not leave the previous job's coordinate
// rows, count and page beside it: the coordinate page is empty again.
TEST_F(GdtTest, CoordinatePageReturnsToItsEmptyState) {
    // Stale state is put on every part of the coordinate page, so each expectation below proves
    // that the load reset it.
    ed.CoordGrid.setRowCount(4);
    ed.CoordGrid.setCell(ColPoint, 2, "OLD");
    ed.CoordGrid.enabled = true;
    ed.PageControlEnabled = true;
    ed.ActivePage = 1;
    ed.CoordCounter = " Координат: 3";
    ASSERT_TRUE(openFile(test::fixture("gdt/worked_example.gdt")));
    EXPECT_EQ(ed.CoordGrid.rowCount(), 2);
    EXPECT_EQ(ed.CoordGrid.cell(ColPoint, 1), "");
    EXPECT_FALSE(ed.CoordGrid.enabled);
    EXPECT_FALSE(ed.PageControlEnabled);
    EXPECT_EQ(ed.ActivePage, 0);
    EXPECT_EQ(ed.CoordCounter, " Координат: 0");
}

TEST_F(GdtTest, DamagedFilesLoadWithoutCrashing) {
    // A fixed seed makes the random bytes the same on every run.
    std::mt19937 rng(5);
    std::string garbage;
    for (int i = 0; i < 100000; ++i) garbage.push_back(char(rng() & 0xFF));
    std::string labels;  // random bytes after real labels
    for (const char* l : {"2=", "5=", "62=", "3=", "6=", "7=", "21=", "8=", "9="})
        labels += l + garbage.substr(size_t(rng() % 90000), 200) + "\r\n";
    // Two one-mebibyte values; the last one has no line end, so it runs to the end of the file.
    std::string longValue = "5=" + std::string(1 << 20, 'P') + "\r\n9=" + std::string(1 << 20, '1');
    // Each damaged file must still load, with no message shown.
    for (const std::string* text : {&garbage, &labels, &longValue}) {
        test::ScriptedUi u;
        Editor e(u);
        ASSERT_TRUE(e.SelectLoad(dir.write("bad.gdt", *text)));
        EXPECT_TRUE(u.messages.empty());
    }
    test::ScriptedUi u;
    Editor e(u);
    // The long values are kept whole: the picket name and the distance each keep all 1 << 20
    // characters.
    ASSERT_TRUE(e.SelectLoad(dir.write("long.gdt", longValue)));
    EXPECT_EQ(e.StringGrid.cell(ColPoint, 1).size(), size_t(1 << 20));
    EXPECT_EQ(e.StringGrid.cell(ColDist, 1).size(), size_t(1 << 20));
}

}  // namespace
}  // namespace ostrel
