/*
 * Tests for loading .idx jobs: a POINTS block feeds the coordinate page and a code list keyed by
 * point number, and the THEODOLITE part's SETUP and SLOPE blocks give station and observation
 * rows. The code list is looked up when each row is filled. row and coordRow flatten one grid row
 * into a "|"-joined string so a whole row can be compared at once. crlf builds CRLF-terminated
 * files in memory. Each test loads a fixture or built bytes, then checks the grids, counters, job
 * and instrument names and shown messages, and that damaged input loads without messages.
 */
#include "formats/idx.h"

#include <cstdio>
#include <random>

#include <gtest/gtest.h>

#include "edit/editor.h"
#include "support/format_fixture.h"
#include "support/scripted_ui.h"

namespace ostrel {
namespace {

// Columns 1 to 9 of a measurement row, joined by "|".
std::string row(const Editor& ed, int r) {
    // Column 0, the row number, is left out here. Tests check it separately against 1, 2, 3 and so
    // on.
    std::string s;
    for (int c = 1; c < kMeasurementColumns; ++c) {
        if (c > 1) s += '|';
        s += ed.StringGrid.cell(c, r);
    }
    return s;
}

// Columns 0 to 7 of a coordinate row, joined by "|".
std::string coordRow(const Editor& ed, int r) {
    // Unlike row, this includes column 0, so the coordinate row number is part of the compared
    // string.
    std::string s;
    for (int c = 0; c < kCoordColumns; ++c) {
        if (c) s += '|';
        s += ed.CoordGrid.cell(c, r);
    }
    return s;
}

// Every line, the last one included, gets a CRLF, so built files always end with a line break.
std::string crlf(std::initializer_list<const char*> lines) {
    std::string s;
    for (const char* l : lines) s += std::string(l) + "\r\n";
    return s;
}

class IdxTest : public test::FormatTest {
protected:
    // The bytes are opened under the name "job.idx". A failed open stops the test at the
    // assertion.
    void load(const std::string& bytes) { ASSERT_TRUE(openBytes("job.idx", bytes)); }
};

// A whole job: project, points with and without FIX, the instrument part with
// two setups around a slope block.
TEST_F(IdxTest, JobWithTabIndentation) {
    ASSERT_TRUE(openFile(test::fixture("idx/job_with_tabs.idx")));

    EXPECT_EQ(ed.JobName, "Участок 7");
    EXPECT_EQ(ed.InstrumentName, "Leica TCR705");

    // Six grid rows: the header plus five data rows.
    ASSERT_EQ(ed.StringGrid.rowCount(), 6);
    EXPECT_TRUE(ed.StringGrid.enabled);
    // Five characters of the instrument height; the code from the point list.
    EXPECT_EQ(row(ed, 1), "ST1||||||1.543|станция|TREE");
    // "a3" finds the code of point "A3": numbers are compared ignoring case.
    EXPECT_EQ(row(ed, 2), "A3|лево|123.4530|90.1234|45.678|1.600|-|пикет|KR");
    // A point with an empty code, and distance and height that are not numbers.
    EXPECT_EQ(row(ed, 3), "P2|лево|10.0000|89.5959|||-|пикет|-");
    // A target not in the point list.
    EXPECT_EQ(row(ed, 4), "P9|лево|20.0000|91.0000|12.346|0.000|-|пикет|-");
    // A station number not in the list; 12.345 keeps five characters.
    EXPECT_EQ(row(ed, 5), "ST4||||||12.34|станция|-");
    // Data rows are numbered 1 to 5 in column 0, with stations and observations sharing one count.
    for (int r = 1; r <= 5; ++r) EXPECT_EQ(ed.StringGrid.cell(ColNumber, r), std::to_string(r));
    EXPECT_EQ(ed.MeasurementCounter, " Измерений: 5");
    EXPECT_EQ(ed.StationCounter, " Всего станций: 2");
    // Two stations, at rows 1 and 5. The second entry is "5=ST4", which pairs row number with
    // station name.
    ASSERT_EQ(ed.StationIndex.size(), 2u);
    EXPECT_EQ(ed.StationIndex[1], "5=ST4");

    // FIX points only; ",FIX;" with no separator before the class is not one.
    ASSERT_EQ(ed.CoordGrid.rowCount(), 3);
    // The point record's first two values appear swapped in the grid. The third is the height, in
    // column 5. This matches the "1.5, 2.5, 3.5" case in PointRecordsAndTheCodeList.
    EXPECT_EQ(coordRow(ed, 1), "1|ST1|2000.000|1000.000|рабочий|100.000|рабочий|TREE");
    EXPECT_EQ(coordRow(ed, 2), "2|ST4|2040.000||рабочий|102.500|рабочий|-");
    EXPECT_TRUE(ed.CoordGrid.enabled);
    EXPECT_TRUE(ed.PageControlEnabled);
    EXPECT_EQ(ed.CoordCounter, " Координат: 2");

    EXPECT_EQ(ed.Caption, "Ostrel -> job_with_tabs.idx");
    // 38 lines: the bar runs to a third of them.
    EXPECT_EQ(ui.progressMaxima.back(), 38 / 3);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(IdxTest, PointsOnlyGiveCoordinatesAndNoMeasurements) {
    ed.JobName = "old job";
    ed.InstrumentName = "old instrument";
    ASSERT_TRUE(openFile(test::fixture("idx/points_only.idx")));
    EXPECT_FALSE(ed.StringGrid.enabled);
    // With no measurements the grid keeps 41 rows, the size expected elsewhere for an empty grid.
    EXPECT_EQ(ed.StringGrid.rowCount(), 41);
    EXPECT_EQ(ed.MeasurementCounter, " Измерений: 0");
    EXPECT_EQ(coordRow(ed, 1), "1|R10|600.200|500.100|рабочий|70.300|рабочий|РЕПЕР");
    EXPECT_EQ(ed.CoordCounter, " Координат: 1");
    EXPECT_TRUE(ed.PageControlEnabled);
    // Without a project block the new job has no name (the old one's is not
    // shown beside it); without a configuration block the instrument stays.
    EXPECT_EQ(ed.JobName, "");
    EXPECT_EQ(ed.InstrumentName, "old instrument");
}

// A file without FIX points resets the coordinate page to one empty data row and disables it. The
// page control is disabled too, and the active page is forced back to the first.
TEST_F(IdxTest, JobWithoutFixPointsEmptiesTheCoordinatePage) {
    ASSERT_TRUE(openFile(test::fixture("idx/points_only.idx")));
    ed.ActivePage = 1;
    // INST_H is kept as written, "1.5". No point list was read, so the station's code is empty.
    load(crlf({"THEODOLITE", "\tSETUP(x)", "\t\tSTN_ID\t\"S\"", "\t\tINST_H\t1.5", "\tEND SETUP",
               "END THEODOLITE"}));
    EXPECT_EQ(row(ed, 1), "S||||||1.5|станция|");
    EXPECT_FALSE(ed.CoordGrid.enabled);
    EXPECT_EQ(ed.CoordGrid.rowCount(), 2);
    EXPECT_EQ(ed.CoordGrid.cell(ColPoint, 1), "");
    EXPECT_FALSE(ed.PageControlEnabled);
    EXPECT_EQ(ed.ActivePage, 0);
    EXPECT_EQ(ed.CoordCounter, " Координат: 0");
}

// The slope block only ends at "END SLOPE" in characters 2 to 10: with two
// tabs in front, that line and every line after it are observations.
TEST_F(IdxTest, SlopeEndIndentedByTwoTabsIsNotSeen) {
    ASSERT_TRUE(openFile(test::fixture("idx/slope_end_two_tabs.idx")));
    ASSERT_EQ(ed.StringGrid.rowCount(), 4);
    EXPECT_EQ(row(ed, 1), "P5|лево|1.0000|90.0000|10.000|1.500|-|пикет|-");
    // The "END SLOPE" line and the "END THEODOLITE" after it each give an empty face-left
    // observation.
    EXPECT_EQ(row(ed, 2), "|лево|||||-|пикет|-");
    EXPECT_EQ(row(ed, 3), "|лево|||||-|пикет|-");
}

TEST_F(IdxTest, SetupAndBlockRules) {
    struct Case {
        const char* what;
        std::string file;
        std::vector<std::string> rows;  // columns 1..9 of each row
    } cases[] = {
        {"a setup without INST_H leaves its row to the next setup",
         crlf({"THEODOLITE", "\tSETUP(x)", "\t\tSTN_ID\t\"A\"", "\tEND SETUP", "\tSETUP(x)",
               "\t\tSTN_ID\t\"B\"", "\t\tINST_H\t1.600", "\tEND SETUP", "END THEODOLITE"}),
         {"B||||||1.600|станция|"}},
        {"a station row left open is completed by the next observation",
         crlf({"THEODOLITE", "\tSETUP(x)", "\t\tSTN_ID\t\"A\"", "\tEND SETUP", "\tSLOPE(x)",
               "\t\t1,\t\"T\",\t1,\t1.0,\t2.0,\t3,\t4,\tx;", "\tEND SLOPE", "END THEODOLITE"}),
         {"T|лево|1.0|2.0|3.000|4.000|-|пикет|-"}},
        {"a setup block without its end runs to the end of the file",
         crlf({"THEODOLITE", "\tSETUP(x)", "\t\tSTN_ID\t\"A\"", "\t\tINST_H\t1.1", "\tSLOPE(x)",
               "\t\t1,\t\"T\",\t1,\t1.0,\t2.0,\t3,\t4,\tx;"}),
         {"A||||||1.1|станция|"}},
        {"a slope block without its end runs to the end of the file",
         crlf({"THEODOLITE", "\tSLOPE(x)", "\t\t1,\t\"T\",\t1,\t1.0,\t2.0,\t3,\t4,\tx;"}),
         {"T|лево|1.0|2.0|3.000|4.000|-|пикет|-"}},
        {"blocks outside the instrument part are passed over",
         crlf({"\tSETUP(x)", "\t\tSTN_ID\t\"A\"", "\t\tINST_H\t1.1", "\tEND SETUP", "\tSLOPE(x)",
               "\t\t1,\t\"T\",\t1,\t1.0,\t2.0,\t3,\t4,\tx;", "\tEND SLOPE"}),
         {}},
        {"the instrument part ends at its end line",
         crlf({"THEODOLITE", "END THEODOLITE", "\tSLOPE(x)",
               "\t\t1,\t\"T\",\t1,\t1,\t2,\t3,\t4,\tx;"}),
         {}},
        {"unindented block names are not read from the second character",
         crlf({"THEODOLITE", "SLOPE(x)", "\t\t1,\t\"T\",\t1,\t1,\t2,\t3,\t4,\tx;"}),
         {}},
        {"records cut short leave the missing cells empty",
         crlf({"THEODOLITE", "\tSLOPE(x)", "\t\t1,\t\"T\",\t1,\t5.0", "\t\t2,\t\"U", "\t\t3",
               "\t\t\"", ""}),
         {"T|лево|5.0||||-|пикет|-", "|лево|||||-|пикет|-", "|лево|||||-|пикет|-",
          "|лево|||||-|пикет|-", "|лево|||||-|пикет|-"}},
        {"a quoted name with commas in it",
         crlf({"THEODOLITE", "\tSLOPE(x)", "\t\t1,\t\"A,B\",\t1,\t7.0,\t8.0,\t9,\t1,\tx;"}),
         {"A,B|лево|7.0|8.0|9.000|1.000|-|пикет|-"}},
        {"setup lines without a tab take nothing after the keyword",
         crlf({"THEODOLITE", "\tSETUP(x)", "\t\tSTN_ID \"A\"", "\t\tINST_H 1.5", "\tEND SETUP"}),
         {"A|||||||станция|"}},
    };
    // A fresh UI and editor per case keep grids and names from leaking between cases. An empty
    // expected list means the 41-row empty grid with the grid disabled.
    for (const auto& c : cases) {
        test::ScriptedUi u;
        Editor e(u);
        ASSERT_TRUE(e.SelectLoad(dir.write("case.idx", c.file))) << c.what;
        ASSERT_EQ(e.StringGrid.rowCount(), c.rows.empty() ? 41 : int(c.rows.size()) + 1) << c.what;
        EXPECT_EQ(e.StringGrid.enabled, !c.rows.empty()) << c.what;
        for (size_t i = 0; i < c.rows.size(); ++i) {
            EXPECT_EQ(row(e, int(i) + 1), c.rows[i]) << c.what;
            EXPECT_EQ(e.StringGrid.cell(ColNumber, int(i) + 1), std::to_string(i + 1)) << c.what;
        }
    }
}

// Each case writes one point record, ends the point block with THEMINFO, then asks for a code from
// one observation. An empty coord means no coordinate row is expected and the page must be
// disabled.
TEST_F(IdxTest, PointRecordsAndTheCodeList) {
    const char* observation = "\t\t%s,\t\"T\",\t1,\t1,\t2,\t3,\t4,\tx;";
    struct Case {
        const char* what;
        const char* record;
        const char* coord;   // coordinate row 1, or "" when none
        const char* lookup;  // number the observation asks for
        const char* code;    // its column 9
    } cases[] = {
        {"a FIX point", "1,\t\"P\",\t1.5,\t2.5,\t3.5,\t\"K\",\tFIX;",
         "1|P|2.500|1.500|рабочий|3.500|рабочий|K", "1", "K"},
        {"blanks before the class", "1,\t\"P\",\t1,\t2,\t3,\t\"K\",  FIX;",
         "1|P|2.000|1.000|рабочий|3.000|рабочий|K", "1", "K"},
        {"class glued to its comma", "1,\t\"P\",\t1,\t2,\t3,\t\"K\",FIX;", "", "1", "K"},
        {"another class", "1,\t\"P\",\t1,\t2,\t3,\t\"K\",\tMEAS;", "", "1", "K"},
        {"no class at all", "1,\t\"P\",\t1,\t2,\t3,\t\"K\"", "", "1", "K"},
        {"coordinates not numbers", "1,\t\"P\",\t-,\t,\tabc,\t\"\",\tFIX;",
         "1|P|||рабочий||рабочий|-", "1", "-"},
        {"Cyrillic number looked up in the other case",
         "\xC0\xC1,\t\"P\",\t1,\t2,\t3,\t\"\xCA\xCE\xC4\",\tMEAS;", "", "\xE0\xE1", "КОД"},
        {"an empty name keeps the code", "1,\t\"\",\t1,\t2,\t3,\t\"K\",\tMEAS;", "", "1", "K"},
        {"no quoted texts", "1,\tP,\t1,\t2,\t3,\tK,\tFIX;",
         "1||2.000|1.000|рабочий|3.000|рабочий|-", "1", "-"},
        {"a bare FIX", "FIX;", "1||||рабочий||рабочий|-", "FIX;", "-"},
    };
    for (const auto& c : cases) {
        char obs[128];
        // The lookup texts are short, so the formatted observation fits the 128-byte buffer.
        std::snprintf(obs, sizeof obs, observation, c.lookup);
        std::string file = crlf({"\tPOINTS(x)"}) + "\t\t" + c.record + "\r\n" +
                           crlf({"\tTHEMINFO(x)", "THEODOLITE", "\tSLOPE(x)", obs});
        test::ScriptedUi u;
        Editor e(u);
        ASSERT_TRUE(e.SelectLoad(dir.write("points.idx", file))) << c.what;
        if (*c.coord) {
            EXPECT_EQ(coordRow(e, 1), c.coord) << c.what;
            EXPECT_TRUE(e.CoordGrid.enabled) << c.what;
        } else {
            EXPECT_FALSE(e.CoordGrid.enabled) << c.what;
        }
        // Column 9 takes the code found for the looked-up number. It is "-" when the code is empty
        // or the number is not in the list.
        EXPECT_EQ(e.StringGrid.cell(ColCode, 1), c.code) << c.what;
    }
}

// Two points share number 7, and the station takes the code of the first one listed.
TEST_F(IdxTest, FirstPointOfANumberGivesTheCode) {
    load(
        crlf({"\tPOINTS(x)", "\t\t7,\t\"A\",\t0,\t0,\t0,\t\"FIRST\",\tMEAS;",
              "\t\t7,\t\"B\",\t0,\t0,\t0,\t\"SECOND\",\tMEAS;", "\tTHEMINFO(x)", "THEODOLITE",
              "\tSETUP(x)", "\t\tSTN_NO\t7", "\t\tSTN_ID\t\"S\"", "\t\tINST_H\t1", "\tEND SETUP"}));
    EXPECT_EQ(row(ed, 1), "S||||||1|станция|FIRST");
}

// A point block without its theme line swallows the rest of the file.
TEST_F(IdxTest, PointBlockWithoutThemeLineRunsToTheEnd) {
    // With no THEMINFO line, the THEODOLITE and SLOPE lines stay inside the point block. No
    // observation is read, yet point P still becomes a coordinate row.
    load(crlf({"\tPOINTS(x)", "\t\t1,\t\"P\",\t1,\t2,\t3,\t\"K\",\tFIX;", "\tEND POINTS",
               "THEODOLITE", "\tSLOPE(x)", "\t\t1,\t\"T\",\t1,\t1,\t2,\t3,\t4,\tx;"}));
    EXPECT_FALSE(ed.StringGrid.enabled);
    EXPECT_EQ(ed.CoordGrid.rowCount(), 2);
    EXPECT_EQ(ed.CoordGrid.cell(ColPoint, 1), "P");
}

// Each load replaces the job name. The instrument name is kept when the configuration block gives
// no name line.
TEST_F(IdxTest, NameLinesAtTheEndOfTheFile) {
    ed.JobName = "kept";
    load("PROJECT\r\nTHEODOLITE\r\n\tCONFIGS(x)");
    EXPECT_EQ(ed.JobName, "");  // the line after PROJECT has no quotes
    ed.JobName = "old";
    load("PROJECT");
    EXPECT_EQ(ed.JobName, "");  // no name line: the job has none
    ed.JobName = "old";
    ed.InstrumentName = "kept";
    load("THEODOLITE\r\n\tCONFIGS(x)");
    EXPECT_EQ(ed.InstrumentName, "kept");
    EXPECT_EQ(ed.JobName, "");
}

TEST_F(IdxTest, DamagedFilesLoadWithoutCrashing) {
    // Fixed seed 11, so the 100000 random bytes are the same on every run.
    std::mt19937 rng(11);
    std::string garbage;
    for (int i = 0; i < 100000; ++i) garbage.push_back(char(rng() & 0xFF));
    // Random bytes inside every block.
    std::string blocks =
        "PROJECT\r\n" + garbage.substr(0, 300) + "\r\n\tPOINTS(\r\n" + garbage.substr(300, 5000) +
        "\r\n\tTHEMINFO(\r\nTHEODOLITE\r\n\tSETUP(\r\n" + garbage.substr(5300, 3000) +
        "\r\n\tEND SETUP\r\n\tSLOPE(\r\n" + garbage.substr(8300, 5000);
    // A name of 1 MiB in one observation, with the record's last field cut off.
    std::string longLine = "THEODOLITE\r\n\tSLOPE(x)\r\n\t\t1,\t\"" + std::string(1 << 20, 'N') +
                           "\",\t1,\t1,\t2,\t3,\t4";
    // Quotes left open in setup and slope lines, and setup keywords with no value.
    std::string quotes =
        "THEODOLITE\r\n\tSETUP(\r\nSTN_ID\t\"\r\nSTN_NO\r\nINST_H\r\n\tEND "
        "SETUP\r\n\tSLOPE(\r\n\"\r\n,\r\n\",\"";
    for (const std::string* text : {&garbage, &blocks, &longLine, &quotes}) {
        test::ScriptedUi u;
        Editor e(u);
        ASSERT_TRUE(e.SelectLoad(dir.write("bad.idx", *text)));
        EXPECT_TRUE(u.messages.empty());
        // Where rows were loaded, they must still be numbered consecutively from 1, whatever the
        // damage.
        for (int r = 1; r < e.StringGrid.rowCount() && e.StringGrid.enabled; ++r)
            EXPECT_EQ(e.StringGrid.cell(ColNumber, r), std::to_string(r));
    }
}

// A missing file returns false and shows one error message. The grids and job name from the
// previous load stay as they were.
TEST_F(IdxTest, MissingFileChangesNothing) {
    ASSERT_TRUE(openFile(test::fixture("idx/job_with_tabs.idx")));
    EXPECT_FALSE(openFile((dir.path() / "none.idx").string()));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Ошибка...");
    EXPECT_EQ(ed.StringGrid.rowCount(), 6);
    EXPECT_EQ(ed.CoordGrid.rowCount(), 3);
    EXPECT_EQ(ed.JobName, "Участок 7");
}

}  // namespace
}  // namespace ostrel
