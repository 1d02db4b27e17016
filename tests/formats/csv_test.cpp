/*
 * Tests the coordinate-list reader, using the fixture's editor, scripted user interface and
 * temporary folder. Lines are checked one at a time, each in a fresh Editor: how separators are
 * unified and how the fields fill columns 1 to 7. Further tests cover how lists append at the
 * first unnamed row of the coordinate grid, and that empty lists and unreadable files change
 * nothing. They also check which filters and extensions reach the reader, that random bytes load
 * without messages, and what ostrel-convert's dump shows.
 */
#include "formats/csv.h"

#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include "convert.h"
#include "edit/editor.h"
#include "support/format_fixture.h"
#include "support/scripted_ui.h"

namespace ostrel {
namespace {

// Under this filter, openBytes without an entry reads the bytes as a coordinate list.
constexpr int kCoordinateFilter = openFilterIndex(OpenEntry::Coordinates);

// Columns 0 to 7 of a coordinate row, joined by "|".
std::string coordRow(const Editor& ed, int r) {
    // Column 0 holds the row's number, so the first row of a list reads "1|name|...".
    std::string s;
    for (int c = 0; c < kCoordColumns; ++c) {
        if (c) s += '|';
        s += ed.CoordGrid.cell(c, r);
    }
    return s;
}

class CsvTest : public test::FormatTest {
protected:
    // Every load in these tests goes through the coordinate filter unless a test sets another.
    CsvTest() { ed.OpenFilterIndex = kCoordinateFilter; }
    void load(const std::string& name, std::string_view bytes) { ASSERT_TRUE(openBytes(name, bytes)); }
};

TEST_F(CsvTest, TwoLineExample) {
    ASSERT_TRUE(openFile(test::fixture("csv/two_lines.txt")));
    // Three rows are the grid's row 0 plus the file's two points.
    ASSERT_EQ(ed.CoordGrid.rowCount(), 3);
    // Columns 4 and 6 get "рабочий" whatever the line holds, and a missing code shows as "-".
    EXPECT_EQ(coordRow(ed, 1), "1|101|2000.12|3000.34|рабочий|150.5|рабочий|KR");
    EXPECT_EQ(coordRow(ed, 2), "2|102|2010.00|3010.00|рабочий|151.0|рабочий|-");
    EXPECT_TRUE(ed.CoordGrid.enabled);
    EXPECT_TRUE(ed.PageControlEnabled);
    EXPECT_EQ(ed.CoordCounter, " Координат: 2");
    EXPECT_EQ(ed.Caption, "Ostrel -> two_lines.txt");
    EXPECT_EQ(ed.OpenFileName, test::fixture("csv/two_lines.txt"));
    EXPECT_EQ(ed.LoadFileName, "");
    // No progress window for coordinate lists.
    EXPECT_TRUE(ui.progressCaptions.empty());
    EXPECT_TRUE(ui.messages.empty());
}

// The last four cases show the fields filling from the left. A decimal comma also becomes a
// separator: "P1;1,5;2,5;3,5" splits into P1, 1, 5, 2, 5, 3, 5. The first four fields fill the
// name, the two coordinates and the height, and the leftover "5,3,5" is joined into the code.
TEST_F(CsvTest, LinesAreNormalisedThenCut) {
    struct Case {
        const char* what;
        const char* line;
        const char* cells;  // columns 1..7
    } cases[] = {
        {"commas", "P1,1.5,2.5,3.5,K1", "P1|1.5|2.5|рабочий|3.5|рабочий|K1"},
        {"semicolons", "P1;1.5;2.5;3.5;K1", "P1|1.5|2.5|рабочий|3.5|рабочий|K1"},
        {"tabs", "P1\t1.5\t2.5\t3.5\tK1", "P1|1.5|2.5|рабочий|3.5|рабочий|K1"},
        {"runs of blanks", "P1   1.5 2.5     3.5  K1", "P1|1.5|2.5|рабочий|3.5|рабочий|K1"},
        {"separators mixed", "P1;1.5\t2.5,3.5", "P1|1.5|2.5|рабочий|3.5|рабочий|-"},
        {"blanks vanish next to commas", "P 1 , 1.5 , 2.5 , 3.5 , K 1",
         "P1|1.5|2.5|рабочий|3.5|рабочий|K1"},
        {"a decimal comma shifts the fields", "P1;1,5;2,5;3,5", "P1|1|5|рабочий|2|рабочий|5,3,5"},
        {"more than five fields stay in the code", "P1,1,2,3,K,L,M",
         "P1|1|2|рабочий|3|рабочий|K,L,M"},
        {"no code", "P1 1 2 3", "P1|1|2|рабочий|3|рабочий|-"},
        {"an empty code", "P1,1,2,3,", "P1|1|2|рабочий|3|рабочий|-"},
        {"no height", "P1,1,2,", "P1|1|2|рабочий|-|рабочий|-"},
        {"one word only", "WORD", "|||рабочий|WORD|рабочий|-"},
        {"two words", "A B", "A|||рабочий|B|рабочий|-"},
        {"leading blanks, no other separator", "  P1 1 2 3", "|P1|1|рабочий|2|рабочий|3"},
        {"trailing blanks", "P1 1 2 3 ", "P1|1|2|рабочий|3|рабочий|-"},
        {"an empty line", "", "|||рабочий|-|рабочий|-"},
        {"blanks only", "   ", "|||рабочий|-|рабочий|-"},
        {"Windows-1251 names and codes", "\xD0\xC5\xCF\xC5\xD0 1 2 3 \xCA\xD0",
         "РЕПЕР|1|2|рабочий|3|рабочий|КР"},
    };
    for (const auto& c : cases) {
        test::ScriptedUi u;
        Editor e(u);
        e.OpenFilterIndex = kCoordinateFilter;
        // A fresh Editor per line keeps rows from earlier cases out of row 1.
        ASSERT_TRUE(e.SelectLoad(dir.write("line.txt", std::string(c.line) + "\r\n"))) << c.what;
        // Two rows are row 0 plus the single row the line makes, even for an empty line.
        ASSERT_EQ(e.CoordGrid.rowCount(), 2) << c.what;
        EXPECT_EQ(coordRow(e, 1), std::string("1|") + c.cells) << c.what;
    }
}

TEST_F(CsvTest, ListsAppendFromTheFirstUnnamedRow) {
    load("a.txt", "A1 1 2 3\r\nA2 1 2 3\r\n");
    load("b.txt", "B1 1 2 3\r\n");
    ASSERT_EQ(ed.CoordGrid.rowCount(), 4);
    // b.txt appends after a.txt's two rows, so its point is numbered 3.
    EXPECT_EQ(coordRow(ed, 3), "3|B1|1|2|рабочий|3|рабочий|-");
    EXPECT_EQ(ed.CoordCounter, " Координат: 3");
    EXPECT_EQ(ed.Caption, "Ostrel -> b.txt");

    // An empty line leaves an unnamed row: the next list starts there and
    // the rows below it are cut off.
    load("c.txt", "\r\nC2 1 2 3\r\nC3 1 2 3\r\n");
    // Row 4 comes from the empty line, and rows 5 and 6 hold C2 and C3, giving seven rows with row
    // 0.
    ASSERT_EQ(ed.CoordGrid.rowCount(), 7);
    EXPECT_EQ(coordRow(ed, 4), "4||||рабочий|-|рабочий|-");
    load("d.txt", "D4 1 2 3\r\n");
    // d.txt starts at row 4, the first unnamed row. It replaces that row and drops C2 and C3 below
    // it, leaving five rows.
    ASSERT_EQ(ed.CoordGrid.rowCount(), 5);
    EXPECT_EQ(ed.CoordGrid.cell(ColPoint, 4), "D4");
    EXPECT_EQ(ed.CoordCounter, " Координат: 4");

    // An empty file below named rows cuts nothing and keeps the page.
    load("e.txt", "");
    EXPECT_EQ(ed.CoordGrid.rowCount(), 5);
    EXPECT_TRUE(ed.CoordGrid.enabled);
}

TEST_F(CsvTest, MeasurementsStationsAndInstrumentStay) {
    ASSERT_TRUE(openFile(test::fixture("gsi/worked_example.gsi"), OpenEntry::Leica));
    ed.OpenFilterIndex = kCoordinateFilter;
    // Marking row 1 as a station and building the station index gives a StationIndex of one entry
    // that the coordinate load must keep.
    ed.StringGrid.setCell(ColStatus, 1, kStation);
    ed.Stations();
    load("pts.txt", "P1 1 2 3\r\n");
    EXPECT_TRUE(ed.StringGrid.enabled);
    EXPECT_EQ(ed.StringGrid.cell(ColPoint, 1), "ST012");
    EXPECT_EQ(ed.InstrumentName, "Leica series");
    ASSERT_EQ(ed.StationIndex.size(), 1u);
    EXPECT_EQ(ed.MeasurementCounter, " Измерений: 1");
    EXPECT_EQ(ed.CoordGrid.cell(ColPoint, 1), "P1");
}

// A list without lines adds nothing and changes nothing: not the rows below
// an unnamed one (where a list would start), not the caption, not the flags.
TEST_F(CsvTest, AnEmptyListChangesNothing) {
    load("abc.txt", "A 1 2 3\r\n\r\nC 7 8 9\r\n");
    ed.Modified = false;
    ed.Saved = true;
    // One buffered row shows whether the load touches the coordinate buffer.
    ed.CoordBuffer.push(ed.CoordGrid.rowCells(1));
    const auto before = coordRows();
    // The empty list is read with each page active, and neither page may switch or change the
    // flags.
    for (int page : {0, 1}) {
        ed.ActivePage = page;
        load("empty.txt", "");
        EXPECT_EQ(coordRows(), before);
        EXPECT_TRUE(ed.CoordGrid.enabled);
        EXPECT_TRUE(ed.PageControlEnabled);
        EXPECT_EQ(ed.ActivePage, page);
        EXPECT_EQ(ed.CoordCounter, " Координат: 3");
        EXPECT_EQ(ed.Caption, "Ostrel -> abc.txt");
        EXPECT_EQ(ed.CoordBuffer.count(), 1);
        EXPECT_FALSE(ed.Modified);
        EXPECT_TRUE(ed.Saved);
        EXPECT_EQ(ed.LoadFileName, "");
    }
}

// The tool bar follows the grids only while the measurement page is shown.
TEST_F(CsvTest, ToolBarIsRefreshedOnTheMeasurementPageOnly) {
    ed.CoordGrid.setCell(ColPoint, 1, "OLD");
    ed.CoordGrid.enabled = true;
    ed.PageControlEnabled = true;
    ed.ActivePage = 1;
    // With page 1 active, the load leaves commands.clearCoordinates unset.
    load("p.txt", "P 1 2 3\r\n");
    EXPECT_EQ(ed.ActivePage, 1);
    EXPECT_FALSE(ed.commands.clearCoordinates);
    ed.ActivePage = 0;
    load("q.txt", "Q 1 2 3\r\n");
    EXPECT_TRUE(ed.commands.clearCoordinates);
    // OLD in row 1, P in row 2 and Q in row 3 make four rows with row 0.
    EXPECT_EQ(ed.CoordGrid.rowCount(), 4);
}

TEST_F(CsvTest, FileThatCannotBeOpenedChangesNothing) {
    load("a.txt", "A1 1 2 3\r\n");
    std::string missing = (dir.path() / "gone.txt").string();
    // The failed open shows one error naming the path and the system's reason. It records the path
    // in LoadFileName and leaves the grid and caption as they were.
    EXPECT_FALSE(openFile(missing));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Ошибка...");
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Error);
    EXPECT_NE(ui.messages[0].text.find(missing), std::string::npos);
    EXPECT_NE(ui.messages[0].text.find("No such file or directory"), std::string::npos);
    EXPECT_EQ(ed.CoordGrid.rowCount(), 2);
    EXPECT_EQ(ed.CoordGrid.cell(ColPoint, 1), "A1");
    EXPECT_EQ(ed.Caption, "Ostrel -> a.txt");
    EXPECT_EQ(ed.LoadFileName, missing);

    // A folder cannot be read either.
    std::filesystem::create_directory(dir.path() / "folder.txt");
    // Reading a folder fails too and adds a second message, leaving row 1 as it was.
    EXPECT_FALSE(openFile((dir.path() / "folder.txt").string()));
    EXPECT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ed.CoordGrid.cell(ColPoint, 1), "A1");
}

// A ".csv" file is a coordinate list under every open filter (the coordinate
// filter offers it, and no other reader takes ".csv"); ".txt" and ".dat" lists
// come in through the text loader under the coordinate filter. Points added
// to the job are a change the close asks about.
TEST_F(CsvTest, ReadUnderTheCoordinateFilterAndAsCsvUnderAnyFilter) {
    struct Case {
        const char* name;
        int filter;
    } cases[] = {{"list.csv", kCoordinateFilter}, {"LIST.CSV", openFilterIndex(OpenEntry::Leica)}, {"list.csv", openFilterIndex(OpenEntry::Topcon)},
                 {"list.dat", kCoordinateFilter}, {"list.txt", kCoordinateFilter}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " under filter " + std::to_string(c.filter));
        test::ScriptedUi u;
        Editor e(u);
        e.OpenFilterIndex = c.filter;
        ASSERT_TRUE(e.SelectLoad(dir.write(c.name, "P1 1 2 3\r\nP2;4;5;6;K\r\n")));
        EXPECT_EQ(coordRow(e, 1), "1|P1|1|2|рабочий|3|рабочий|-");
        EXPECT_EQ(coordRow(e, 2), "2|P2|4|5|рабочий|6|рабочий|K");
        EXPECT_EQ(e.CoordCounter, " Координат: 2");
        EXPECT_TRUE(e.PageControlEnabled);
        EXPECT_FALSE(e.StringGrid.enabled);
        // New points mark the job modified and not saved.
        EXPECT_TRUE(e.Modified);
        EXPECT_FALSE(e.Saved);
        EXPECT_TRUE(u.messages.empty());
    }
}

TEST_F(CsvTest, DamagedFilesLoadWithoutCrashing) {
    // The fixed seed makes the 100000 random bytes the same on every run.
    std::mt19937 rng(13);
    std::string garbage;
    for (int i = 0; i < 100000; ++i) garbage.push_back(char(rng() & 0xFF));
    // The case's line is over two million characters, with only blanks between its fields.
    std::string longLine = std::string(1 << 20, 'N') + " 1 2 3 " + std::string(1 << 20, 'C');
    std::string separators(5000, ';');
    for (const std::string* text : {&garbage, &longLine, &separators}) {
        test::ScriptedUi u;
        Editor e(u);
        e.OpenFilterIndex = kCoordinateFilter;
        ASSERT_TRUE(e.SelectLoad(dir.write("bad.txt", *text)));
        EXPECT_TRUE(u.messages.empty());
        EXPECT_TRUE(e.CoordGrid.enabled);
        // Whatever the input, every row made keeps "рабочий" in column 4.
        for (int r = 1; r < e.CoordGrid.rowCount(); ++r)
            EXPECT_EQ(e.CoordGrid.cell(4, r), "рабочий");
    }
}

// ostrel-convert reads the new formats by extension and coordinate lists
// under "--open-filter coords", and its dump shows the coordinate grid.
TEST(ConvertImports, DumpShowsWhatTheReadersProduce) {
    struct Case {
        std::vector<std::string> args;
        const char* expected;
    } cases[] = {
        {{"--dump", "--open-filter", "coords", test::fixture("csv/two_lines.txt")},
         "[coordinates] rows=2 enabled=1\n"
         "1\t101\t2000.12\t3000.34\tрабочий\t150.5\tрабочий\tKR\n"
         "2\t102\t2010.00\t3010.00\tрабочий\t151.0\tрабочий\t-\n"},
        {{"--dump", test::fixture("idx/points_only.idx")},
         "1\tR10\t600.200\t500.100\tрабочий\t70.300\tрабочий\tРЕПЕР\n"},
        {{"--dump", test::fixture("gdt/worked_example.gdt")},
         "2\t101\tлево\t45.3000\t89.3000\t50.000\t1.600\t-\tпикет\t-\n"},
        {{"--dump", test::fixture("rsv/reduced_example.rsv")},
         "2\t101\tлево\t45.00000\t89.00000\t100.015\t1.600\t-\tпикет\t-\n"},
    };
    for (const auto& c : cases) {
        std::ostringstream out, err;
        EXPECT_EQ(runConvert(c.args, out, err), 0) << err.str();
        // Each dump is checked for containing the expected lines, not for being equal to them.
        EXPECT_NE(out.str().find(c.expected), std::string::npos) << out.str();
    }

    // A coordinate list that cannot be read is an error with its reason.
    std::ostringstream out, err;
    // For a list that cannot be read, the exit code is 1 and the error names the path, with
    // nothing written to out.
    EXPECT_EQ(runConvert({"--dump", "--open-filter", "8", "/nonexistent/pts.txt"}, out, err), 1);
    EXPECT_NE(err.str().find("/nonexistent/pts.txt"), std::string::npos);
    EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace ostrel
