#include "core/cells.h"

#include <cmath>
#include <cstdint>

#include "core/numbers.h"

namespace ostrel {

long double DmsToDeg(long double x) {
    long double d = std::trunc(x);
    long double t = (x - d) * 100.0L;
    long double m = std::trunc(t);
    // A D.MMSS value just below whole minutes (12.3 is stored as
    // 12.2999999...) would otherwise read as 29 minutes 99.99 seconds, 40"
    // off. Seconds of a valid angle stay below 60, so a remainder within a
    // hair of a whole minute is that minute.
    long double r = t - m;
    if (std::fabs(r) > 1.0L - 1e-9L) m += r > 0 ? 1.0L : -1.0L;
    return d + m / 60.0L + (t - m) / 36.0L;
}

long double DegToDms(long double x) {
    long double whole = std::trunc(x);
    long double s = (x - whole) * 3600.0L;
    long double minutes = s / 60.0L;
    long double m = std::trunc(minutes);
    // Whole minutes that came back a hair short (53' as 52.99999...') stay whole
    // minutes instead of turning into 52' 60".
    if (std::fabs(minutes - m) > 1.0L - 1e-9L) m += minutes > 0 ? 1.0L : -1.0L;
    // Sixty of them are the next degree: 44.99999999999999 is 45, not 44.6.
    if (std::fabs(m) == 60.0L) {
        whole += m / 60.0L;
        s -= 60.0L * m;
        m = 0.0L;
    }
    return whole + m / 100.0L + (s - 60.0L * m) / 10000.0L;
}

namespace {

// v / d rounded to nearest, a half up.
uint64_t roundedQuotient(uint64_t v, uint64_t d) {
    uint64_t q = v / d;
    uint64_t r = v - q * d;
    return r >= d - r ? q + 1 : q;
}

// An angle as whole degrees and the tenths of a second within the degree
// (below 36000), the seconds rounded and carried.
struct DmsParts {
    bool negative = false;
    uint64_t degrees = 0;
    uint64_t tenths = 0;
};

// digits / 10^k: the whole degrees go into `a`, the fraction's digits are
// returned (all of them when 10^k is past what 64 bits hold).
uint64_t splitWholeDegrees(uint64_t digits, int k, DmsParts& a) {
    if (k >= 19) return digits;
    a.degrees = digits / kPowersOfTen[k];
    return digits - a.degrees * kPowersOfTen[k];
}

// Angles of 1e12 degrees and more, and NaN and the infinities, have no parts.
constexpr int kLargestDecade = 11;

// Decimal degrees as parts. The tenths of a second are rounded on the 18
// significant digits the value is written with, so a value that lies on a
// half in those digits (0.000125 is 0.45") goes away from zero.
bool partsOfDegrees(long double degrees, DmsParts& a) {
    uint64_t digits;
    int e;
    if (!significantDigits(degrees, a.negative, digits, e) || e > kLargestDecade) return false;
    // Below 1e-5 degrees (0.036") everything rounds to zero.
    if (digits == 0 || e < -5) return true;
    int k = 17 - e;  // |degrees| = digits / 10^k, k from 6 to 22
    uint64_t fraction = splitWholeDegrees(digits, k, a);
    // fraction * 36000 / 10^k tenths, with both sides divided by 4000;
    // fraction * 9 stays below 9e18.
    a.tenths = roundedQuotient(fraction * 9, 25 * kPowersOfTen[k - 5]);
    if (a.tenths == 36000) {
        ++a.degrees;
        a.tenths = 0;
    }
    return true;
}

// A D.MMSS number as parts. The tenths of a second are rounded on the value's
// 18 significant digits (45.305955 has 59.55", which gives 59.6"); seconds
// that round up to 60 carry into the minutes and 60 minutes into the degrees.
// False also for a number that is no D.MMSS angle (60 minutes or more, or 60
// seconds before rounding): it has no parts to carry.
bool partsOfDms(long double x, DmsParts& a) {
    uint64_t digits;
    int e;
    if (!significantDigits(x, a.negative, digits, e) || e > kLargestDecade) return false;
    // Below 1e-6 (0.01") everything rounds to zero.
    if (digits == 0 || e < -6) return true;
    int k = 17 - e;  // |x| = digits / 10^k, k from 6 to 23
    uint64_t fraction = splitWholeDegrees(digits, k, a);
    // The first two decimals are minutes; the rest counted in tenths of a second.
    uint64_t minutes = 0;
    if (k - 2 < 19) {
        minutes = fraction / kPowersOfTen[k - 2];
        fraction -= minutes * kPowersOfTen[k - 2];
    }
    // 60 seconds are 6 * 10^(k-3); below 1e-3 the seconds stay under 10.
    if (minutes >= 60 || (k < 22 && fraction >= 6 * kPowersOfTen[k - 3])) return false;
    a.tenths = minutes * 600 + roundedQuotient(fraction, kPowersOfTen[k - 5]);
    if (a.tenths == 36000) {
        ++a.degrees;
        a.tenths = 0;
    }
    return true;
}

// "[-]D.MMSSs"; an angle that rounds to zero has no sign.
void appendParts(std::string& out, const DmsParts& a) {
    char buf[32];
    char* end = buf + sizeof buf;
    char* p = end;
    uint64_t seconds = a.tenths % 600;  // in tenths
    uint64_t minutes = a.tenths / 600;
    for (int i = 0; i < 3; ++i, seconds /= 10) *--p = char('0' + seconds % 10);
    *--p = char('0' + minutes % 10);
    *--p = char('0' + minutes / 10);
    *--p = '.';
    uint64_t d = a.degrees;
    do {
        *--p = char('0' + d % 10);
        d /= 10;
    } while (d);
    if (a.negative && (a.degrees || a.tenths)) *--p = '-';
    out.append(p, size_t(end - p));
}

}  // namespace

std::string NormDms(long double x) {
    DmsParts a;
    if (!partsOfDms(x, a)) return formatFixed(x, 5);
    std::string s;
    appendParts(s, a);
    return s;
}

std::string_view dmsCellText(std::string_view cell, std::string& storage) {
    std::string_view text = fixedText(cell, 5, storage);
    // Only a cell that had to be formatted anew is rounded as an angle.
    if (text.empty() || text.data() == cell.data()) return text;
    storage = NormDms(*parseNumber(cell));
    return storage;
}

long double angleToDegrees(long double value, AngleUnit unit) {
    switch (unit) {
        case AngleUnit::Dms: return DmsToDeg(value);
        case AngleUnit::Degrees: return value;
        case AngleUnit::Gon: return value * 0.9L;
        case AngleUnit::Mil: return value * (360.0L / 6400.0L);
    }
    return value;
}

void appendDegreesAsDms(std::string& out, long double degrees) {
    DmsParts a;
    if (partsOfDegrees(degrees, a)) appendParts(out, a);
    else appendFixed(out, DegToDms(degrees), 5);
}

std::string degreesToDmsCell(long double degrees) {
    std::string s;
    appendDegreesAsDms(s, degrees);
    return s;
}

std::string directionToDmsCell(long double degrees) {
    // fmod rather than repeated subtraction: a direction of 1e30 must not keep
    // a loop busy; for ordinary values both give the same bits.
    long double d = std::fmod(degrees, 360.0L);
    if (d < 0) d += 360.0L;
    if (d >= 360.0L) d = 0.0L;  // a tiny negative value rounded up to 360
    DmsParts a;
    if (!partsOfDegrees(d, a)) return formatFixed(DegToDms(d), 5);
    if (a.degrees == 360) a.degrees = 0;  // 359.99999 turns to 360 and wraps
    std::string s;
    appendParts(s, a);
    return s;
}

std::string_view angleUnitWords(AngleUnit unit) {
    switch (unit) {
        case AngleUnit::Dms: return "градусах, минутах и секундах";
        case AngleUnit::Degrees: return "десятичных градусах";
        case AngleUnit::Gon: return "гонах";
        case AngleUnit::Mil: return "милах";
    }
    return "";
}

std::string anglesConvertedNote(AngleUnit unit) {
    return "Углы в " + std::string(angleUnitWords(unit)) + " пересчитаны в градусы, минуты и секунды";
}

std::string FormatDist(std::string_view t) {
    auto v = parseNumber(t);
    return v ? formatFixed(*v, 3) : std::string();
}

std::string_view StripZeros(std::string_view t) {
    if (t.empty()) return t;
    size_t i = 0;
    while (i < t.size() && t[i] == '0') ++i;
    return i == t.size() ? std::string_view("0") : t.substr(i);
}

}  // namespace ostrel
