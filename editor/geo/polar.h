// Polar computations between (slope distance, vertical angle) and
// (horizontal distance, height difference), for zenith angles and for angles
// from the horizon. Angles are D.MMSS; results that reach a cell are texts.
//
// Every function fails as a whole (returns nothing) where the computation has
// no value: a text that is not a number, a zero slope distance, a right angle
// under a cosine.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

struct SlopeAndAngle {
    std::string slope;  // "%1.3f"
    std::string angle;  // D.MMSS, "%1.5f"
};

// Slope distance and zenith angle from horizontal distance and height
// difference; `face` is the row's face cell ("лево" is left, anything else right).
std::optional<SlopeAndAngle> HdToZenith(std::string_view face, std::string_view hd, std::string_view h);
// Slope distance and angle from the horizon.
std::optional<SlopeAndAngle> HdToHorizon(std::string_view face, std::string_view hd, std::string_view h);

// Horizontal distance |S sin Z| and height difference S cos Z from a zenith angle.
std::optional<long double> HdFromZenith(std::string_view s, std::string_view z);
std::optional<long double> DhFromZenith(std::string_view s, std::string_view z);
// Horizontal distance |S cos V| and height difference S sin V from an angle from the horizon.
std::optional<long double> HdFromHorizon(std::string_view s, std::string_view v);
std::optional<long double> DhFromHorizon(std::string_view s, std::string_view v);
// Both values of a row at once, each the same as the pair of functions above
// gives, with the texts read once (the reduced view converts a million rows).
struct HdAndDh {
    long double hd, dh;
};
std::optional<HdAndDh> ReduceFromZenith(std::string_view s, std::string_view z);
std::optional<HdAndDh> ReduceFromHorizon(std::string_view s, std::string_view v);

// Zenith angle 90 - asin(h / S) as D.MMSS text.
std::optional<std::string> ZenithFromHdDh(std::string_view hd, std::string_view h);
// Slope distance sqrt(HD^2 + h^2) as "%1.3f".
std::optional<std::string> SlopeFromHdDh(std::string_view hd, std::string_view h);
// d / cos A as "%1.3f".
std::optional<std::string> DivideByCos(std::string_view a, std::string_view d);

// Sine and cosine of an angle in decimal degrees, to double precision. The
// angle is first taken to within 45 degrees of a multiple of 90, where that
// is exact, so no slow reduction of long arguments is needed (a million rows
// of computed coordinates would spend most of their time there), and right
// angles come out exact.
struct SinCos {
    long double sin, cos;
};
SinCos sinCosDegrees(long double degrees);

// Horizontal distance and height difference from numbers: slope distance
// and vertical angle in decimal degrees, from the zenith or the horizon.
// The same formulas as ReduceFromZenith and ReduceFromHorizon.
HdAndDh reduceDegrees(long double s, long double degrees, bool fromHorizon);

}  // namespace ostrel
