#include "formats/gsi.h"

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/dump.h"
#include "core/editor.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"

namespace ostrel {
namespace {

// Columns 1 to 9 of a row, joined by "|".
std::string row(const Editor& ed, int r) {
    std::string s;
    for (int c = 1; c < kMeasurementColumns; ++c) {
        if (c > 1) s += '|';
        s += ed.StringGrid.cell(c, r);
    }
    return s;
}

class GsiTest : public ::testing::Test {
protected:
    test::ScriptedUi ui;
    Editor ed{ui};
    test::TempDir dir;

    void load(std::string_view bytes) { ASSERT_TRUE(ed.SelectLoad(dir.write("job.gsi", bytes))); }
};

TEST_F(GsiTest, WordsBecomeCells) {
    struct Case {
        const char* line;
        const char* cells;  // columns 1..9
    } cases[] = {
        // The worked example.
        {"110012+000ST012 21.324+12345278 22.324+09012345 31..00+00123456 87..10+00001500",
         "ST012|лево|123.45278|90.12345|123.456|1.500|-|пикет|-"},
        // Negative horizontal angles are turned into 0..360.
        {"110013+00000014 21.324-00030000 22.324+09000000", "14|лево|359.30000|90.00000|-|-|-|пикет|-"},
        {"110013+00000014 21.324-00000000 22.324+09000000", "14|лево|360.00000|90.00000|-|-|-|пикет|-"},
        {"110013+00000014 21.324-00053000 22.324+09000000", "14|лево|359.07000|90.00000|-|-|-|пикет|-"},
        // The sign of the vertical angle and of the distances is not read.
        {"110014+0000P100 21.324+00000000 22.324-27000000 31..00-00001000 88..10+00001234",
         "P100|лево|0.00000|270.00000|1.000|-|1.234|пикет|-"},
        // A point word with all zeros names the point "0".
        {"110015+00000000 31..00+00000000", "0|лево|||0.000|-|-|пикет|-"},
        // Only the point word, with its separating blank.
        {"110016+0000A001 ", "A001|лево|||-|-|-|пикет|-"},
        // No blank at all: no name, and no other word either.
        {"110016+0000A001X", "|лево|||-|-|-|пикет|-"},
        // An unreadable horizontal angle ends the angles: the vertical one is not read.
        {"110017+00000017 21.324+12x45278 22.324+09012345", "17|лево|||-|-|-|пикет|-"},
        // A sign other than +/- leaves the horizontal cell empty but reads the vertical one.
        {"110018+00000018 21.324 12345278 22.324+09012345", "18|лево||90.12345|-|-|-|пикет|-"},
        // A missing horizontal word means no vertical angle either.
        {"110019+00000019 22.324+09012345 31..00+00005000", "19|лево|||5.000|-|-|пикет|-"},
        // Unreadable distance digits.
        {"110020+00000020 31..00+0000ABCD 87..10+", "20|лево|||-|-|-|пикет|-"},
        // A word cut short at the end of the line.
        {"110021+00000021 21.324+1234", "21|лево|123.40000||-|-|-|пикет|-"},
        // Cyrillic names come in as Windows-1251.
        {"110022+000\xCF\xD5\x31\x30 31..00+00001000", "ПХ10|лево|||1.000|-|-|пикет|-"},
        // GSI16: only the name, 16 data characters.
        {"*110001+00000000000ST12345 21.324+12345278", "ST12345|лево|||||||"},
        {"*110001+000000000000000000", "|лево|||||||"},
    };
    for (const auto& c : cases) {
        test::ScriptedUi u;
        Editor e(u);
        ASSERT_TRUE(e.SelectLoad(dir.write("one.gsi", std::string(c.line) + "\r\n")));
        EXPECT_EQ(row(e, 1), c.cells) << c.line;
        EXPECT_EQ(e.StringGrid.cell(0, 1), "1");
        EXPECT_EQ(e.InstrumentName, "Leica series");
    }
}

TEST_F(GsiTest, Gsi16FileHasNoStations) {
    load("*110001+0000000000000001 \r\n*110002+0000000000000002 \r\n");
    EXPECT_EQ(ed.StringGrid.rowCount(), 3);
    EXPECT_EQ(row(ed, 2), "2|лево|||||||");
    EXPECT_EQ(ed.StationCounter, " Всего станций: 0");
}

TEST_F(GsiTest, LineEndsOfEveryKind) {
    const char* a = "110001+00000001 31..00+00001000";
    const char* b = "110002+00000002 31..00+00002000";
    for (std::string sep : {"\r\n", "\n", "\r"}) {
        for (bool lastEnded : {true, false}) {
            test::ScriptedUi u;
            Editor e(u);
            std::string text = std::string(a) + sep + b + (lastEnded ? sep : "");
            ASSERT_TRUE(e.SelectLoad(dir.write("ends.gsi", text)));
            EXPECT_EQ(e.StringGrid.rowCount(), 3) << int(sep[0]) << lastEnded;
            EXPECT_EQ(e.StringGrid.cell(5, 2), "2.000");
        }
    }
}

// Blank lines hold no observation and make no row; the rows stay numbered in order.
TEST_F(GsiTest, BlankLinesMakeNoRow) {
    load("110001+00000001 31..00+00001000\r\n\r\n   \r\n110002+00000002 \r\n\r\n\x1a");
    EXPECT_EQ(ed.StringGrid.rowCount(), 3);
    EXPECT_EQ(ed.StringGrid.cell(0, 2), "2");
    EXPECT_EQ(ed.StringGrid.cell(1, 2), "2");
    EXPECT_EQ(ui.progressMaxima.back(), 6);
}

TEST_F(GsiTest, DamagedFilesLoadWithoutCrashing) {
    std::mt19937 rng(7);
    std::string garbage;
    for (int i = 0; i < 200000; ++i) garbage.push_back(char(rng() & 0xFF));
    std::string nuls = "110001+00000001@ 21.324+@@@@@@@@ 31..00+0000@000";
    for (char& c : nuls)
        if (c == '@') c = '\0';
    std::string longLine(10 * 1024 * 1024, '7');
    longLine += " 21.324+12345278 31..00+00001000";
    std::string keysAtTheEnd = "110001+00000001 21.";
    std::string keysAtTheEnd2 = "110001+00000001 31..";
    for (const std::string* text : {&garbage, &nuls, &longLine, &keysAtTheEnd, &keysAtTheEnd2}) {
        test::ScriptedUi u;
        Editor e(u);
        ASSERT_TRUE(e.SelectLoad(dir.write("bad.gsi", *text)));
        EXPECT_GE(e.StringGrid.rowCount(), 2);
        EXPECT_TRUE(u.messages.empty());
        for (int r = 1; r < e.StringGrid.rowCount(); ++r) {
            EXPECT_EQ(e.StringGrid.cell(ColFace, r), "лево");
            if (e.StringGrid.cell(ColStatus, r).empty()) continue;  // a GSI16 line
            // Whatever was made of the words, the cells are numbers or "-".
            for (int c : {ColDist, ColReflector, ColInstrument}) {
                auto cell = e.StringGrid.cell(c, r);
                EXPECT_TRUE(cell == "-" || cell.find('.') != std::string_view::npos) << cell;
            }
        }
    }
}

TEST_F(GsiTest, LongLineGivesItsWordsButNoName) {
    std::string line(5000, '7');
    line += " 21.324+12345278 31..00+00001000";
    load(line);
    EXPECT_EQ(row(ed, 1).substr(0, 300), std::string(5000 - 7, '7').substr(0, 300));
    EXPECT_EQ(ed.StringGrid.cell(ColHz, 1), "123.45278");
    EXPECT_EQ(ed.StringGrid.cell(ColDist, 1), "1.000");
}

// A large file is read in two halves at once. Its rows must be the rows of
// the same lines read as small files, in order and numbered on, whatever kind
// of line falls at the seam or on either side of it.
TEST_F(GsiTest, ALargeFileGivesTheRowsOfItsPartsReadOneByOne) {
    const std::string kinds[] = {
        "110001+0000P%d 21.324+12345278 22.324+09012345 31..00+00123456 87..10+00001500",
        "",
        "   ",
        "*110002+000000000000ST%d 21.324+12345278",
        "110003+0000\xcf\xca%d 21.324-00030000 22.324+0901x345 31..00+000012a4",
        "110004+0000%d 88..10+00001234",
        "\x1a",
    };
    std::mt19937 rng(11);
    std::vector<std::string> lines;
    for (int i = 0; i < 240000; ++i) {
        std::string line = kinds[rng() % 7 == 0 ? rng() % std::size(kinds) : 0];
        if (auto at = line.find("%d"); at != std::string::npos) line.replace(at, 2, std::to_string(i % 1000));
        lines.push_back(line);
    }
    // Blank lines on both sides of the middle.
    for (size_t i = lines.size() / 2 - 3; i < lines.size() / 2 + 3; ++i) lines[i] = i % 2 ? "" : "  ";

    auto joined = [&](size_t from, size_t to) {
        std::string text;
        for (size_t i = from; i < to; ++i) text += lines[i] + "\r\n";
        return text;
    };
    load(joined(0, lines.size()));
    EXPECT_EQ(ed.InstrumentName, "Leica series");
    EXPECT_EQ(ui.progressMaxima.back(), (long long)lines.size());
    EXPECT_FALSE(ui.progressVisible);

    // Each part is small enough to be read in one piece.
    int expectedRow = 1;
    for (size_t from = 0; from < lines.size(); from += 60000) {
        test::ScriptedUi u;
        Editor part(u);
        ASSERT_TRUE(part.SelectLoad(dir.write("part.gsi", joined(from, from + 60000))));
        for (int r = 1; r < part.StringGrid.rowCount(); ++r, ++expectedRow) {
            ASSERT_EQ(ed.StringGrid.cell(0, expectedRow), std::to_string(expectedRow));
            ASSERT_EQ(row(ed, expectedRow), row(part, r)) << "row " << expectedRow;
        }
    }
    EXPECT_EQ(ed.StringGrid.rowCount(), expectedRow);
}

TEST_F(GsiTest, DumpOfTheFixtureShowsTheWorkedExample) {
    ASSERT_TRUE(ed.SelectLoad(test::fixture("gsi/worked_example.gsi")));
    std::string dump = dumpText(ed);
    EXPECT_NE(dump.find("[measurements] rows=1 enabled=1\n1\tST012\tлево\t123.45278\t90.12345\t123.456\t1.500\t-\tпикет\t-\n"),
              std::string::npos)
        << dump;
    EXPECT_NE(dump.find("Caption=Ostrel -> worked_example.gsi\nInstrumentName=Leica series\n"),
              std::string::npos);
}

}  // namespace
}  // namespace ostrel
