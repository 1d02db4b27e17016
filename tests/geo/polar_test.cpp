/*
 * Checks the text-level polar reductions between slope distance with a zenith or horizon angle and
 * horizontal distance with height difference, including the face rules and rounding of packed
 * degrees.minutes-seconds angles. The functions take and give numbers as text, so results are
 * compared digit for digit. Unreadable input or a degenerate geometry yields an empty optional.
 * The second half compares the degree-based helpers `sinCosDegrees` and `reduceDegrees` against
 * the standard trigonometric functions and against the text routines.
 */
#include "geo/polar.h"

#include <cmath>

#include <gtest/gtest.h>

#include "core/cells.h"
#include "core/numbers.h"

namespace ostrel {
namespace {

// Joins slope and angle with a space, or gives "fails" for an empty result, so one string compares
// both parts.
std::string both(const std::optional<SlopeAndAngle>& r) {
    return r ? r->slope + " " + r->angle : "fails";
}

// With hd 100 and h 100 the slope is 141.421 (100 times root two). Face left gives zenith 45 and
// horizon 45; face right gives 360 - 45 = 315 and 180 - 45 = 135. A level sight reads 360, not 0,
// as horizon on face left.
TEST(Geo, SlopeAndAngleFromReducedQuantities) {
    struct Case {
        const char* face;
        const char* hd;
        const char* h;
        const char* zenith;
        const char* horizon;
    } cases[] = {
        {"лево", "100", "0", "100.000 90.00000", "100.000 360.00000"},
        {"право", "100", "0", "100.000 270.00000", "100.000 180.00000"},
        {"", "100", "0", "100.000 270.00000", "100.000 180.00000"},  // not "лево" is right
        {"лево", "100", "100", "141.421 45.00000", "141.421 45.00000"},
        {"право", "100", "100", "141.421 315.00000", "141.421 135.00000"},
        {"лево", "100", "-100", "141.421 135.00000", "141.421 315.00000"},
        {"право", "100", "-100", "141.421 225.00000", "141.421 225.00000"},
        {"лево", "123.456", "1.234", "123.462 89.25384", "123.462 0.34216"},
        {"лево", "0", "0", "fails", "fails"},
        {"лево", "abc", "1", "fails", "fails"},
    };
    // Any face text other than "лево" is treated as face right, and a zero distance or a
    // non-number fails both directions.
    for (const auto& c : cases) {
        EXPECT_EQ(both(HdToZenith(c.face, c.hd, c.h)), c.zenith) << c.face << ' ' << c.hd << ' ' << c.h;
        EXPECT_EQ(both(HdToHorizon(c.face, c.hd, c.h)), c.horizon) << c.face << ' ' << c.hd << ' ' << c.h;
    }
}

// Reducing a slope observation and computing it back must give the texts again.
TEST(Geo, ReductionsRoundTrip) {
    // Each slope and zenith is reduced and rebuilt.
    struct Case {
        const char* s;
        const char* z;
    } cases[] = {{"123.456", "87.12345"}, {"5.000", "92.30000"}, {"1000.001", "89.59599"}};
    for (const auto& c : cases) {
        auto hd = HdFromZenith(c.s, c.z);
        auto dh = DhFromZenith(c.s, c.z);
        ASSERT_TRUE(hd && dh);
        // Six decimals keep enough precision for the rebuilt slope at millimetres and the angle at
        // tenths of a second to match the input texts.
        std::string hdText = formatFixed(*hd, 6), dhText = formatFixed(*dh, 6);
        EXPECT_EQ(SlopeFromHdDh(hdText, dhText), c.s);
        EXPECT_EQ(HdToZenith("лево", hdText, dhText)->angle, c.z);
        EXPECT_EQ(ZenithFromHdDh(hdText, dhText), c.z);
    }
    // A horizon angle of 30 at 100 m gives 100 cos 30 = 86.603 and 50. An angle of 330 is 30 below
    // the horizon, so its height difference is negative.
    EXPECT_EQ(formatFixed(*HdFromHorizon("100", "30"), 3), "86.603");
    EXPECT_EQ(formatFixed(*DhFromHorizon("100", "30"), 3), "50.000");
    EXPECT_EQ(formatFixed(*DhFromHorizon("100", "330"), 3), "-50.000");
    EXPECT_FALSE(HdFromZenith("x", "90"));
    EXPECT_FALSE(DhFromHorizon("100", ""));
}

// The values the text readers and the reduced view show for known observations.
TEST(Geo, SurveyExamplesDigitForDigit) {
    // atan(10/100) is 5°42'38.1", so the zenith is 90 minus that, 84°17'21.9", written "84.17219";
    // the slope is √10100 = 100.499.
    EXPECT_EQ(ZenithFromHdDh("100.000", "10.000"), "84.17219");
    EXPECT_EQ(SlopeFromHdDh("100.000", "10.000"), "100.499");
    EXPECT_EQ(both(HdToZenith("лево", "100.000", "-10.000")), "100.499 95.42381");
    EXPECT_EQ(ZenithFromHdDh("100.000", "-10.000"), "95.42381");

    // Zenith 90.12340 at 45.678 m reduces to 45.678 and -0.167 and comes back
    // as 90.12341 (the reduced values hold millimetres only); face right alike.
    EXPECT_EQ(formatFixed(*HdFromZenith("45.678", "90.12340"), 3), "45.678");
    EXPECT_EQ(formatFixed(*DhFromZenith("45.678", "90.12340"), 3), "-0.167");
    EXPECT_EQ(both(HdToZenith("лево", "45.678", "-0.167")), "45.678 90.12341");
    // On face right the zenith is 360 minus the face-left value, and the reduced distance and
    // height are the same.
    EXPECT_EQ(formatFixed(*HdFromZenith("45.678", "269.47260"), 3), "45.678");
    EXPECT_EQ(formatFixed(*DhFromZenith("45.678", "269.47260"), 3), "-0.167");
    EXPECT_EQ(both(HdToZenith("право", "45.678", "-0.167")), "45.678 269.47259");
    // From the horizon: 5.12340 at 45.678 m is 45.489 and 4.147, back 5.12323.
    EXPECT_EQ(formatFixed(*HdFromHorizon("45.678", "5.12340"), 3), "45.489");
    EXPECT_EQ(formatFixed(*DhFromHorizon("45.678", "5.12340"), 3), "4.147");
    EXPECT_EQ(both(HdToHorizon("лево", "45.489", "4.147")), "45.678 5.12323");

    // The Topcon raw stream's distances.
    EXPECT_EQ(DivideByCos("5.12340", "45.678"), "45.867");
    EXPECT_EQ(DivideByCos("1.00000", "12.345"), "12.347");
}

TEST(Geo, DivideByCos) {
    EXPECT_EQ(DivideByCos("60", "50"), "100.000");
    // A zero angle returns the distance rounded to millimetres. A cosine of zero (90°) or a
    // non-number fails, as does `ZenithFromHdDh` with both values zero.
    EXPECT_EQ(DivideByCos("0", "12.3456"), "12.346");
    EXPECT_FALSE(DivideByCos("90", "10"));
    EXPECT_FALSE(DivideByCos("a", "10"));
    EXPECT_FALSE(ZenithFromHdDh("0", "0"));
}

// Angles whose seconds round to 60 are written as the next minute or degree,
// never as xx.xx600 or xx.60000.
TEST(Geo, AnglesCarryRoundedSeconds) {
    // The distances are chosen so that the seconds land next to a carry. For example, atan(0.074 /
    // 84.804) is 2'59.985", which rounds to 0°03'00.0" and is written "0.03000".
    struct Case {
        const char* hd;
        const char* h;
        const char* zenithLeft;   // HdToZenith, face left
        const char* zenithRight;  // HdToZenith, face right
        const char* horizonLeft;  // HdToHorizon, face left
        const char* horizonRight;
        const char* zenith;  // ZenithFromHdDh
    } cases[] = {
        {"10.000", "10.000", "45.00000", "315.00000", "45.00000", "135.00000", "45.00000"},
        {"10.000", "-10.000", "135.00000", "225.00000", "315.00000", "225.00000", "135.00000"},
        {"0.074", "84.804", "0.03000", "359.57000", "89.57000", "90.03000", "0.03000"},
        {"0.148", "-46.250", "179.49000", "180.11000", "270.11000", "269.49000", "179.49000"},
        {"0.074", "50.875", "0.05000", "359.55000", "89.55000", "90.05000", "0.05000"},
        {"0.037", "-63.603", "179.58000", "180.02000", "270.02000", "269.58000", "179.58000"},
        {"100.000", "0.000", "90.00000", "270.00000", "360.00000", "180.00000", "90.00000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.hd) + " " + c.h);
        EXPECT_EQ(HdToZenith("лево", c.hd, c.h)->angle, c.zenithLeft);
        EXPECT_EQ(HdToZenith("право", c.hd, c.h)->angle, c.zenithRight);
        EXPECT_EQ(HdToHorizon("лево", c.hd, c.h)->angle, c.horizonLeft);
        EXPECT_EQ(HdToHorizon("право", c.hd, c.h)->angle, c.horizonRight);
        EXPECT_EQ(ZenithFromHdDh(c.hd, c.h), c.zenith);
    }
    // Equal horizontal distance and height difference are 45 degrees whatever
    // their size.
    for (int mm = 1; mm <= 2000000; mm = mm * 3 + 1) {
        std::string d = formatFixed(mm / 1000.0L, 3), minus = "-" + d;
        SCOPED_TRACE(d);
        EXPECT_EQ(HdToZenith("лево", d, d)->angle, "45.00000");
        EXPECT_EQ(HdToZenith("право", d, d)->angle, "315.00000");
        EXPECT_EQ(HdToZenith("лево", d, minus)->angle, "135.00000");
        EXPECT_EQ(HdToHorizon("лево", d, d)->angle, "45.00000");
        EXPECT_EQ(HdToHorizon("право", d, minus)->angle, "225.00000");
        EXPECT_EQ(ZenithFromHdDh(d, d), "45.00000");
        EXPECT_EQ(ZenithFromHdDh(d, minus), "135.00000");
    }
}

}  // namespace
}  // namespace ostrel

namespace ostrel {
namespace {

TEST(SinCosDegrees, AgreesWithTheDirectFunctionsOnEveryQuadrantAndBeyond) {
    // Pi over 180 in long double, the conversion the direct route uses.
    constexpr long double kRadian = 3.14159265358979323846264338327950288L / 180.0L;
    for (long double degrees : {0.0L, 30.0L, 45.0L, 45.5L, 90.0L, 134.99L, 180.0L, 225.0L, 270.0L, 300.25L,
                                359.9999L, 360.0L, 405.0L, 719.5L, -30.0L, -90.0L, -135.0L, -260.0L, -721.0L}) {
        SinCos a = sinCosDegrees(degrees);
        EXPECT_NEAR(double(a.sin), double(std::sin(degrees * kRadian)), 1e-15) << double(degrees);
        EXPECT_NEAR(double(a.cos), double(std::cos(degrees * kRadian)), 1e-15) << double(degrees);
    }
    // Right angles come out exact, where the radian route leaves a remainder.
    EXPECT_EQ(sinCosDegrees(90).cos, 0.0L);
    EXPECT_EQ(sinCosDegrees(-180).sin, 0.0L);
    EXPECT_EQ(sinCosDegrees(270).sin, -1.0L);
}

// The angle text is turned into decimal degrees for `reduceDegrees`, whose flag selects horizon
// (true) or zenith (false) to match the text routine it is compared with.
TEST(ReduceDegrees, GivesWhatTheTextRoutinesGive) {
    for (const char* angle : {"90.12340", "269.47260", "5.12340", "88.00000", "272.00000", "0.00000"}) {
        long double degrees = DmsToDeg(*parseNumber(angle));
        auto z = ReduceFromZenith("45.678", angle);
        auto h = ReduceFromHorizon("45.678", angle);
        HdAndDh zd = reduceDegrees(45.678L, degrees, false), hd = reduceDegrees(45.678L, degrees, true);
        EXPECT_NEAR(double(zd.hd), double(z->hd), 1e-12) << angle;
        EXPECT_NEAR(double(zd.dh), double(z->dh), 1e-12) << angle;
        EXPECT_NEAR(double(hd.hd), double(h->hd), 1e-12) << angle;
        EXPECT_NEAR(double(hd.dh), double(h->dh), 1e-12) << angle;
    }
}

}  // namespace
}  // namespace ostrel
