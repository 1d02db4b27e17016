#include "core/cells.h"

#include <cmath>

#include <gtest/gtest.h>

#include "core/numbers.h"

namespace ostrel {
namespace {

std::string dms(long double x) { return formatFixed(x, 5); }

TEST(Cells, AngleConversions) {
    EXPECT_EQ(dms(DmsToDeg(12.3L)), "12.50000");
    EXPECT_EQ(dms(DegToDms(12.5L)), "12.30000");
    EXPECT_EQ(dms(DmsToDeg(90.0L)), "90.00000");
    EXPECT_EQ(dms(DmsToDeg(-0.3L)), "-0.50000");
    EXPECT_EQ(dms(DegToDms(-0.5L + 360.0L)), "359.30000");
    EXPECT_EQ(dms(DegToDms(359.99999999L)), "359.59600");  // seconds are not rounded here
    EXPECT_EQ(dms(DegToDms(DmsToDeg(0.53L))), "0.53000");   // but whole minutes stay whole
    EXPECT_EQ(dms(DegToDms(DmsToDeg(-0.53L) + 360.0L)), "359.07000");
    EXPECT_EQ(formatFixed(DmsToDeg(12.54286L), 9), "12.907944444");
}

// A D.MMSS value just below whole minutes must not read as 99 seconds.
TEST(Cells, DmsToDegIsRightForEveryMinuteAndSecond) {
    for (int deg : {0, 1, 12, 45, 123, 359}) {
        for (int m = 0; m < 60; ++m) {
            for (int s = 0; s < 60; s += 7) {
                char text[32];
                std::snprintf(text, sizeof text, "%d.%02d%02d", deg, m, s);
                long double x = *parseNumber(text);
                long double expected = deg + m / 60.0L + s / 3600.0L;
                ASSERT_NEAR(double(DmsToDeg(x)), double(expected), 1e-12) << text;
                ASSERT_NEAR(double(DmsToDeg(-x)), double(-expected), 1e-12) << text;
                ASSERT_EQ(dms(DegToDms(DmsToDeg(x))), formatFixed(x, 5)) << text;
            }
        }
    }
}

TEST(Cells, NormDmsCarriesSixtySecondsIntoMinutes) {
    EXPECT_EQ(NormDms(45.305999L), "45.31000");
    EXPECT_EQ(NormDms(45.305949L), "45.30595");
    EXPECT_EQ(NormDms(12.595999L), "12.60000");  // the carry stops at the minutes
    EXPECT_EQ(NormDms(DegToDms(359.99999999L)), "359.60000");
}

TEST(Cells, FormatDistAndStripZeros) {
    EXPECT_EQ(FormatDist(" 1.5"), "1.500");
    EXPECT_EQ(FormatDist("-"), "");
    EXPECT_EQ(FormatDist(""), "");
    EXPECT_EQ(FormatDist("2.0005"), "2.001");
    EXPECT_EQ(StripZeros("000A12"), "A12");
    EXPECT_EQ(StripZeros("0000"), "0");
    EXPECT_EQ(StripZeros("10"), "10");
    EXPECT_EQ(StripZeros(""), "");
}

}  // namespace
}  // namespace ostrel
