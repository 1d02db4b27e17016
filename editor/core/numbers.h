// Number texts of the grids and files, independent of the process locale.
//
// Every number in the editor travels as text. Reading accepts blanks around the
// number, an optional sign, digits with "." and an optional exponent; anything
// else is not a number. Writing uses "." and a fixed count of decimals, with
// halves rounded away from zero on the decimal value, not on the binary one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

// The value of a number text, or nothing when the text is not a number (also
// when it overflows the long double range).
std::optional<long double> parseNumber(std::string_view text);

// `value` with exactly `decimals` digits after "." ("%0.Nf"). The value is first
// taken to 18 significant decimal digits, then that digit string is rounded half
// away from zero, so 27.85 gives "27.9". A result that rounds to zero has no sign.
std::string formatFixed(long double value, int decimals);

// Appends formatFixed(value, decimals) to `out`; the loaders' hot path.
void appendFixed(std::string& out, long double value, int decimals);

// formatFixed(*parseNumber(text), decimals), or nothing when the text is not a
// number; the writers' hot path. A cell already written that way ("123.45278"
// for five decimals) is its own result and is not converted.
std::optional<std::string> reformatFixed(std::string_view text, int decimals);

// Decimal text of an integer.
std::string formatInt(long long value);
void appendInt(std::string& out, long long value);

// A whole-number text (blanks around, optional sign, digits only).
std::optional<long long> parseInt(std::string_view text);

}  // namespace ostrel
