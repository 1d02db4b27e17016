// Zenith angles that the text readers compute from a horizontal distance and a
// height difference are valid D.MMSS angles: equal HD and h give 45 degrees,
// not 44.60000, and seconds that round to 60 carry into the minutes.
#include <gtest/gtest.h>

#include "core/editor.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"

namespace ostrel {
namespace {

constexpr int kM5Filter = 6;
constexpr int kGtsFilter = 5;

class ReaderAngles : public ::testing::Test {
protected:
    test::ScriptedUi ui;
    Editor ed{ui};
    test::TempDir dir;

    void load(int filter, const std::string& bytes) {
        ed.OpenFilterIndex = filter;
        ASSERT_TRUE(ed.SelectLoad(dir.write("job.txt", bytes)));
    }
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
        load(kM5Filter, "For M5|Adr     1|PI1 " + id + "|" + m5Block("HD", c.hd) + m5Block("h", c.h) + "\r\n");
        EXPECT_EQ(angleAndSlope("P1"), c.expected);
    }
}

TEST_F(ReaderAngles, GtsZenithFromHdAndH) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.hd) + " " + c.h);
        load(kGtsFilter, std::string("GTS-6\r\nSS      P1,1.500,\r\nHD      1.00000,") + c.hd + "," + c.h + "\r\n");
        EXPECT_EQ(angleAndSlope("P1"), c.expected);
    }
}

}  // namespace
}  // namespace ostrel
