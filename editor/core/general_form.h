// Numbers in the shortest general form: at most 15 significant digits, no
// trailing zeros, no exponent for ordinary magnitudes. Writers use it for
// millimetre values: 1.520 m times 1000 is written 1520, 0 as 0.
#pragma once

#include <string>

namespace ostrel {

// The value taken to 18 significant digits, rounded half away from zero to 15,
// trailing zeros dropped. Fixed notation when the decimal exponent is -4 to
// 14 ("0.0001", "123456.7"), otherwise "1.5E20" / "1E-5". Zero, negative zero
// included, is "0".
std::string formatGeneral(long double value);

}  // namespace ostrel
