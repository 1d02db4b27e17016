#include "formats/gsi.h"

#include <algorithm>
#include <random>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "edit/dump.h"
#include "edit/editor.h"
#include "support/format_fixture.h"
#include "support/scripted_ui.h"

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

// Columns 1 to 7 of a coordinate row, joined by "|".
std::string coordRow(const Editor& ed, int r) {
    std::string s;
    for (int c = 1; c < 8; ++c) {
        if (c > 1) s += '|';
        s += ed.CoordGrid.cell(c, r);
    }
    return s;
}

// The import protocol without its closing count line.
std::vector<std::string> notes(const Editor& ed) {
    std::vector<std::string> lines = ed.protocol.lines;
    if (!lines.empty()) {
        EXPECT_EQ(lines.back(), "Всего сообщений : " + std::to_string(lines.size() - 1));
        lines.pop_back();
    }
    return lines;
}

class GsiTest : public test::FormatTest {
protected:
    void load(std::string_view bytes) { ASSERT_TRUE(openBytes("job.gsi", bytes)); }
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
        // A word cut short at the end of the line holds no value.
        {"110021+00000021 21.324+1234", "21|лево|||-|-|-|пикет|-"},
        // Cyrillic names come in as Windows-1251.
        {"110022+000\xCF\xD5\x31\x30 31..00+00001000", "ПХ10|лево|||1.000|-|-|пикет|-"},
        // GSI16: the name from 16 data characters; a GSI8-sized word after it is
        // a cut GSI16 word and is not read.
        {"*110001+00000000000ST12345 21.324+12345278", "ST12345|лево|||-|-|-|пикет|-"},
        {"*110001+000000000000000000", "|лево|||-|-|-|пикет|-"},
        // GSI16 words cut at the end of the line give no value.
        {"*110001+0000000000000001 21.324+0000000012345278 31..00+00000000001", "1|лево|123.45278||-|-|-|пикет|-"},
        {"*110001+0000000000000001 21.324+000000001234527", "1|лево|||-|-|-|пикет|-"},
        // A GSI16 vertical angle is read only with a readable horizontal one, as in GSI8.
        {"*110001+0000000000000001 22.324+0000000009012345", "1|лево|||-|-|-|пикет|-"},
        {"*110001+0000000000000001 21.324 0000000012345278 22.324+0000000009012345", "1|лево||90.12345|-|-|-|пикет|-"},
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
    EXPECT_EQ(row(ed, 2), "2|лево|||-|-|-|пикет|-");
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
// of line falls at the seam or on either side of it; its known points those of
// the small files in order; and a code block just before the seam goes to the
// first point after it.
TEST_F(GsiTest, ALargeFileGivesTheRowsOfItsPartsReadOneByOne) {
    const std::string kinds[] = {
        "110001+0000P%d 21.324+12345278 22.324+09012345 31..00+00123456 87..10+00001500",
        "",
        "   ",
        "*110002+000000000000ST%d 21.324+12345278",
        "110003+0000\xcf\xca%d 21.324-00030000 22.324+0901x345 31..00+000012a4",
        "110004+0000%d 88..10+00001234",
        "\x1a",
        "410005+0000C%d 42....+00000001",
        "110007+0000K%d 81..00+00001000 82..00-00002000 83..00+00000500",
        "110008+0000G%d 21.022+03496940 22.022+10000000 31..06+00123456",
        "*110009+0000000000000Q%d 21.024+0000000003545100 22.024+0000000009117510 "
        "31...0+0000000000013825 81..00+0000000000150000 82..00+0000000000250000",
    };
    std::mt19937 rng(11);
    std::vector<std::string> lines;
    auto make = [&](size_t kind, size_t i) {
        std::string line = kinds[kind];
        if (auto at = line.find("%d"); at != std::string::npos) line.replace(at, 2, std::to_string(i % 1000));
        return line;
    };
    for (size_t i = 0; i < 240000; ++i) lines.push_back(make(rng() % 5 == 0 ? rng() % std::size(kinds) : 0, i));
    // Blank lines on both sides of the middle, a code block before them and
    // an observation after them.
    const size_t middle = lines.size() / 2;
    for (size_t i = middle - 3; i < middle + 3; ++i) lines[i] = i % 2 ? "" : "  ";
    lines[middle - 4] = "410001+0000SEAM";
    lines[middle + 3] = make(0, middle + 3);
    // The small files below end on an observation, so that no code block
    // waits at their ends, except the one before the middle.
    for (size_t end : {size_t(60000), size_t(180000)}) lines[end - 1] = make(0, end - 1);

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
    int expectedRow = 1, expectedPoint = 1;
    for (size_t from = 0; from < lines.size(); from += 60000) {
        test::ScriptedUi u;
        Editor part(u);
        ASSERT_TRUE(part.SelectLoad(dir.write("part.gsi", joined(from, from + 60000))));
        for (int r = 1; r < part.StringGrid.rowCount(); ++r, ++expectedRow) {
            ASSERT_EQ(ed.StringGrid.cell(0, expectedRow), std::to_string(expectedRow));
            std::string expected = row(part, r);
            if (from == middle && r == 1) {
                ASSERT_EQ(expected.substr(expected.size() - 2), "|-");
                expected.replace(expected.size() - 1, 1, "SEAM");
            }
            ASSERT_EQ(row(ed, expectedRow), expected) << "row " << expectedRow;
        }
        if (!part.CoordGrid.enabled) continue;
        for (int r = 1; r < part.CoordGrid.rowCount(); ++r, ++expectedPoint) {
            ASSERT_EQ(ed.CoordGrid.cell(0, expectedPoint), std::to_string(expectedPoint));
            ASSERT_EQ(coordRow(ed, expectedPoint), coordRow(part, r)) << "point " << expectedPoint;
        }
    }
    EXPECT_EQ(ed.StringGrid.rowCount(), expectedRow);
    EXPECT_EQ(ed.CoordGrid.rowCount(), expectedPoint);
    EXPECT_GT(expectedPoint, 1000);
    const std::vector<std::string> protocol = notes(ed);
    EXPECT_EQ(std::count(protocol.begin(), protocol.end(), "Углы в гонах пересчитаны в градусы, минуты и секунды"), 1);
    for (const std::string& line : protocol) EXPECT_EQ(line.find("SEAM"), std::string::npos) << line;
}

TEST_F(GsiTest, Gsi16LinesGiveEveryWord) {
    ASSERT_TRUE(openFile(test::fixture("gsi/gsi16_dms.gsi")));
    ASSERT_EQ(ed.StringGrid.rowCount(), 3);
    EXPECT_EQ(row(ed, 1), "GDEM5415|лево|35.45100|91.17510|13.825|1.300|-|пикет|-");
    // A negative direction is turned into 0..360, as in GSI8.
    EXPECT_EQ(row(ed, 2), "P17|лево|359.30000|89.59300|5.000|0.000|1.550|пикет|-");
    EXPECT_TRUE(ed.protocol.lines.empty());
    EXPECT_FALSE(ed.protocol.visible);
    EXPECT_FALSE(ed.CoordGrid.enabled);
}

TEST_F(GsiTest, GonAnglesAreConvertedWithOneProtocolLine) {
    ASSERT_TRUE(openFile(test::fixture("gsi/gsi8_gon.gsi")));
    ASSERT_EQ(ed.StringGrid.rowCount(), 3);
    // 34.9694 gon is 31.47246 degrees; 100 gon is 90 degrees.
    EXPECT_EQ(row(ed, 1), "1|лево|31.28209|90.00000|12.345|1.500|-|пикет|-");
    // -5 gon is 355.5 degrees; 95 gon is 85.5.
    EXPECT_EQ(row(ed, 2), "2|лево|355.30000|85.30000|10.000|1.500|-|пикет|-");
    EXPECT_EQ(notes(ed), std::vector<std::string>{"Углы в гонах пересчитаны в градусы, минуты и секунды"});
    EXPECT_TRUE(ed.protocol.visible);
}

// Each unit character on each kind of word, in a GSI8 and in a GSI16 line.
TEST_F(GsiTest, UnitCharactersConvertEveryKindOfWord) {
    struct Unit {
        char unit;
        const char* data;  // eight digits
        const char* cell;
        const char* note;  // the one protocol line, or none
    };
    const char* kFeet = "Длины в футах пересчитаны в метры (1 фут = 0.3048 м)";
    const char* kTenths = "Длины в десятых долях миллиметра пересчитаны в метры с округлением до миллиметра";
    const char* kHundredths = "Длины в сотых долях миллиметра пересчитаны в метры с округлением до миллиметра";
    const Unit angles[] = {
        {'2', "03496940", "31.28209", "Углы в гонах пересчитаны в градусы, минуты и секунды"},
        {'3', "12345678", "123.27244", "Углы в десятичных градусах пересчитаны в градусы, минуты и секунды"},
        {'4', "12345278", "123.45278", nullptr},
        {'5', "10000000", "56.15000", "Углы в милах пересчитаны в градусы, минуты и секунды"},
        {'.', "12345278", "123.45278", nullptr},
        {' ', "12345278", "123.45278", nullptr},
        {'9', "12345278", "123.45278", "Неизвестная единица углов «9»: углы прочитаны как градусы, минуты и секунды"},
    };
    const Unit lengths[] = {
        {'0', "00123456", "123.456", nullptr},
        {'1', "00123456", "37.629", kFeet},
        {'6', "00123456", "12.346", kTenths},
        {'6', "00013825", "1.383", kTenths},  // half a millimetre rounds up
        {'7', "00123456", "3.763", kFeet},
        {'8', "00123456", "1.235", kHundredths},
        {'8', "00000049", "0.000", kHundredths},
        {'.', "00123456", "123.456", nullptr},
        {' ', "00123456", "123.456", nullptr},
        {'9', "00123456", "123.456", "Неизвестная единица длин «9»: длины прочитаны как миллиметры"},
    };
    struct Word {
        const char* head;  // index and information; "?" is the unit under test
        const char* data;
    };
    struct Kind {
        const char* name;
        bool angle;
        std::vector<Word> words;
        bool coordinates;  // the value is in the coordinate grid
        int col;
    };
    const Kind kinds[] = {
        {"Hz", true, {{"110001", "1"}, {"21.32?", ""}, {"22.324", "09000000"}}, false, ColHz},
        {"V", true, {{"110001", "1"}, {"21.324", "0"}, {"22.32?", ""}}, false, ColV},
        {"slope", false, {{"110001", "1"}, {"31..0?", ""}}, false, ColDist},
        {"reflector", false, {{"110001", "1"}, {"87..1?", ""}}, false, ColReflector},
        {"instrument", false, {{"110001", "1"}, {"88..1?", ""}}, false, ColInstrument},
        {"easting", false, {{"110001", "1"}, {"81..0?", ""}, {"82..00", "0"}}, true, 3},
        {"northing", false, {{"110001", "1"}, {"81..00", "0"}, {"82..0?", ""}}, true, 2},
        {"height", false, {{"110001", "1"}, {"81..00", "0"}, {"82..00", "0"}, {"83..0?", ""}}, true, 5},
        {"station height", false, {{"110001", "1"}, {"84..10", "0"}, {"85..10", "0"}, {"86..1?", ""}}, true, 5},
    };
    for (bool gsi16 : {false, true}) {
        for (const Kind& kind : kinds) {
            for (const Unit& u : kind.angle ? std::span<const Unit>(angles) : std::span<const Unit>(lengths)) {
                std::string line = gsi16 ? "*" : "";
                for (const Word& w : kind.words) {
                    std::string head = w.head, data = *w.data ? w.data : u.data;
                    if (head.back() == '?') head.back() = u.unit;
                    if (line.size() > 1) line += ' ';
                    line += head + "+" + std::string((gsi16 ? 16 : 8) - data.size(), '0') + data;
                }
                test::ScriptedUi ui1;
                Editor e(ui1);
                ASSERT_TRUE(e.SelectLoad(dir.write("unit.gsi", line + "\r\n")));
                const TextGrid& g = kind.coordinates ? e.CoordGrid : e.StringGrid;
                ASSERT_EQ(g.rowCount(), 2) << line;
                EXPECT_EQ(g.cell(kind.col, 1), u.cell) << line;
                EXPECT_EQ(notes(e), u.note ? std::vector<std::string>{u.note} : std::vector<std::string>{})
                    << line;
            }
        }
    }
}

// The code block comes before the point it describes; a code with no point
// after it goes to the protocol.
TEST_F(GsiTest, CodeBlockGoesToTheNextPoint) {
    ASSERT_TRUE(openFile(test::fixture("gsi/gsi_code_line.gsi")));
    ASSERT_EQ(ed.StringGrid.rowCount(), 4);
    EXPECT_EQ(row(ed, 1), "2|лево|123.45278|90.12345|12.345|1.500|-|пикет|TREE OAK");
    EXPECT_EQ(row(ed, 2), "3|лево|200.00000|90.00000|10.000|1.500|-|пикет|-");
    // The point's own code word wins over the code block before it.
    EXPECT_EQ(row(ed, 3), "6|лево|300.00000|90.00000|10.000|-|-|пикет|WALL");
    EXPECT_EQ(notes(ed), (std::vector<std::string>{
                             "Строка 4 файла: код «1» не относится ни к одной точке и не перенесён",
                             "Строка 5 файла: код «2» не относится ни к одной точке и не перенесён",
                             "Строка 7 файла: код «FENCE» не относится ни к одной точке и не перенесён",
                         }));
    EXPECT_EQ(ed.MeasurementCounter, " Измерений: 3");
}

// An interrupted download leaves the last word of its last line cut short:
// that word is unreadable, with a protocol line, and never a zero.
TEST_F(GsiTest, AWordCutByTheEndOfTheLineIsUnreadable) {
    ASSERT_TRUE(openFile(test::fixture("gsi/cut_last_word.gsi")));
    ASSERT_EQ(ed.StringGrid.rowCount(), 3);
    EXPECT_EQ(row(ed, 1), "1|лево|123.45278|90.12345|123.456|1.500|-|пикет|-");
    EXPECT_EQ(row(ed, 2), "2|лево|200.00000|90.00000|10.000|-|-|пикет|-");
    EXPECT_EQ(notes(ed), std::vector<std::string>{
                             "Строка 2 файла: слово «87..10+00» оборвано, значение не прочитано"});

    struct Case {
        const char* line;
        const char* cells;
        const char* note;
    } cases[] = {
        {"110003+00000003 21.324+123", "3|лево|||-|-|-|пикет|-",
         "Строка 1 файла: слово «21.324+123» оборвано, значение не прочитано"},
        {"110003+00000003 21.324+12345278 22.324+0901", "3|лево|123.45278||-|-|-|пикет|-",
         "Строка 1 файла: слово «22.324+0901» оборвано, значение не прочитано"},
        {"*110003+0000000000000003 21.324+0000000012345278 31..00+00000000001",
         "3|лево|123.45278||-|-|-|пикет|-",
         "Строка 1 файла: слово «31..00+00000000001» оборвано, значение не прочитано"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        test::ScriptedUi u;
        Editor e(u);
        ASSERT_TRUE(e.SelectLoad(dir.write("cut.gsi", c.line)));
        EXPECT_EQ(row(e, 1), c.cells);
        EXPECT_EQ(notes(e), std::vector<std::string>{c.note});
    }
}

TEST_F(GsiTest, CoordinatesFillTheCoordinateGrid) {
    ed.ActivePage = 1;
    ASSERT_TRUE(openFile(test::fixture("gsi/gsi_coordinates.gsi")));
    // The station line keeps its row for the instrument height; the known
    // point BM2 and BM4 make none.
    ASSERT_EQ(ed.StringGrid.rowCount(), 3);
    EXPECT_EQ(row(ed, 1), "ST01|лево|||-|-|1.550|пикет|-");
    EXPECT_EQ(row(ed, 2), "P3|лево|45.00000|90.00000|14.142|1.500|-|пикет|-");
    ASSERT_EQ(ed.CoordGrid.rowCount(), 5);
    EXPECT_EQ(ed.CoordGrid.cell(0, 4), "4");
    EXPECT_EQ(coordRow(ed, 1), "ST01|200.000|100.000|рабочий|10.000|рабочий|-");
    EXPECT_EQ(coordRow(ed, 2), "BM2|250.000|150.000|рабочий|12.000|рабочий|PILLAR");
    EXPECT_EQ(coordRow(ed, 3), "P3|210.000|110.000|рабочий|10.000|рабочий|-");
    EXPECT_EQ(coordRow(ed, 4), "BM4|1234.568|-1.234|рабочий|-|рабочий|-");
    EXPECT_TRUE(ed.CoordGrid.enabled);
    EXPECT_TRUE(ed.PageControlEnabled);
    EXPECT_EQ(ed.ActivePage, 0);
    EXPECT_EQ(ed.CoordCounter, " Координат: 4");
    EXPECT_EQ(notes(ed), std::vector<std::string>{
                             "Длины в десятых долях миллиметра пересчитаны в метры с округлением до миллиметра"});
}

// Known points alone: the coordinate grid is filled and the measurement
// grid is left empty; incomplete coordinates are named in the protocol.
TEST_F(GsiTest, KnownPointsAloneAndIncompleteCoordinates) {
    load("110001+00000001 81..00+00001000 82..00+00002000\r\n"
         "110002+00000002 83..00+00003000\r\n"
         "110003+00000003 81..00+0000x000 82..00+00002000\r\n");
    EXPECT_EQ(ed.StringGrid.rowCount(), 2);  // the height alone keeps its row
    EXPECT_EQ(row(ed, 1), "2|лево|||-|-|-|пикет|-");
    ASSERT_EQ(ed.CoordGrid.rowCount(), 2);
    EXPECT_EQ(coordRow(ed, 1), "1|2.000|1.000|рабочий|-|рабочий|-");
    EXPECT_EQ(notes(ed), (std::vector<std::string>{
                             "Неполные или нечитаемые координаты точек в таблицу координат не перенесены",
                             "Строка 3 файла: координаты точки «3» не прочитаны",
                         }));

    test::ScriptedUi u;
    Editor e(u);
    ASSERT_TRUE(e.SelectLoad(dir.write("fixed.gsi", "*110001+0000000000000001 81..00+0000000000001000 "
                                                    "82..00+0000000000002000\r\n")));
    EXPECT_FALSE(e.StringGrid.enabled);
    EXPECT_EQ(e.MeasurementCounter, " Измерений: 0");
    EXPECT_EQ(e.CoordCounter, " Координат: 1");
    EXPECT_TRUE(e.PageControlEnabled);
}

TEST_F(GsiTest, DumpOfTheFixtureShowsTheWorkedExample) {
    ASSERT_TRUE(openFile(test::fixture("gsi/worked_example.gsi")));
    std::string dump = dumpText(ed);
    EXPECT_NE(dump.find("[measurements] rows=1 enabled=1\n1\tST012\tлево\t123.45278\t90.12345\t123.456\t1.500\t-\tпикет\t-\n"),
              std::string::npos)
        << dump;
    EXPECT_NE(dump.find("Caption=Ostrel -> worked_example.gsi\nInstrumentName=Leica series\n"),
              std::string::npos);
}

}  // namespace
}  // namespace ostrel
