/*
 * Checks the number helpers against their rules: parseNumber accepts only plain decimal texts
 * within the long double range, and formatFixed rounds halves away from zero on the decimal value
 * that a text names, not on its nearest binary value. The writers' digit paths (reformatFixed,
 * fixedText, appendDmsAsDegrees, wholeMillimetres) must give exactly what parsing and the
 * floating-point formatting give, and must refuse the same cells. cellValue caps a cell below nine
 * whole digits, and the writers follow that cap. The randomised loops use fixed seeds, so each run
 * checks the same inputs.
 */
#include "core/numbers.h"

#include <cstdio>
#include <random>

#include <gtest/gtest.h>

#include "core/cells.h"
#include "core/general_form.h"

namespace ostrel {
namespace {

// Each case pairs a text with whether it must parse and the exact long double it must give. Blanks
// around the number, a sign, a bare leading or trailing point and an exponent are accepted. A
// comma, a blank after the sign, hex, nan, inf and an exponent past the long double range are
// refused.
TEST(Numbers, ParseAcceptsOnlyNumberTexts) {
    struct Case {
        const char* text;
        bool ok;
        long double value;
    } cases[] = {
        {"123.45278", true, 123.45278L},
        {"  -12.5  ", true, -12.5L},
        {"+0007", true, 7.0L},
        {"1e3", true, 1000.0L},
        {"2.5E-2", true, 0.025L},
        {"12.", true, 12.0L},
        {".5", true, 0.5L},
        {"-0", true, 0.0L},
        {"", false, 0},
        {"   ", false, 0},
        {"-", false, 0},
        {".", false, 0},
        {"12,5", false, 0},  // the decimal separator is always "."
        {"+ 12", false, 0},
        {"1e", false, 0},
        {"1e+", false, 0},
        {"12a", false, 0},
        {"0x10", false, 0},
        {"1.2.3", false, 0},
        {"1e99999", false, 0},  // beyond the long double range
        {"nan", false, 0},
        {"inf", false, 0},
    };
    for (const auto& c : cases) {
        auto v = parseNumber(c.text);
        EXPECT_EQ(v.has_value(), c.ok) << '"' << c.text << '"';
        // The value is compared only when a parse was both expected and got, because a wrong
        // has_value is already reported on its own.
        if (c.ok && v) {
            EXPECT_EQ(*v, c.value) << '"' << c.text << '"';
        }
    }
}

TEST(Numbers, FixedRoundsHalvesAwayFromZeroOnTheDecimalValue) {
    struct Case {
        long double value;
        int decimals;
        const char* text;
    } cases[] = {
        {27.85L, 1, "27.9"},  // binary 27.85 lies just below; printf says 27.8
        {-27.85L, 1, "-27.9"},
        {0.125L, 2, "0.13"},
        {2.5L, 0, "3"},
        {-2.5L, 0, "-3"},
        {1.0005L, 3, "1.001"},
        {123.45278L, 5, "123.45278"},
        {359.99999999L, 5, "360.00000"},
        {0.0L, 3, "0.000"},
        {-0.0001L, 3, "0.000"},  // no "-0.000"
        {0.0004999L, 3, "0.000"},
        {0.0005L, 3, "0.001"},
        {9.9999996L, 6, "10.000000"},
        {1234567.891L, 3, "1234567.891"},
        {1e-30L, 5, "0.00000"},
        {5e-6L, 5, "0.00001"},
        {99999999999999999.0L, 0, "99999999999999999"},
        {123456.0L, 0, "123456"},
    };
    // The long double is printed as a double only for the failure message.
    for (const auto& c : cases)
        EXPECT_EQ(formatFixed(c.value, c.decimals), c.text) << double(c.value) << " / " << c.decimals;
}

TEST(Numbers, FixedHandlesValuesOutsideFixedNotation) {
    // Magnitudes too large for fixed notation come out in exponent form with a capital E, and
    // infinity and NaN come out in capitals. Decimals beyond the precision are padded with zeros,
    // so 1.5 at 25 decimals is "1.5" followed by 24 zeros.
    EXPECT_EQ(formatFixed(1e20L, 3), "1E20");
    EXPECT_EQ(formatFixed(-1.5e300L, 3), "-1.5E300");
    EXPECT_EQ(formatFixed(std::numeric_limits<long double>::infinity(), 3), "INF");
    EXPECT_EQ(formatFixed(std::numeric_limits<long double>::quiet_NaN(), 3), "NAN");
    EXPECT_EQ(formatFixed(1.5L, 25), "1.5000000000000000000000000");
}

// Every decimal text a loader reads must come back unchanged when written
// with its own count of decimals.
TEST(Numbers, DecimalTextsSurviveParseAndFormat) {
    std::mt19937_64 rng(42);
    for (int i = 0; i < 200000; ++i) {
        // A count of decimals from 0 to 6; the text is units scaled by ten to minus that count.
        int decimals = int(rng() % 7);
        // units lie in [-5e10, 5e10), so the texts reach eleven significant digits.
        long long units = (long long)(rng() % 100000000000ULL) - 50000000000LL;
        if (units == 0) continue;
        char text[64];
        long long scale = 1;
        for (int k = 0; k < decimals; ++k) scale *= 10;
        // The magnitude is split so the sign is written once in front; %0*lld pads the fraction to
        // the decimal count, e.g. units -1234007 at 3 decimals gives whole 1234, frac 7, text
        // "-1234.007".
        long long whole = llabs(units) / scale, frac = llabs(units) % scale;
        if (decimals)
            std::snprintf(text, sizeof text, "%s%lld.%0*lld", units < 0 ? "-" : "", whole, decimals, frac);
        else
            std::snprintf(text, sizeof text, "%s%lld", units < 0 ? "-" : "", whole);
        auto v = parseNumber(text);
        ASSERT_TRUE(v) << text;
        // Formatting with the same count of decimals must give back the very text that was read.
        ASSERT_EQ(formatFixed(*v, decimals), text);
    }
}

// A value that lies on a half in its decimal digits (half a millimetre, half
// a tenth of a second) rounds away from zero, whichever side of the half its
// binary value lies on; so does a sum of two such texts.
TEST(Numbers, DecimalHalvesRoundAwayFromZeroAtEveryMagnitude) {
    std::mt19937_64 rng(18);
    for (int i = 0; i < 100000; ++i) {
        // Between 1 and 5 kept decimals, with a 5 appended after them, so every text lies exactly
        // on a half.
        int decimals = 1 + int(rng() % 5);
        long long scale = 1;
        for (int k = 0; k < decimals; ++k) scale *= 10;
        long long units = (long long)(rng() % 10000000000ULL);  // in 10^-decimals
        bool negative = rng() % 2;
        char text[64], expected[64];
        // e.g. units 1234 at 2 decimals gives "12.345", and the expected text is "12.35".
        std::snprintf(text, sizeof text, "%s%lld.%0*lld5", negative ? "-" : "", units / scale, decimals,
                      units % scale);
        // Rounding away from zero adds one unit in the last kept place to the magnitude, and the
        // sign is written separately, so a negative half becomes more negative.
        long long up = units + 1;
        std::snprintf(expected, sizeof expected, "%s%lld.%0*lld", negative ? "-" : "", up / scale, decimals,
                      up % scale);
        ASSERT_EQ(formatFixed(*parseNumber(text), decimals), expected) << text;
        if (decimals == 3 && !negative) {
            // A distance of whole millimetres corrected by half a millimetre.
            char whole[64];
            // The same units read as metres to three decimals plus 0.0005 must round like the text
            // with the appended 5, e.g. "12.345" + 0.0005 gives "12.346".
            std::snprintf(whole, sizeof whole, "%lld.%03lld", units / 1000, units % 1000);
            ASSERT_EQ(formatFixed(*parseNumber(whole) + 0.0005L, 3), expected) << whole;
        }
    }
    // 2.675 lies just below its half in binary; -0.0005 keeps its sign because the result is
    // nonzero, unlike -0.0001 above; 359.999995 carries into the whole digits.
    EXPECT_EQ(formatFixed(2.675L, 2), "2.68");
    EXPECT_EQ(formatFixed(-0.0005L, 3), "-0.001");
    EXPECT_EQ(formatFixed(359.999995L, 5), "360.00000");
}

TEST(Numbers, IntegersParseAndFormat) {
    // formatInt must write the smallest long long, whose magnitude does not fit a positive long
    // long. parseInt trims blanks but refuses a point, a bare sign and values past the long long
    // range.
    EXPECT_EQ(formatInt(0), "0");
    EXPECT_EQ(formatInt(-42), "-42");
    EXPECT_EQ(formatInt(std::numeric_limits<long long>::min()), "-9223372036854775808");
    EXPECT_EQ(parseInt(" 17 "), 17);
    EXPECT_EQ(parseInt("-3"), -3);
    EXPECT_FALSE(parseInt("1.0"));
    EXPECT_FALSE(parseInt("+"));
    EXPECT_FALSE(parseInt("99999999999999999999"));
}

// Writers pass cells that are already in their fixed form through unread;
// every text must still come out as reading and formatting it gives, as a
// string (reformatFixed) and as a view (fixedText, empty for no number).
TEST(Numbers, ReformatFixedMatchesParseAndFormat) {
    // storage starts with text from an earlier call, so a result that kept any of it would differ
    // from the expected text.
    std::string storage = "left over from the row before";
    // The expectation is cellValue then formatFixed, or nothing when cellValue refuses the text.
    // reformatFixed must match that optional, and fixedText must match its text or the empty
    // string.
    auto check = [&](std::string_view t, int decimals) {
        auto v = cellValue(t);  // "1234567890.123" is too large to be written
        auto expected = v ? std::optional<std::string>(formatFixed(*v, decimals)) : std::nullopt;
        EXPECT_EQ(reformatFixed(t, decimals), expected) << '"' << t << "\" " << decimals;
        EXPECT_EQ(fixedText(t, decimals, storage), expected.value_or("")) << '"' << t << "\" " << decimals;
    };
    // The texts cover leading zeros, an exponent, blanks, signs, a bare point, negative zero, too
    // many whole digits and non-numbers, each at every listed decimal count, so both padding and
    // rounding are exercised.
    const char* texts[] = {"123.45278", "-123.45278", "0.000", "-0.000", "-0.001", "0.5",
                           "007.500", "1.5e2", " 1.500", "1.500 ", "+1.500", "1.", ".5",
                           "999999999.999999", "1234567890.123", "27.85", "-", "", "abc",
                           "1.2345", "12.34567", "0.00000", "100.000000"};
    for (const char* t : texts) {
        for (int decimals : {0, 1, 3, 5, 6, 7}) check(t, decimals);
    }
    std::mt19937_64 random(7);
    for (int i = 0; i < 200000; ++i) {
        int decimals = int(random() % 7);
        // Up to ten digits with a point inserted at any position, ends included, so texts like
        // ".123" and "123." arise; about one in four gets a minus.
        std::string t = std::to_string(random() % 2000000000);
        size_t point = random() % (t.size() + 1);
        t.insert(point, ".");
        if (random() % 4 == 0) t.insert(0, "-");
        check(t, decimals);
    }
}

TEST(Numbers, CellValuesAreBelowNineWholeDigits) {
    struct Case {
        const char* text;
        std::optional<long double> value;
    } cases[] = {
        {"123.456", 123.456L},         {"-999999999.999", -999999999.999L},
        {"999999999.9999", 999999999.9999L}, {"1e8", 1e8L},
        {"1000000000", std::nullopt},  {"-1e9", std::nullopt},
        {"1e400", std::nullopt},       {"-1e400", std::nullopt},
        {"1e5000", std::nullopt},      {"12345678901.5", std::nullopt},
        {"1e-400", parseNumber("1e-400")}, {"abc", std::nullopt},
    };
    // cellValue refuses magnitudes of 1e9 and up and exponents past the range. "1e-400" must give
    // whatever parseNumber gives, so a tiny value is not refused as too large.
    for (const auto& c : cases) EXPECT_EQ(cellValue(c.text), c.value) << c.text;
    // The writers' reading of a cell follows it.
    std::string storage;
    // The writers share the cap: fixedText gives an empty text, reformatFixed gives nothing, and
    // appendDmsAsDegrees returns false and leaves its output untouched.
    EXPECT_EQ(fixedText("1e400", 3, storage), "");
    EXPECT_EQ(reformatFixed("1e9", 3), std::nullopt);
    EXPECT_EQ(reformatFixed("999999999.9", 3), "999999999.900");
    std::string out;
    EXPECT_FALSE(appendDmsAsDegrees(out, "1e400"));
    EXPECT_EQ(out, "");
}

// The writers' digit paths against the floating-point way they replace.
std::optional<std::string> degreesTheLongWay(std::string_view cell) {
    // The reference: parse, convert with DmsToDeg, then format to five decimals.
    auto v = parseNumber(cell);
    if (!v) return std::nullopt;
    return formatFixed(DmsToDeg(*v), 5);
}

std::optional<std::string> degreesOnDigits(std::string_view cell) {
    // out starts as "x" to prove the call appends. On failure out must still be "x"; on success
    // the prefix is dropped before comparing.
    std::string out = "x";  // appended to, not replaced
    if (!appendDmsAsDegrees(out, cell)) {
        EXPECT_EQ(out, "x") << '"' << cell << '"';
        return std::nullopt;
    }
    return out.substr(1);
}

TEST(Numbers, DmsAsDegreesMatchesTheFloatingPointWay) {
    const char* cells[] = {"0", "0.0", "0.00000", "-0.00000", "-0.00001", "0.00001",
                           "359.59599", "359.5959", "359.59999", "-359.59599", "12.3", "12.30000",
                           "-12.3", "12.29599", "45.305999", "90", "90.", "180.00000", "999.99999",
                           "1000.00000", "-1000.5", "12.345678", "12.3456", "012.30000", "+12.3",
                           " 12.3", "12.3 ", ".5", "-.5", "1.5e2", "-", "", "abc", "12.3a",
                           "12..3", "--1.2", "0.59599", "0.99999", "1.00005", "89.59595"};
    // The cells include the 59-minute and 59-second edges, more than five decimals and malformed
    // texts, so the two paths must also agree on which cells they refuse.
    for (const char* c : cells) EXPECT_EQ(degreesOnDigits(c), degreesTheLongWay(c)) << '"' << c << '"';
    // Every minute and second of some whole degrees, and random cells.
    char cell[32];
    for (int d : {0, 1, 89, 90, 179, 270, 359, 999}) {
        for (int f = 0; f < 100000; f += 7) {
            // An odd f gives a negative cell; e.g. d 12, f 3007 gives "-12.03007".
            std::snprintf(cell, sizeof cell, "%s%d.%05d", f % 2 ? "-" : "", d, f);
            ASSERT_EQ(degreesOnDigits(cell), degreesTheLongWay(cell)) << cell;
        }
    }
    std::mt19937_64 random(13);
    for (int i = 0; i < 100000; ++i) {
        std::snprintf(cell, sizeof cell, "%s%d.%0*d", random() % 3 ? "" : "-", int(random() % 1000),
                      int(random() % 5) + 1, int(random() % 100000) % 100000);
        std::string t = cell;
        // The %0* width is only a minimum, so a cell can get more than five fractional digits; it
        // is cut back to five.
        if (t.size() - t.find('.') > 6) t.resize(t.find('.') + 6);
        ASSERT_EQ(degreesOnDigits(t), degreesTheLongWay(t)) << t;
    }
}

TEST(Numbers, WholeMillimetresMatchesTheGeneralForm) {
    // The result of the general form when the fast path takes the cell.
    auto check = [](std::string_view cell) {
        // The fast path takes only optional minus, digits, and at most three decimals with digits
        // on both sides of the point; anything else gives nothing.
        auto mm = wholeMillimetres(cell);
        // A cell the fast path declines is left to the general form, so there is nothing to
        // compare.
        if (!mm) return;
        auto v = parseNumber(cell);
        ASSERT_TRUE(v) << cell;
        // When the fast path takes a cell, its integer must be exactly what formatGeneral writes
        // for the value in metres times 1000.
        EXPECT_EQ(formatInt(*mm), formatGeneral(*v * 1000.0L)) << '"' << cell << '"';
    };
    struct Case {
        const char* cell;
        std::optional<long long> mm;
    };
    const Case cases[] = {{"1.52", 1520},        {"1.520", 1520},    {"-0.005", -5},
                          {"0.000", 0},          {"-0.000", 0},      {"12", 12000},
                          {"999999999.999", 999999999999LL},         {"0.001", 1},
                          {"1234567890", std::nullopt},              {"1.5200", std::nullopt},
                          {"1.", std::nullopt},  {".5", std::nullopt}, {"+1.5", std::nullopt},
                          {" 1.5", std::nullopt}, {"1.5 ", std::nullopt}, {"1e3", std::nullopt},
                          {"-", std::nullopt},   {"", std::nullopt}, {"1.-5", std::nullopt}};
    for (const Case& c : cases) {
        EXPECT_EQ(wholeMillimetres(c.cell), c.mm) << '"' << c.cell << '"';
        check(c.cell);
    }
    std::mt19937_64 random(17);
    for (int i = 0; i < 200000; ++i) {
        std::string t = std::to_string(random() % 1000000000);
        int decimals = int(random() % 4);
        // 1000 plus a number below 1000 gives four digits, and dropping the first leaves a
        // zero-padded three; e.g. 7 gives "007", and two decimals append ".00".
        if (decimals) t += "." + std::to_string(1000 + random() % 1000).substr(1, size_t(decimals));
        if (random() % 4 == 0) t.insert(0, "-");
        // Any text of up to nine whole digits and up to three decimals must be taken by the fast
        // path.
        ASSERT_TRUE(wholeMillimetres(t)) << t;
        check(t);
    }
}

}  // namespace
}  // namespace ostrel
