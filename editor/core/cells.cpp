#include "core/cells.h"

#include <cmath>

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
    return whole + m / 100.0L + (s - 60.0L * m) / 10000.0L;
}

std::string NormDms(long double x) {
    long double whole = std::trunc(x);
    long double m = (x - whole) * 100.0L;
    long double mWhole = std::trunc(m);
    long double s = (m - mWhole) * 100.0L;
    s = parseNumber(formatFixed(s, 1)).value_or(s);
    if (std::fabs(s) == 60.0L) {
        mWhole += s > 0 ? 1.0L : -1.0L;
        s = 0.0L;
    }
    return formatFixed(whole + mWhole / 100.0L + s / 10000.0L, 5);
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

std::string degreesToDmsCell(long double degrees) { return NormDms(DegToDms(degrees)); }

std::string_view angleUnitWords(AngleUnit unit) {
    switch (unit) {
        case AngleUnit::Dms: return "градусах, минутах и секундах";
        case AngleUnit::Degrees: return "десятичных градусах";
        case AngleUnit::Gon: return "гонах";
        case AngleUnit::Mil: return "милах";
    }
    return "";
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
