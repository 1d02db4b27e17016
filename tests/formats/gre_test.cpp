// GRE: both writer variants byte for byte, the reader's four block kinds and
// its protocol, and round trips from a GSI file through both variants.
#include "formats/gre.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "core/general_form.h"
#include "core/numbers.h"
#include "edit/editor.h"
#include "support/format_fixture.h"

namespace ostrel {
namespace {

using test::Row;

// Gives the shared editor fixture a GRE save that takes the variant, plus a reader for the
// expected files under gre/.
class GreTest : public test::FormatTest {
protected:
    // Saves the grid in a GRE variant (FormatId::GreDos or Gre3x) and returns the file's bytes.
    std::string save(FormatId variant, const std::string& name = "out.gre") { return saveAs(variant, name); }
    static std::string greBytes(const std::string& name) { return fixtureBytes("gre/" + name); }
};

// Nine cells per row, from the point column onward, with no row number. The same rows are written
// to GRE and, with a number put in front, are the grid expected back after reading.
const std::vector<Row> kStationTwoPickets = {
    {"ST1", "", "", "", "", "", "1.520", "станция", "-"},
    {"12", "лево", "123.45278", "90.12345", "123.456", "1.800", "-", "пикет", "-"},
    {"13", "лево", "200.00000", "89.30000", "54.321", "1.600", "-", "пикет", "-"},
};

TEST_F(GreTest, WorkedExampleIn3xVariant) {
    grid({{"ST1", "", "", "", "", "", "1.520", "станция", ""},
          {"12", "лево", "123.45278", "90.12345", "123.456", "1.800", "", "пикет", ""}});
    // Traced: the instrument height 1.520 becomes 00001520 and the distance 123.456 becomes
    // 00123456, both in millimetres padded to eight characters. The horizontal angle 123.45278
    // loses only its point (12345278), and the reflector height 1.800 becomes 00001800.
    EXPECT_EQ(save(FormatId::Gre3x),
              "41....+00000001 42....+00000ST1 43....+00001520 44....+00000000\r\n"
              "110001+00000012 21.004+12345278 22.004+09012345 31..00+00123456 87..10+00001800\r\n");
    // Nothing in the grid is out of range, so the export protocol stays empty and hidden.
    EXPECT_TRUE(ed.protocol.lines.empty());
    EXPECT_FALSE(ed.protocol.visible);
}

TEST_F(GreTest, StationAndTwoPicketsGiveFiveDosLinesAndThree3xLines) {
    grid(kStationTwoPickets);
    EXPECT_EQ(save(FormatId::GreDos), greBytes("station_two_pickets_dos.gre"));
    EXPECT_EQ(save(FormatId::Gre3x), greBytes("station_two_pickets_3x.gre"));
}

// Both variants must read back to the same grid, the same instrument name "Default" and the same
// station index.
TEST_F(GreTest, BothVariantsReadBackToTheSameGrid) {
    struct Case {
        const char* name;
        long long progressMax;  // half the number of lines
    } cases[] = {{"station_two_pickets_dos.gre", 2}, {"station_two_pickets_3x.gre", 1}};
    // The progress maximum is half the line count, rounded down: 5 DOS lines give 2, 3 lines in
    // the 3.x variant give 1.
    for (auto [name, progressMax] : cases) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(openFile(test::fixture(std::string("gre/") + name)));
        EXPECT_EQ(ui.progressMaxima.back(), progressMax);
        std::vector<Row> expected;
        for (size_t r = 0; r < kStationTwoPickets.size(); ++r) {
            Row row = kStationTwoPickets[r];
            // Read-back rows carry their row number in front, so it is added to each written row.
            row.insert(row.begin(), std::to_string(r + 1));
            expected.push_back(row);
        }
        EXPECT_EQ(rows(), expected);
        EXPECT_EQ(ed.InstrumentName, "Default");
        EXPECT_EQ(ed.protocol.caption, "Протокол импорта");
        EXPECT_FALSE(ed.protocol.visible);
        EXPECT_EQ(ed.StationIndex, std::vector<std::string>{"1=ST1"});
    }
}

// Every unusable cell is still written with a fallback, and each one adds a protocol line naming
// its row. Among them are an empty station name, a non-numeric height, angles and distance that
// are not numbers or are missing, a point name longer than eight characters, and reflector heights
// of 1 m or less.
TEST_F(GreTest, UnreadableCellsGetDefaultsAndProtocolLines) {
    grid({{"", "", "", "", "", "", "abc", "станция", ""},
          {"P", "лево", "x", "", "-", "", "", "пикет", ""},
          {"LONGNAME12", "лево", "1.5", "90", "0.000", "0.9", "", "", ""},
          {"STATION01", "", "", "", "", "", "0.000", "станция", ""},
          {"5", "право", "10", "90", "12.3456", "1.001", "", "ориентир", ""}});
    EXPECT_EQ(save(FormatId::Gre3x),
              "41....+00000001 42....+00000??? 43....+00000000 44....+00000000\r\n"
              "110001+0000000P 21.004+00000000 22.004+09000000 87..10+00001000\r\n"
              "110002+NGNAME12 21.004+00150000 22.004+09000000 87..10+00000900\r\n"
              "41....+00000001 42....+TATION01 43....+00000000 44....+00000000\r\n"
              "110003+00000005 21.004+01000000 22.004+09000000 31..00+012345.6 87..10+00001001\r\n");
    EXPECT_EQ(ed.protocol.caption, "Протокол экспорта");
    EXPECT_EQ(ed.protocol.lines, (std::vector<std::string>{
                                     "№ п/п 1 - название станции",
                                     "№ п/п 1 - высота инструмента",
                                     "№ п/п 2 - горизонтальный угол",
                                     "№ п/п 2 - вертикальный угол",
                                     "№ п/п 2 - наклонное расстояние",
                                     "№ п/п 2 - высота вешки",
                                     "№ п/п 3 - название точки",
                                     "№ п/п 3 - высота вешки",
                                     "№ п/п 4 - название станции",
                                     "Всего сообщений : 9",
                                 }));
    EXPECT_TRUE(ed.protocol.visible);
    // The file was still written and counts as saved.
    EXPECT_FALSE(ed.Modified);
    EXPECT_TRUE(ed.Saved);
}

// A reflector height of 1 m or less is written but reported, in both
// variants; the boundary is read on the height as written in millimetres.
TEST_F(GreTest, ReflectorHeightsOfOneMetreOrLessAreReported) {
    struct Case {
        const char* height;
        const char* word;  // the 87 word's data as written
        bool reported;
    } cases[] = {
        {"1.000", "00001000", true},   {"1.001", "00001001", false}, {"0.9995", "000999.5", true},
        {"-0.500", "0000-500", true},  {"1000", "01000000", false},  {"1e3", "01000000", false},
        {"0.0004", "000000.4", true},
    };
    for (const Case& c : cases) {
        for (FormatId filter : {FormatId::GreDos, FormatId::Gre3x}) {
            SCOPED_TRACE(std::string(c.height) + (filter == FormatId::GreDos ? " DOS" : " 3.x"));
            grid({{"P", "лево", "10", "90", "12.345", c.height, "", "пикет", ""}});
            std::string bytes = save(filter);
            EXPECT_NE(bytes.find(std::string(filter == FormatId::GreDos ? "44....+" : "87..10+") + c.word), std::string::npos)
                << bytes;
            bool reported = std::find(ed.protocol.lines.begin(), ed.protocol.lines.end(),
                                      "№ п/п 1 - высота вешки") != ed.protocol.lines.end();
            EXPECT_EQ(reported, c.reported);
        }
    }
}

// The station name goes into the 42 word and the point name into the 11 word, each padded to eight
// characters.
TEST_F(GreTest, CyrillicNamesGoToTheFileInCp866) {
    grid({{"Ёжик", "", "", "", "", "", "1.5", "станция", ""},
          {"ёж", "лево", "1", "90", "10", "1.5", "", "пикет", ""}});
    std::string bytes = save(FormatId::Gre3x);
    // Ё (168 in Windows-1251) has no place in the conversion and is written as it is.
    EXPECT_NE(bytes.find("42....+0000\xA8\xA6\xA8\xAA 43"), std::string::npos);
    EXPECT_NE(bytes.find("110001+000000\xB8\xA6 21"), std::string::npos);

    // Reading the saved file back returns "и" in place of "Ё", while "ё" comes back unchanged.
    ASSERT_TRUE(openFile((dir.path() / "out.gre").string()));
    EXPECT_EQ(ed.StringGrid.cell(ColPoint, 1), "ижик");
    EXPECT_EQ(ed.StringGrid.cell(ColPoint, 2), "ёж");
}

// 5000 pickets are enough to push the DOS variant's block numbers past 9999.
TEST_F(GreTest, MoreThan9999BlocksAreWrittenAndReportedOnce) {
    std::vector<Row> many(5000, Row{"P", "лево", "1", "90", "10", "1.5", "", "пикет", ""});
    grid(many);
    std::string bytes = save(FormatId::GreDos);
    // The expected strings show a 41 block numbered 9999 followed by an 11 block numbered 10000,
    // whose extra digit widens the word. Only row 5000 is reported, with a single message.
    EXPECT_NE(bytes.find("\r\n419999+00099999 42....+0000000P"), std::string::npos);
    EXPECT_NE(bytes.find("\r\n1110000+0000000P 21.004+"), std::string::npos);
    EXPECT_EQ(ed.protocol.lines, (std::vector<std::string>{"№ п/п 5000 - номер блока больше 9999",
                                                          "Всего сообщений : 1"}));
}

TEST_F(GreTest, ReaderFillsDefaultsAndReportsUnreadableValues) {
    ASSERT_TRUE(openFile(test::fixture("gre/unreadable_values.gre")));
    EXPECT_EQ(rows(), (std::vector<Row>{
                          {"1", "???", "", "", "", "", "", "0.000", "станция", "-"},
                          {"2", "12", "лево", "", "90.12345", "", "1.000", "-", "пикет", "-"},
                          {"3", "13", "лево", "123.45278", "", "", "", "-", "пикет", "-"},
                          // A reflector block completed by a 3.x station line.
                          {"4", "ST3", "", "", "", "", "1.300", "0.000", "станция", "-"},
                          // A line of no known kind.
                          {"5", "", "", "", "", "", "", "", "", "-"},
                          {"6", "15", "лево", "0.00000", "90.00000", "0.000", "0.500", "-", "пикет", "-"},
                      }));
    EXPECT_EQ(ed.protocol.lines, (std::vector<std::string>{
                                     "№ п/п 1 - название точки",
                                     "№ п/п 1 - высота инструмента",
                                     "№ п/п 2 - высота вешки",
                                     "№ п/п 2 - горизонтальный угол",
                                     "№ п/п 2 - наклонное расстояние",
                                     "№ п/п 3 - вертикальный угол",
                                     "№ п/п 3 - наклонное расстояние",
                                     "№ п/п 3 - высота вешки",
                                     "№ п/п 6 - высота вешки",
                                     "Всего сообщений : 9",
                                 }));
    EXPECT_TRUE(ed.protocol.visible);
    // Rows 1 and 4 are stations, so the count is 2.
    EXPECT_EQ(ed.StationCounter, " Всего станций: 2");
}

// A protocol left visible beforehand is hidden by a load that reports nothing.
TEST_F(GreTest, DosFileMayStartWithAReflectorBlock) {
    ed.protocol.visible = true;  // left open by an earlier operation
    ASSERT_TRUE(openFile(test::fixture("gre/starts_with_reflector_block.gre")));
    EXPECT_EQ(rows(), (std::vector<Row>{
                          {"1", "12", "лево", "123.45278", "90.12345", "123.456", "1.750", "-", "пикет", "-"},
                          {"2", "ST2", "", "", "", "", "", "1.400", "станция", "-"},
                      }));
    // The first reflector block's height 1.750 goes to the first picket row, which is row 1, not
    // the header.
    EXPECT_EQ(ed.StringGrid.cell(1, 0), "Пункт");  // the header row is never written
    EXPECT_TRUE(ed.protocol.lines.empty());
    EXPECT_FALSE(ed.protocol.visible);
}

// GSI in, marked up by the user, GRE out, GRE in: what comes back is what the
// format can hold (no faces, no backsights, no codes, Ё as и).
TEST_F(GreTest, RoundTripFromGsiThroughBothVariants) {
    for (FormatId filter : {FormatId::GreDos, FormatId::Gre3x}) {
        SCOPED_TRACE(format(filter).name);
        ASSERT_TRUE(openFile(test::fixture("gre/round_trip_source.gsi")));
        // One status change makes row 1 a station and two make row 3 a backsight; the face change
        // on row 2 makes it a right face.
        ed.SelCol = ColStatus;
        ed.SelRow = 1;
        ed.ChangeStatus();  // station
        ed.SelRow = 3;
        ed.ChangeStatus();
        ed.ChangeStatus();  // backsight
        ed.SelCol = ColFace;
        ed.SelRow = 2;
        ed.ChangeLP();  // face right
        ed.StringGrid.setCell(ColPoint, 3, "Ёлка");
        ed.StringGrid.setCell(ColPoint, 4, "ёж");
        ed.StringGrid.setCell(ColCode, 2, "код");

        // The save reports the reflector height of row 3 and the missing distance of row 4.
        save(filter);
        EXPECT_EQ(ed.protocol.lines, (std::vector<std::string>{"№ п/п 3 - высота вешки",
                                                              "№ п/п 4 - наклонное расстояние",
                                                              "Всего сообщений : 2"}));

        // Reading the file back reports the same two rows. The right face, the backsight status
        // and the code are gone, and the names come back as GRE holds them.
        ASSERT_TRUE(openFile((dir.path() / "out.gre").string()));
        EXPECT_EQ(rows(), (std::vector<Row>{
                              {"1", "ST1", "", "", "", "", "", "1.520", "станция", "-"},
                              {"2", "12", "лево", "123.45278", "90.12345", "123.456", "1.800", "-", "пикет", "-"},
                              {"3", "илка", "лево", "200.00000", "89.30000", "54.321", "1.000", "-", "пикет", "-"},
                              {"4", "ёж", "лево", "359.59590", "91.00000", "", "2.000", "-", "пикет", "-"},
                          }));
        EXPECT_EQ(ed.protocol.lines, (std::vector<std::string>{"№ п/п 3 - высота вешки",
                                                              "№ п/п 4 - наклонное расстояние",
                                                              "Всего сообщений : 2"}));
    }
}

// `PadZeros` pads on the left with '0' to the width and leaves a longer string whole. `DelPoint`
// removes only the first point, so "1.2.3" gives "12.3".
TEST(GreText, PadZerosDelPointAndGeneralForm) {
    EXPECT_EQ(PadZeros("ST1", 8), "00000ST1");
    EXPECT_EQ(PadZeros("LONGNAME12", 8), "LONGNAME12");
    EXPECT_EQ(PadZeros("", 4), "0000");
    EXPECT_EQ(DelPoint("123.45278"), "12345278");
    EXPECT_EQ(DelPoint("1.2.3"), "12.3");
    EXPECT_EQ(DelPoint("12"), "12");

    struct Case {
        long double value;
        const char* text;
    } cases[] = {
        {1.5L * 1000, "1500"},        {0.0L, "0"},           {-0.0L, "0"},
        {1.52L * 1000, "1520"},       {123.456L * 1000, "123456"},
        {12.3456L * 1000, "12345.6"}, {-1.5L * 1000, "-1500"}, {0.0001L, "0.0001"},
        {0.00001L, "1E-5"},           {1e20L, "1E20"},       {123456789012345678.0L, "1.23456789012346E17"},
        {0.1L + 0.2L, "0.3"},         {999999999999999.5L, "1E15"},
        // Close to a whole number, but not close enough to be written as one.
        {5.00000000001L, "5.00000000001"}, {1.0L + 1e-18L, "1"}, {-371283.0L, "-371283"},
        {999999999999999.99L, "1E15"},     {100000000000000.1L, "100000000000000"},
    };
    // As the cases show, `formatGeneral` writes whole values without a point and -0 as "0". It
    // rounds to 15 significant digits, so 0.1 + 0.2 gives "0.3" and 999999999999999.5 gives
    // "1E15". Very small and very large values switch to the E form.
    for (const auto& c : cases) EXPECT_EQ(formatGeneral(c.value), c.text) << double(c.value);

    // Metres with three decimals, as a grid holds them, times 1000 are their
    // digits without the point, whichever way the multiplication rounded.
    for (long long mm = 1; mm < 3000000; mm += 997) {
        // Worked example: mm = 1995 gives "1" + "." + "1995".substr(1), which is "1.995". Adding
        // 1000 before taking the remainder's digits keeps leading zeros, so 998 gives "0.998".
        std::string metres = std::to_string(mm / 1000) + "." + std::to_string(1000 + mm % 1000).substr(1);
        EXPECT_EQ(formatGeneral(*parseNumber(metres) * 1000.0L), std::to_string(mm)) << metres;
    }
}

}  // namespace
}  // namespace ostrel
