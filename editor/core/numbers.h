// Number texts of the grids and files, independent of the process locale.
//
// Every number in the editor travels as text. Reading accepts blanks around the
// number, an optional sign, digits with "." and an optional exponent; anything
// else is not a number. Writing uses "." and a fixed count of decimals, with
// halves rounded away from zero on the decimal value, not on the binary one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

// 10^0 to 10^19: every power of ten a 64-bit unsigned number holds.
inline constexpr std::uint64_t kPowersOfTen[] = {
    1ULL,
    10ULL,
    100ULL,
    1000ULL,
    10000ULL,
    100000ULL,
    1000000ULL,
    10000000ULL,
    100000000ULL,
    1000000000ULL,
    10000000000ULL,
    100000000000ULL,
    1000000000000ULL,
    10000000000000ULL,
    100000000000000ULL,
    1000000000000000ULL,
    10000000000000000ULL,
    100000000000000000ULL,
    1000000000000000000ULL,
    10000000000000000000ULL};

// The value of a number text, or nothing when the text is not a number (also
// when it overflows the long double range).
std::optional<long double> parseNumber(std::string_view text);

// Cell values the check accepts and the writers write are below this in
// magnitude: nine whole digits. With a sign and five decimals that is 16
// characters, the widest value field of any format written (SDR). A larger
// number ("1e400", "12345678901") fits no file and is no measurement.
inline constexpr long double kCellValueLimit = 1e9L;

// The value of a cell as the check and the writers take it: parseNumber's,
// or nothing when it is not a number or its magnitude is kCellValueLimit or
// more. The writers then write their default with a protocol line.
std::optional<long double> cellValue(std::string_view text);

// `value` with exactly `decimals` digits after "." ("%0.Nf"). The value is first
// taken to 18 significant decimal digits, then that digit string is rounded half
// away from zero, so 27.85 gives "27.9". A result that rounds to zero has no sign.
std::string formatFixed(long double value, int decimals);

// Appends formatFixed(value, decimals) to `out`; the loaders' hot path.
void appendFixed(std::string& out, long double value, int decimals);

// The 18 significant decimal digits formatFixed rounds from: |value| is
// digits * 10^(exp10 - 17) with digits in [1e17, 1e18), or digits 0 for zero.
// False for NaN and the infinities.
bool significantDigits(long double value, bool& negative, std::uint64_t& digits, int& exp10);

// formatFixed(*cellValue(text), decimals), or nothing when the text is not a
// cell value; the writers' hot path. A cell already written that way ("123.45278"
// for five decimals) is its own result and is not converted.
std::optional<std::string> reformatFixed(std::string_view text, int decimals);
// The same as a view: `text` itself when it already has that form, else the
// value formatted into `storage`; empty when `text` is not a cell value.
std::string_view fixedText(std::string_view text, int decimals, std::string& storage);

// Appends formatFixed(DmsToDeg(*parseNumber(cell)), 5): a D.MMSS cell as
// decimal degrees with five decimals. False, with nothing appended, when the
// cell is not a cell value (cellValue). Cells of the usual form ("-" or not, up to three whole
// digits, up to five decimals) are converted on their digits: D.MMSSs is
// (D * 36000 + MM * 600 + SSs) / 36000 degrees, which in units of 0.00001 is
// that count times 25 / 9; its remainder is never a half, and the floating
// point way stays well within a half unit of it, so both round alike.
bool appendDmsAsDegrees(std::string& out, std::string_view cell);

// A metre cell of the usual form ("-" or not, up to nine whole digits, up to
// three decimals: "1.52", "-0.005", "12") as whole millimetres; nothing for any
// other text. For such a cell the value read times 1000 lies within a few units
// in its 19th digit of this count, so formatGeneral(*parseNumber(cell) * 1000)
// is formatInt(count).
std::optional<long long> wholeMillimetres(std::string_view cell);

// Decimal text of an integer.
std::string formatInt(long long value);
void appendInt(std::string& out, long long value);

// A whole-number text (blanks around, optional sign, digits only).
std::optional<long long> parseInt(std::string_view text);

}  // namespace ostrel
