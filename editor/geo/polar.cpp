/*
 * Converts between slope distance with a vertical angle and horizontal distance with a height
 * difference, reading cell texts and returning nothing when a value has no meaning. HdToZenith and
 * HdToHorizon share polar(), which yields the slope distance and the clamped ratio HD/S; the sign
 * of the height difference and the face then pick the quadrant of the angle. ReduceFromZenith and
 * ReduceFromHorizon parse each text once, and the Hd/Dh functions each keep one member of their
 * result. sinCosDegrees reduces by quarter turns before taking sine and cosine, and reduceDegrees
 * applies it to numbers already parsed.
 */
#include "geo/polar.h"

#include <cmath>
#include <numbers>

#include "core/cells.h"
#include "core/document.h"
#include "core/numbers.h"

namespace ostrel {

namespace {

constexpr long double kPi = std::numbers::pi_v<long double>;

long double toRadians(long double degrees) { return degrees * kPi / 180.0L; }
long double toDegrees(long double radians) { return radians * 180.0L / kPi; }

// A non-finite value gives no result, so no "inf" or "nan" text reaches a cell.
std::optional<std::string> fixed(long double v, int decimals) {
    if (!std::isfinite(v)) return std::nullopt;
    return formatFixed(v, decimals);
}

// Radians of a D.MMSS text.
std::optional<long double> angleRadians(std::string_view dms) {
    auto a = parseNumber(dms);
    if (!a) return std::nullopt;
    return toRadians(DmsToDeg(*a));
}

struct Polar {
    long double s, cosine;  // slope distance and HD / S
};

std::optional<Polar> polar(std::string_view hdText, std::string_view hText) {
    auto hd = parseNumber(hdText);
    auto h = parseNumber(hText);
    if (!hd || !h) return std::nullopt;
    long double s = std::sqrt(*hd * *hd + *h * *h);
    // The negated comparison rejects a NaN as well as a zero slope distance, so the division below
    // never divides by zero.
    if (!(s > 0.0L) || !std::isfinite(s)) return std::nullopt;
    long double c = *hd / s;
    if (c > 1.0L) c = 1.0L;  // rounding can push the ratio a hair past 1
    if (c < -1.0L) c = -1.0L;
    return Polar{s, c};
}

// An angle in decimal degrees as a D.MMSS text, its seconds carried.
std::optional<std::string> dms(long double degrees) {
    if (!std::isfinite(degrees)) return std::nullopt;
    return degreesToDmsCell(degrees);
}

std::optional<SlopeAndAngle> result(long double s, long double angleDegrees) {
    auto slope = fixed(s, 3);
    auto angle = dms(angleDegrees);
    if (!slope || !angle) return std::nullopt;
    return SlopeAndAngle{*slope, *angle};
}

}  // namespace

std::optional<SlopeAndAngle> HdToZenith(std::string_view face, std::string_view hdText,
                                        std::string_view hText) {
    auto p = polar(hdText, hText);
    if (!p) return std::nullopt;
    bool left = face == kFaceLeft;
    // polar() has already parsed hText, so this parse succeeds.
    long double h = *parseNumber(hText);
    long double a = toDegrees(std::asin(p->cosine));
    long double b = toDegrees(std::acos(p->cosine));
    // Example: HD 100, h 100 gives S 141.421 and cosine 0.7071, so a = 45: 45 on the left face,
    // 315 on the right. With h -100, b = 45: 135 on the left, 225 on the right. h = 0 takes the
    // second branch: 90 on the left, 270 on the right.
    long double z = h > 0 ? (left ? a : 360.0L - a) : (left ? 90.0L + b : 270.0L - b);
    return result(p->s, z);
}

std::optional<SlopeAndAngle> HdToHorizon(std::string_view face, std::string_view hdText,
                                         std::string_view hText) {
    auto p = polar(hdText, hText);
    if (!p) return std::nullopt;
    bool left = face == kFaceLeft;
    long double h = *parseNumber(hText);
    long double b = toDegrees(std::acos(p->cosine));
    // For HD 100, h 100, b = 45: 45 on the left face, 135 on the right. For h = 0 the left face
    // gives 360, not 0.
    long double v = h > 0 ? (left ? b : 180.0L - b) : (left ? 360.0L - b : 180.0L + b);
    return result(p->s, v);
}

std::optional<HdAndDh> ReduceFromZenith(std::string_view s, std::string_view z) {
    auto d = parseNumber(s);
    auto a = angleRadians(z);
    if (!d || !a) return std::nullopt;
    // fabs keeps HD non-negative for right-face zenith angles above 180, while dh keeps the
    // cosine's sign.
    return HdAndDh{std::fabs(*d * std::sin(*a)), *d * std::cos(*a)};
}

std::optional<HdAndDh> ReduceFromHorizon(std::string_view s, std::string_view v) {
    auto d = parseNumber(s);
    auto a = angleRadians(v);
    if (!d || !a) return std::nullopt;
    return HdAndDh{std::fabs(*d * std::cos(*a)), *d * std::sin(*a)};
}

std::optional<long double> HdFromZenith(std::string_view s, std::string_view z) {
    auto r = ReduceFromZenith(s, z);
    return r ? std::optional<long double>(r->hd) : std::nullopt;
}

std::optional<long double> DhFromZenith(std::string_view s, std::string_view z) {
    auto r = ReduceFromZenith(s, z);
    return r ? std::optional<long double>(r->dh) : std::nullopt;
}

std::optional<long double> HdFromHorizon(std::string_view s, std::string_view v) {
    auto r = ReduceFromHorizon(s, v);
    return r ? std::optional<long double>(r->hd) : std::nullopt;
}

std::optional<long double> DhFromHorizon(std::string_view s, std::string_view v) {
    auto r = ReduceFromHorizon(s, v);
    return r ? std::optional<long double>(r->dh) : std::nullopt;
}

std::optional<std::string> ZenithFromHdDh(std::string_view hdText, std::string_view hText) {
    auto p = polar(hdText, hText);
    if (!p) return std::nullopt;
    // The face is not read here, so this always gives a left-face zenith angle. For example, HD
    // 100 and h 100 give asin(0.7071) = 45 and a zenith angle of 45.
    long double ratio = *parseNumber(hText) / p->s;
    if (ratio > 1.0L) ratio = 1.0L;
    if (ratio < -1.0L) ratio = -1.0L;
    return dms(90.0L - toDegrees(std::asin(ratio)));
}

std::optional<std::string> SlopeFromHdDh(std::string_view hdText, std::string_view hText) {
    auto hd = parseNumber(hdText);
    auto h = parseNumber(hText);
    if (!hd || !h) return std::nullopt;
    // Unlike polar(), this accepts zero: HD 0 and h 0 give "0.000".
    return fixed(std::sqrt(*hd * *hd + *h * *h), 3);
}

std::optional<std::string> DivideByCos(std::string_view a, std::string_view d) {
    auto angle = angleRadians(a);
    auto dist = parseNumber(d);
    if (!angle || !dist) return std::nullopt;
    long double c = std::cos(*angle);
    // A right angle leaves a cosine of rounding noise, not a distance.
    if (std::fabs(c) < 1e-15L) return std::nullopt;
    return fixed(*dist / c, 3);
}

SinCos sinCosDegrees(long double degrees) {
    // floor(x + 0.5) rather than nearbyint, which saves and restores the
    // floating-point environment on every call. The remaining angle's sine
    // and cosine are taken in double, three times faster than in long
    // double: their relative error of 1e-16 is a nanometre in ten
    // kilometres, far below the millimetre any coordinate is written with.
    long double quarter = std::floor(degrees / 90.0L + 0.5L);
    if (!(std::fabs(quarter) < 1e18L)) quarter = std::fmod(quarter, 4.0L);  // beyond any survey, and NaN
    // Example: 100 degrees gives quarter = floor(1.11 + 0.5) = 1 and rest = 10.
    const long double rest = degrees - quarter * 90.0L;  // within [-45, 45]
    double s = 0, c = 1;
    ::sincos(double(toRadians(rest)), &s, &c);
    // The low two bits give the quarter modulo 4 even when it is negative (-1 gives 3). For 100
    // degrees, case 1 returns sine cos 10 and cosine -sin 10.
    switch (static_cast<long long>(quarter) & 3) {
    case 1: return {c, -s};
    case 2: return {-s, -c};
    case 3: return {-c, s};
    default: return {s, c};
    }
}

HdAndDh reduceDegrees(long double s, long double degrees, bool fromHorizon) {
    const SinCos a = sinCosDegrees(degrees);
    // Measured from the horizon, the roles of sine and cosine swap relative to the zenith formulas
    // below.
    if (fromHorizon) return {std::fabs(s * a.cos), s * a.sin};
    return {std::fabs(s * a.sin), s * a.cos};
}

}  // namespace ostrel
