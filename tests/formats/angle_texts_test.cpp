// Angle texts that readers compute and writers round are valid D.MMSS angles:
// equal HD and h give a zenith angle of 45 degrees, not 44.60000, and seconds
// that round to 60 carry into the minutes and the degrees.
#include <gtest/gtest.h>

#include "support/format_fixture.h"

namespace ostrel {
namespace {

constexpr OpenEntry kM5Entry = OpenEntry::Trimble;
constexpr OpenEntry kGtsEntry = OpenEntry::Topcon;

class ReaderAngles : public test::FormatTest {
protected:
    void load(OpenEntry entry, const std::string& bytes) { ASSERT_TRUE(openBytes("job.txt", bytes, entry)); }
    // Vertical angle and slope distance of the row of point `name`.
    std::string angleAndSlope(std::string_view name) const {
        const TextGrid& g = ed.StringGrid;
        for (int r = 1; r < g.rowCount(); ++r)
            if (g.cell(ColPoint, r) == name) return std::string(g.cell(ColV, r)) + " " + std::string(g.cell(ColDist, r));
        return "no row " + std::string(name);
    }
};

struct Case {
    const char* hd;
    const char* h;
    const char* expected;  // zenith angle and slope distance
};
const Case kCases[] = {
    {"10.000", "10.000", "45.00000 14.142"},
    {"123.456", "-123.456", "135.00000 174.593"},
    {"0.074", "84.804", "0.03000 84.804"},
    {"0.148", "-46.250", "179.49000 46.250"},
    {"100.000", "10.000", "84.17219 100.499"},
};

// "HD        100.000 m   |": the block's name and value in 17 characters, the unit.
std::string m5Block(const std::string& name, const std::string& value) {
    return name + std::string(17 - name.size() - value.size(), ' ') + value + " m   |";
}

TEST_F(ReaderAngles, M5ZenithFromHdAndH) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.hd) + " " + c.h);
        std::string id = "P1" + std::string(13, ' ') + std::string(12, ' ');
        load(kM5Entry, "For M5|Adr     1|PI1 " + id + "|" + m5Block("HD", c.hd) + m5Block("h", c.h) + "\r\n");
        EXPECT_EQ(angleAndSlope("P1"), c.expected);
    }
}

TEST_F(ReaderAngles, GtsZenithFromHdAndH) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.hd) + " " + c.h);
        load(kGtsEntry, std::string("GTS-6\r\nSS      P1,1.500,\r\nHD      1.00000,") + c.hd + "," + c.h + "\r\n");
        EXPECT_EQ(angleAndSlope("P1"), c.expected);
    }
}

// Cells of other than five decimals are rounded as angles on the way out.
TEST_F(ReaderAngles, WritersRoundCellsAsAngles) {
    struct Case {
        int filter;
        const char* name;
        const char* hz;  // 12.595999 as written
        const char* v;   // 89.5959999 as written
    } cases[] = {
        {saveFilterIndex(FormatId::GreDos), "job.gre", "21.004+01300000", "22.004+09000000"},
        {saveFilterIndex(FormatId::M5), "job.dat", "13.00000", "90.00000"},
        {saveFilterIndex(FormatId::Gts), "job.txt", "13.00000", "90.00000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid({{"ST1", "", "", "", "", "", "1.500", "станция", "-"},
              {"P1", "лево", "12.595999", "89.5959999", "45.678", "1.600", "-", "пикет", "-"}});
        ed.ReducedView = false;
        ASSERT_TRUE(saveThrough(c.filter, c.name));
        std::string bytes = dir.read(c.name);
        EXPECT_NE(bytes.find(c.hz), std::string::npos) << bytes;
        EXPECT_NE(bytes.find(c.v), std::string::npos) << bytes;
    }
}

}  // namespace
}  // namespace ostrel
