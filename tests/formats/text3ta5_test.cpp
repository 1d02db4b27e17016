// 3ТА5 record text: 84-byte records, the three record types, the guards
// around unreadable values, and files that are not records at all.
#include "formats/text3ta5.h"

#include <random>

#include <gtest/gtest.h>

#include "edit/editor.h"
#include "support/format_fixture.h"

namespace ostrel {
namespace {

using Row = std::vector<std::string>;

// A record of 82 blanks and CR LF with fields placed at 1-based columns.
struct Field {
    size_t from, to;
    std::string text;  // right-aligned in its columns
};
std::string record(std::initializer_list<Field> fields) {
    std::string r(82, ' ');
    for (const auto& f : fields) {
        size_t width = f.to - f.from + 1;
        EXPECT_LE(f.text.size(), width) << f.text;
        r.replace(f.to - f.text.size(), f.text.size(), f.text);
    }
    return r + "\r\n";
}

class Text3ta5Test : public test::FormatTest {
protected:
    bool load(const std::string& path) { return openFile(path, OpenEntry::Ta5); }
    bool loadBytes(const std::string& bytes) { return openBytes("job.txt", bytes, OpenEntry::Ta5); }
};

// A station, a "2011" picket, a record of another type, a "2010" picket and
// a "2010" picket whose values do not read.
TEST_F(Text3ta5Test, WorkedExample) {
    ASSERT_TRUE(load(test::fixture("3ta5/station_pickets_other_type.txt")));
    EXPECT_EQ(rows(), (std::vector<Row>{
                          {"1", "ST1", "", "", "", "", "", "1.500", "станция", ""},
                          {"2", "100", "", "123.45300", "90.15000", "12.345", "1.000", "-", "пикет", ""},
                          {"3", "101", "лево", "123.45300", "90.12340", "45.678", "1.600", "-", "пикет", "-"},
                          {"4", "Пк2", "лево", "-", "90.12340", "-", "-", "-", "пикет", "-"},
                      }));
    EXPECT_TRUE(ed.StringGrid.enabled);
    EXPECT_EQ(ed.MeasurementCounter, " Измерений: 4");
    EXPECT_EQ(ed.StationIndex, std::vector<std::string>{"1=ST1"});
    EXPECT_EQ(ed.InstrumentName, "3Та5");
    EXPECT_EQ(ui.progressMaxima.back(), 5);  // 420 bytes / 84
    EXPECT_EQ(ui.lastPosition, 4);  // the row counter after the last row it filled
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Text3ta5Test, APartialRecordAtTheEndIsIgnored) {
    // 84 x 2 + 50 bytes: the last 50 are the start of a third picket.
    ASSERT_TRUE(load(test::fixture("3ta5/trailing_partial_record.txt")));
    ASSERT_EQ(ed.StringGrid.rowCount(), 3);
    EXPECT_EQ(ed.StringGrid.cell(1, 2), "7");
    EXPECT_EQ(ed.StringGrid.cell(3, 2), "0.01000");
    EXPECT_EQ(ui.progressMaxima.back(), 2);
}

TEST_F(Text3ta5Test, UnreadableValues) {
    // "2011": the first unreadable value ends the three, silently. "0010": a
    // height that is not a number becomes "-".
    ASSERT_TRUE(load(test::fixture("3ta5/unreadable_vertical_2011.txt")));
    EXPECT_EQ(rows(), (std::vector<Row>{
                          {"1", "5", "", "123.45300", "", "", "1.000", "-", "пикет", ""},
                          {"2", "S", "", "", "", "", "", "-", "станция", ""},
                      }));

    struct Case {
        const char* what;
        std::string record;
        Row expected;  // columns 3 to 6
    } cases[] = {
        {"2011, horizontal angle unreadable: nothing after it is read",
         record({{7, 12, "2011"}, {18, 24, "P"}, {40, 48, "1.000"}, {52, 58, "12x"}, {65, 70, "900000"}}),
         {"", "", "", "1.000"}},
        {"2011, distance unreadable",
         record({{7, 12, "2011"}, {18, 24, "P"}, {40, 48, "1,5"}, {52, 58, "100"}, {65, 70, "900000"}}),
         {"0.01000", "90.00000", "", "1.000"}},
        {"2011, an angle with a decimal point is no whole number",
         record({{7, 12, "2011"}, {18, 24, "P"}, {40, 48, "1"}, {52, 58, "1.5"}, {65, 70, "900000"}}),
         {"", "", "", "1.000"}},
        {"2010, each value on its own; the reflector height is taken as it stands",
         record({{7, 12, "2010"}, {18, 24, "P"}, {40, 49, "abc"}, {53, 60, "100"}, {65, 72, ""}, {78, 82, "1,60"}}),
         {"0.01000", "-", "-", "1,60"}},
        {"2010, negative angle and exponent distance",
         record({{7, 12, "2010"}, {18, 24, "P"}, {40, 49, "1.5e1"}, {53, 60, "-1234530"}, {65, 72, "0"}, {78, 82, "1.6"}}),
         {"-123.45300", "0.00000", "15.000", "1.6"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.record.size(), 84u);
        ASSERT_TRUE(loadBytes(c.record));
        ASSERT_EQ(ed.StringGrid.rowCount(), 2);
        Row got;
        for (int col = 3; col <= 6; ++col) got.emplace_back(ed.StringGrid.cell(col, 1));
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(Text3ta5Test, RecordsAreCountedInBytesNotLines) {
    // A record may hold any byte, line ends included, and a file may have no
    // line ends at all: only every 84 bytes count.
    std::string r1 = record({{7, 12, "0010"}, {18, 24, "A"}, {78, 82, "1.2"}});
    std::string r2 = record({{7, 12, "2010"}, {18, 24, "B\r\nC"}, {53, 60, "100"}, {65, 72, "900000"}});
    r1.replace(82, 2, "  ");  // no line end
    ASSERT_TRUE(loadBytes(r1 + r2));
    ASSERT_EQ(ed.StringGrid.rowCount(), 3);
    EXPECT_EQ(ed.StringGrid.cell(7, 1), "1.200");
    EXPECT_EQ(ed.StringGrid.cell(1, 2), "B\r\nC");
    EXPECT_EQ(ed.StringGrid.cell(4, 2), "90.00000");
}

TEST_F(Text3ta5Test, FilesThatAreNoRecords) {
    std::mt19937 random(6);
    std::string noise(84 * 40 + 17, '\0');
    for (char& c : noise) c = char(random());
    std::string longLine(100000, '7');
    struct Case {
        const char* what;
        std::string bytes;
        int maxRows;
    } cases[] = {
        {"empty", "", 0},
        {"shorter than a record", "        0010     ST1\r\n", 0},
        {"random bytes", noise, 40},
        {"one long line", longLine, 0},
        {"other text", std::string(84 * 3, 'x'), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(loadBytes(c.bytes));
        EXPECT_LE(ed.StringGrid.rowCount() - 1, c.maxRows == 0 ? 40 : c.maxRows);
        if (c.maxRows == 0) {
            EXPECT_FALSE(ed.StringGrid.enabled);
            EXPECT_EQ(ed.MeasurementCounter, " Измерений: 0");
            EXPECT_EQ(ed.StringGrid.cell(0, 40), "40");
        }
        EXPECT_EQ(ed.Caption, "Ostrel -> job.txt");
    }
}

}  // namespace
}  // namespace ostrel
