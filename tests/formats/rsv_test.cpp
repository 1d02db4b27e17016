/*
 * Tests the RSV reader by loading fixtures or lines built field by field in fixed columns, then
 * comparing measurement-grid rows as "|"-joined cells. Each case in a loop gets its own ScriptedUi
 * and Editor, so no station height leaks between cases. The tests cover station records (0010),
 * the observation types 2010, 2012, 2210 and 2311, records that must leave no row, short lines,
 * and random damage.
 */
#include "formats/rsv.h"

#include <random>

#include <gtest/gtest.h>

#include "edit/editor.h"
#include "support/format_fixture.h"
#include "support/scripted_ui.h"

namespace ostrel {
namespace {

// Columns 1 to 9 of a measurement row, joined by "|".
std::string row(const Editor& ed, int r) {
    std::string s;
    for (int c = 1; c < kMeasurementColumns; ++c) {
        if (c > 1) s += '|';
        s += ed.StringGrid.cell(c, r);
    }
    return s;
}

// One record: each field right-aligned in its columns (1-based, inclusive).
struct Record {
    // Matched exactly by record() to choose the height columns; written right-aligned into columns
    // 9-12.
    const char* type;
    const char* name = "";
    const char* distance = "";  // 40-48
    const char* hz = "";        // 54-60
    const char* v = "";         // 66-72
    const char* height = "";    // 78-85 for "0010", 78-84 for "2210"/"2311", 79-84 otherwise
};

// The line is 85 characters wide because the widest field, the 0010 height, ends in column 85.
std::string record(const Record& rec) {
    std::string line(85, ' ');
    // Right-aligns text so its last character lands in column `to`: put(9, 12, "2010") replaces
    // from index 12 - 4 = 8, which is indices 8..11, i.e. columns 9..12.
    auto put = [&](size_t from, size_t to, std::string_view text) {
        size_t width = to - from + 1;
        // A text wider than its field stops the test instead of spilling into the next field.
        ASSERT_LE(text.size(), width);
        line.replace(to - text.size(), text.size(), text);
    };
    put(1, 6, "1");
    put(9, 12, rec.type);
    put(18, 24, rec.name);
    put(40, 48, rec.distance);
    put(54, 60, rec.hz);
    put(66, 72, rec.v);
    std::string_view type = rec.type;
    // The height field's columns depend on the record type; the table on Record::height lists
    // them.
    if (type == "0010") put(78, 85, rec.height);
    else if (type == "2210" || type == "2311") put(78, 84, rec.height);
    else put(79, 84, rec.height);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line + "\r\n";
}

class RsvTest : public test::FormatTest {};

// A station at 1.500, then a sight 1 degree above the horizon over 100 m
// horizontal with the target 1.646 m above the station mark.
TEST_F(RsvTest, ReducedObservationExample) {
    ASSERT_TRUE(openFile(test::fixture("rsv/reduced_example.rsv")));
    // One header row plus one row for each of the two records.
    ASSERT_EQ(ed.StringGrid.rowCount(), 3);
    EXPECT_EQ(row(ed, 1), "ST1||||||1.500|станция|");
    EXPECT_EQ(row(ed, 2), "101|лево|45.00000|89.00000|100.015|1.600|-|пикет|-");
    EXPECT_EQ(ed.InstrumentName, "3Та5");
    EXPECT_EQ(ed.StationCounter, " Всего станций: 1");
    // The last progress maximum is 2 for this two-record file.
    EXPECT_EQ(ui.progressMaxima.back(), 2);
}

TEST_F(RsvTest, RecordsAfterAStation) {
    struct Case {
        const char* what;
        Record rec;
        const char* cells;  // columns 1..9 of the row after the station at 1.500
    } cases[] = {
        {"slope record",
         {"2010", "101", "123.456", "1234530", "901500", "1.600"},
         "101|лево|123.45300|90.15000|123.456|1.600|-|пикет|-"},
        {"slope record, other type",
         {"2012", "102", "5.5", "0", "-900000", "0"},
         "102|лево|0.00000|-90.00000|5.5|0|-|пикет|-"},
        {"empty distance and reflector height",
         {"2010", "103", "", "10000", "900000", ""},
         "103|лево|1.00000|90.00000|-||-|пикет|-"},
        {"angles that are not integers",
         {"2010", "104", "x", "12.5", "abc", "h"},
         "104|лево|-|-|x|h|-|пикет|-"},
        {"zenith record",
         {"2210", "105", "100.000", "0", "900000", "0.000"},
         "105|лево|0.00000|90.00000|100.000|1.500|-|пикет|-"},
        {"zenith record, horizontal angle not an integer",
         {"2210", "106", "100", "1.5", "900000", "0"},
         "106|лево||90.00000|100.000|1.500|-|пикет|-"},
        {"vertical sight",
         {"2210", "107", "100", "0", "0", "0"},
         "107|лево|0.00000|0.00000|||-|пикет|-"},
        {"vertical sight downwards",
         {"2210", "108", "100", "0", "1800000", "0"},
         "108|лево|0.00000|180.00000|||-|пикет|-"},
        {"angle from the horizon not an integer",
         {"2311", "109", "100", "10000", "1.0", "0"},
         "109|лево|1.00000||||-|пикет|-"},
        {"horizontal distance not a number",
         {"2311", "110", "far", "0", "0", "0"},
         "110|лево|0.00000|90.00000|||-|пикет|-"},
        {"height difference not a number",
         {"2311", "111", "50", "0", "0", "?"},
         "111|лево|0.00000|90.00000|50.000||-|пикет|-"},
        {"below the horizon",
         {"2311", "112", "100", "0", "-10000", "-1.746"},
         "112|лево|0.00000|91.00000|100.015|1.500|-|пикет|-"},
    };
    for (const auto& c : cases) {
        test::ScriptedUi u;
        Editor e(u);
        // Every case is preceded by a station at 1.5. So a 2210 record with height 0.000 yields
        // reflector 1.500 = 1.5 - 0.
        std::string file = record({"0010", "ST", "", "", "", "1.5"}) + record(c.rec);
        ASSERT_TRUE(e.SelectLoad(dir.write("case.rsv", file))) << c.what;
        ASSERT_EQ(e.StringGrid.rowCount(), 3) << c.what;
        EXPECT_EQ(row(e, 2), c.cells) << c.what;
        // The number column counts rows from 1, so the observation after the station is "2".
        EXPECT_EQ(e.StringGrid.cell(ColNumber, 2), "2") << c.what;
    }
}

TEST_F(RsvTest, InstrumentHeightCarriesToReducedObservations) {
    // The reflector height is the instrument height minus the record's value. A is 1.000 - 0.2 =
    // 0.800, C is 2.000 - 0.2 = 1.800. B follows a station whose height "abc" shows as "-", so B's
    // reflector stays empty.
    std::string file =
        record({"2210", "A", "100", "0", "900000", "0.2"}) +  // before any station: 1.000
        record({"0010", "S1", "", "", "", "abc"}) +           // a height that is not a number
        record({"2210", "B", "100", "0", "900000", "0.2"}) +
        record({"0010", "S2", "", "", "", "2"}) +
        record({"2210", "C", "100", "0", "900000", "0.2"});
    ASSERT_TRUE(openBytes("carry.rsv", file));
    ASSERT_EQ(ed.StringGrid.rowCount(), 6);
    EXPECT_EQ(ed.StringGrid.cell(ColReflector, 1), "0.800");
    EXPECT_EQ(row(ed, 2), "S1||||||-|станция|");
    EXPECT_EQ(ed.StringGrid.cell(ColReflector, 3), "");
    EXPECT_EQ(ed.StringGrid.cell(ColInstrument, 4), "2.000");
    EXPECT_EQ(ed.StringGrid.cell(ColReflector, 5), "1.800");
}

TEST_F(RsvTest, OtherRecordsLeaveNoRow) {
    // The header line, type 0020, the blank line and type " 010" add no rows. Only the 2010 and
    // 0010 records become rows 1 and 2.
    std::string file = "header line\r\n" + record({"0020", "X"}) +
                       record({"2010", "P", "1", "0", "0", "1"}) + "\r\n" + record({" 010", "Y"}) +
                       record({"0010", "S", "", "", "", "1"});
    ASSERT_TRUE(openBytes("other.rsv", file));
    ASSERT_EQ(ed.StringGrid.rowCount(), 3);
    EXPECT_EQ(ed.StringGrid.cell(ColPoint, 1), "P");
    EXPECT_EQ(ed.StringGrid.cell(ColNumber, 2), "2");
    EXPECT_EQ(ed.StringGrid.cell(ColPoint, 2), "S");

    // Every line names the instrument, even when no record is recognised.
    ed.InstrumentName = "old";
    // With no recognised record the grid is left disabled at 41 rows and the measurement count is
    // 0.
    ASSERT_TRUE(openBytes("none.rsv", "nothing here\r\n"));
    EXPECT_EQ(ed.InstrumentName, "3Та5");
    // The disabled grid marks a load that found nothing, even though SelectLoad still returns
    // true.
    EXPECT_FALSE(ed.StringGrid.enabled);
    EXPECT_EQ(ed.StringGrid.rowCount(), 41);
    EXPECT_EQ(ed.MeasurementCounter, " Измерений: 0");
}

// Fields past the end of a short line are empty.
TEST_F(RsvTest, ShortLinesGiveEmptyFields) {
    struct Case {
        std::string line;
        const char* cells;
    } cases[] = {
        {"        2010", "|лево|-|-|-||-|пикет|-"},
        {"        2010     AB", "AB|лево|-|-|-||-|пикет|-"},
        {"        2210     AB            12", "AB|лево|||||-|пикет|-"},
        {"        0010     ST", "ST||||||-|станция|"},
        {record({"2311", "P1", "100.000", "10000", "-10000", ""}),
         "P1|лево|1.00000|91.00000|100.015||-|пикет|-"},
    };
    for (const auto& c : cases) {
        test::ScriptedUi u;
        Editor e(u);
        // Each line has no trailing CRLF, so the reader must handle a last line without a
        // terminator.
        ASSERT_TRUE(e.SelectLoad(dir.write("short.rsv", c.line)));
        EXPECT_EQ(row(e, 1), c.cells) << c.line;
    }
}

TEST_F(RsvTest, DamagedFilesLoadWithoutCrashing) {
    // A fixed seed keeps the random bytes the same on every run.
    std::mt19937 rng(3);
    std::string garbage;
    for (int i = 0; i < 100000; ++i) garbage.push_back(char(rng() & 0xFF));
    // Random bytes in the fields of every record type.
    std::string fields;
    // Eight spaces put each type in columns 9-12, so every record branch reads 80 random bytes as
    // its fields.
    for (const char* type : {"0010", "2010", "2012", "2210", "2311"})
        for (int i = 0; i < 50; ++i)
            fields +=
                "        " + std::string(type) + garbage.substr(size_t(rng() % 90000), 80) + "\r\n";
    std::string longLine = record({"2311", "L", "100", "0", "0", "0"});
    // A million '9's go in before the CRLF and lengthen the height field, which is the last field.
    longLine.insert(longLine.size() - 2, std::string(1 << 20, '9'));
    for (const std::string* text : {&garbage, &fields, &longLine}) {
        test::ScriptedUi u;
        Editor e(u);
        ASSERT_TRUE(e.SelectLoad(dir.write("bad.rsv", *text)));
        // Damage must be absorbed silently: no message appears, and while the grid is enabled its
        // rows stay numbered 1, 2, 3 and so on without gaps.
        EXPECT_TRUE(u.messages.empty());
        for (int r = 1; r < e.StringGrid.rowCount() && e.StringGrid.enabled; ++r)
            EXPECT_EQ(e.StringGrid.cell(ColNumber, r), std::to_string(r));
    }
}

}  // namespace
}  // namespace ostrel
