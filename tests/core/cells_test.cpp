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
    // Whole minutes a hair short that add up to 60 are the next degree.
    EXPECT_EQ(dms(DegToDms(44.99999999999999L)), "45.00000");
    EXPECT_EQ(dms(DegToDms(-44.99999999999999L)), "-45.00000");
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

// Seconds rounded to 0.1" carry into the minutes and minutes into the degrees,
// keeping the sign; a half in the decimal digits goes away from zero.
TEST(Cells, AngleTextsCarryRoundedSeconds) {
    struct Case {
        long double degrees;  // decimal degrees
        const char* text;     // degreesToDmsCell
        const char* direction;  // directionToDmsCell: the same taken into [0, 360)
    } cases[] = {
        {12.5L, "12.30000", "12.30000"},
        {123.45L, "123.27000", "123.27000"},
        {31.47246L, "31.28209", "31.28209"},  // 34.9694 gon
        {45.0L, "45.00000", "45.00000"},
        {44.99999999999999L, "45.00000", "45.00000"},
        {359.99999L, "360.00000", "0.00000"},  // 359 59 59.964
        {359.99999999L, "360.00000", "0.00000"},
        {186.99999722L, "187.00000", "187.00000"},
        {12.99997222L, "12.59599", "12.59599"},  // 59.9" stays
        {12.99998611L, "12.59599", "12.59599"},  // 59.949996"
        {12.99998612L, "13.00000", "13.00000"},  // 59.950032"
        {12.999875L, "12.59596", "12.59596"},    // exactly 59.55": a half
        {0.000125L, "0.00005", "0.00005"},       // exactly 0.45"
        {0.0000138888L, "0.00000", "0.00000"},   // 0.0499997"
        {0.0000138889L, "0.00001", "0.00001"},   // 0.0500000"4
        {0.0L, "0.00000", "0.00000"},
        {-0.000125L, "-0.00005", "359.59596"},  // 359.999875 is 59.55": a half
        {-0.00001L, "0.00000", "0.00000"},  // rounds to zero: no sign
        {-0.5L, "-0.30000", "359.30000"},
        {-359.99999L, "-360.00000", "0.00000"},
        {-186.99999722L, "-187.00000", "173.00000"},
        {360.0L, "360.00000", "0.00000"},
        {720.5L, "720.30000", "0.30000"},
        {1234567.99999L, "1234568.00000", "128.00000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(formatFixed(c.degrees, 12));
        EXPECT_EQ(degreesToDmsCell(c.degrees), c.text);
        EXPECT_EQ(directionToDmsCell(c.degrees), c.direction);
        std::string appended = "x";
        appendDegreesAsDms(appended, c.degrees);
        EXPECT_EQ(appended, std::string("x") + c.text);
    }
}

TEST(Cells, NormDmsRoundsAndCarriesOnTheDecimalDigits) {
    struct Case {
        long double dms;
        const char* text;
    } cases[] = {
        {45.305999L, "45.31000"},
        {45.305949L, "45.30595"},
        {45.305955L, "45.30596"},  // 59.55": a half, away from zero
        {-45.305955L, "-45.30596"},
        {12.59599L, "12.59599"},
        {12.595999L, "13.00000"},
        {-12.595999L, "-13.00000"},
        {359.595999L, "360.00000"},
        {0.000005L, "0.00001"},
        {0.0000049L, "0.00000"},
        {-0.0000049L, "0.00000"},
        {123.45278L, "123.45278"},
        {0.00012345L, "0.00012"},
        {-0.0000155L, "-0.00002"},
        // No D.MMSS angle: 75 minutes, 60 or 99.99 seconds stay as they stand.
        {12.75L, "12.75000"},
        {12.3060L, "12.30600"},
        {12.5999996L, "12.60000"},
    };
    for (const auto& c : cases) EXPECT_EQ(NormDms(c.dms), c.text) << formatFixed(c.dms, 8);
    EXPECT_EQ(NormDms(DegToDms(359.99999999L)), "360.00000");
    EXPECT_EQ(NormDms(DegToDms(-186.99999722L)), "-187.00000");
    // D.MMSS read back: 12.59599 is 59' 59.9".
    EXPECT_EQ(formatFixed(DmsToDeg(12.59599L), 9), "12.999972222");
    EXPECT_EQ(formatFixed(DmsToDeg(-12.59599L), 9), "-12.999972222");
}

// Every tenth of a second of a few whole degrees, and of their negatives,
// goes to degrees and comes back as the same text.
TEST(Cells, EveryTenthOfASecondComesBack) {
    for (int deg : {0, 1, 44, 89, 186, 359}) {
        for (int tenths = 0; tenths < 36000; ++tenths) {
            char text[32];
            std::snprintf(text, sizeof text, "%d.%02d%03d", deg, tenths / 600, tenths % 600);
            long double x = *parseNumber(text);
            ASSERT_EQ(degreesToDmsCell(DmsToDeg(x)), text);
            ASSERT_EQ(NormDms(x), text);
            ASSERT_EQ(NormDms(DegToDms(DmsToDeg(x))), text);
            if (deg || tenths) {
                ASSERT_EQ(degreesToDmsCell(DmsToDeg(-x)), std::string("-") + text);
            }
        }
    }
}

// The decimal degrees that lie on a half of a tenth of a second are the odd
// multiples of 0.000125 (0.45", 1.35", ... 3599.55"); each rounds away from zero.
TEST(Cells, DegreesOnAHalfTenthRoundAwayFromZero) {
    for (int deg : {0, 7, 123, 359}) {
        for (int odd = 1; odd < 8000; odd += 2) {
            char text[32], expected[32];
            std::snprintf(text, sizeof text, "%d.%06d", deg, odd * 125);
            int tenths = (odd * 9 + 1) / 2;  // odd * 4.5, rounded up
            std::snprintf(expected, sizeof expected, "%d.%02d%03d", deg, tenths / 600, tenths % 600);
            long double x = *parseNumber(text);
            ASSERT_EQ(degreesToDmsCell(x), expected) << text;
            ASSERT_EQ(degreesToDmsCell(-x), std::string("-") + expected) << text;
        }
    }
}

// Writers take a cell of five decimals as it stands and round any other
// number as an angle.
TEST(Cells, DmsCellTextForWriters) {
    struct Case {
        const char* cell;
        const char* text;
    } cases[] = {
        {"123.45278", "123.45278"}, {"12.3", "12.30000"},       {" 12.30000 ", "12.30000"},
        {"12.595999", "13.00000"},  {"359.595999", "360.00000"}, {"-0.595999", "-1.00000"},
        {"45.305955", "45.30596"},  {"12.7500", "12.75000"},     {"1e2", "100.00000"},
        {"-0.00000", "0.00000"},    {"-", ""},                   {"", ""},
    };
    for (const auto& c : cases) {
        std::string storage;
        EXPECT_EQ(dmsCellText(c.cell, storage), c.text) << '"' << c.cell << '"';
    }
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
