// Helpers on the cell texts that loaders, savers and corrections share.
//
// Angles in cells are sexagesimal D.MMSS numbers: 12.54286 is 12° 54' 28.6".
#pragma once

#include <string>
#include <string_view>

namespace ostrel {

// D.MMSS to decimal degrees, keeping the sign. 12.3 gives 12.5.
long double DmsToDeg(long double x);
// Decimal degrees to D.MMSS, keeping the sign. The seconds are not rounded:
// 359.99999999 prints with five decimals as 359.59600. A cell text is made
// with degreesToDmsCell, never by printing this number.
long double DegToDms(long double x);
// D.MMSS text with five decimals: the seconds rounded to tenths on the decimal
// digits of x (a half away from zero), seconds that round up to 60 carried
// into the minutes and 60 minutes into the degrees, the sign kept. 45.305999
// gives "45.31000", 12.595999 gives "13.00000", -0.595999 gives "-1.00000".
// A number that is no D.MMSS angle (12.75) is written as it stands.
std::string NormDms(long double x);
// The angle units instruments write. The grid keeps D.MMSS; every other unit
// is converted on reading.
enum class AngleUnit { Dms, Degrees, Gon, Mil };
// An angle read in `unit` as decimal degrees: a full circle is 400 gon and
// 6400 mil; D.MMSS goes through DmsToDeg.
long double angleToDegrees(long double value, AngleUnit unit);
// Decimal degrees as a D.MMSS cell text with five decimals: the seconds
// rounded to 0.1" on the decimal digits of the degrees (a half away from
// zero) and carried into the minutes and the degrees, the sign kept.
// 359.99999 gives "360.00000", 186.99999722 gives "187.00000".
std::string degreesToDmsCell(long double degrees);
// Appends degreesToDmsCell(degrees) to `out`; the readers' hot path.
void appendDegreesAsDms(std::string& out, long double degrees);
// A horizontal direction as a D.MMSS cell text in [0, 360): the degrees are
// taken modulo 360, and a direction that rounds up to the full circle is
// "0.00000".
std::string directionToDmsCell(long double degrees);
// A D.MMSS cell as a writer puts it into a file, five decimals: the cell
// itself when it already has that form, else NormDms of its value in
// `storage` (a typed 12.595999 is written 13.00000, not 12.59600); empty when
// the cell is not a number.
std::string_view dmsCellText(std::string_view cell, std::string& storage);
// The import protocol's name of a unit: "гонах", "десятичных градусах", "милах".
std::string_view angleUnitWords(AngleUnit unit);
// The import protocol's line for angles a reader converted to D.MMSS:
// "Углы в гонах пересчитаны в градусы, минуты и секунды".
std::string anglesConvertedNote(AngleUnit unit);
// The import protocol's lines for lengths and coordinates a reader converted
// from feet to metres.
inline constexpr std::string_view kFeetConvertedNote =
    "Расстояния, высоты и координаты в футах пересчитаны в метры";
inline constexpr std::string_view kUsFeetConvertedNote =
    "Расстояния, высоты и координаты в футах США пересчитаны в метры";

// Lengths in feet: the international foot and the US survey foot.
inline constexpr long double kMetresPerFoot = 0.3048L;
inline constexpr long double kMetresPerUsSurveyFoot = 1200.0L / 3937.0L;

// A number text as metres with three decimals, or "" when it is not a number.
std::string FormatDist(std::string_view t);
// Drops leading "0" characters; "0000" gives "0", "" stays "".
std::string_view StripZeros(std::string_view t);

}  // namespace ostrel
