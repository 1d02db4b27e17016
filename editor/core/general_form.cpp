#include "core/general_form.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace ostrel {

namespace {

constexpr int kSignificant = 15;

}  // namespace

std::string formatGeneral(long double value) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    if (value == 0.0L) return "0";

    // Writers pass millimetres, nearly always a whole number or within a few
    // units in the last place of one (1.520 m times 1000). Such a value lies
    // less than a hundredth of a unit in its 15th digit from the whole number
    // nearest to it, so its 18 digits round to that number at 15, and the
    // number written out is the result, without the costly conversion below.
    if (std::fabs(value) < 1e15L) {
        // The nearest whole number and the distance to it, both exact here.
        long long whole = (long long)value;  // towards zero
        long double off = value - (long double)whole;
        if (off > 0.5L) {
            ++whole;
            off -= 1.0L;
        } else if (off < -0.5L) {
            --whole;
            off += 1.0L;
        }
        long double magnitude = (long double)(whole < 0 ? -whole : whole);
        if (whole != 0 && magnitude < 1e15L && std::fabs(off) <= magnitude * 1e-17L)
            return std::to_string(whole);
    }

    // 18 significant digits first: d.ddddddddddddddddde±X
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17Le", value);
    const char* p = buf;
    bool negative = *p == '-';
    if (negative) ++p;
    std::string digits;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits += *p;
    int exponent = *p == 'e' ? std::atoi(p + 1) : 0;

    // Then half away from zero on that digit string.
    bool up = digits.size() > size_t(kSignificant) && digits[kSignificant] >= '5';
    digits.resize(kSignificant, '0');
    if (up) {
        int i = kSignificant - 1;
        for (; i >= 0 && digits[size_t(i)] == '9'; --i) digits[size_t(i)] = '0';
        if (i >= 0) {
            ++digits[size_t(i)];
        } else {
            digits.insert(digits.begin(), '1');
            digits.pop_back();
            ++exponent;
        }
    }
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    std::string out;
    if (negative) out += '-';
    if (exponent >= kSignificant || exponent < -4) {
        out += digits[0];
        if (digits.size() > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += 'E';
        out += std::to_string(exponent);
        return out;
    }
    if (exponent < 0) {
        out += "0.";
        out.append(size_t(-exponent - 1), '0');
        out += digits;
        return out;
    }
    size_t intDigits = size_t(exponent) + 1;
    if (digits.size() <= intDigits) {
        out += digits;
        out.append(intDigits - digits.size(), '0');
    } else {
        out.append(digits, 0, intDigits);
        out += '.';
        out.append(digits, intDigits);
    }
    return out;
}

}  // namespace ostrel
