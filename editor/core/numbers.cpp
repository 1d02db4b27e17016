#include "core/numbers.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace ostrel {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Powers of ten as long double; exact up to 1e27 (5^27 fits in 64 bits).
struct PowersOfTen {
    long double p[40];
    PowersOfTen() {
        p[0] = 1.0L;
        for (int i = 1; i < 40; ++i) p[i] = p[i - 1] * 10.0L;
    }
};
const PowersOfTen kPow10;

long double scaleByPow10(long double v, int exp) {
    // Multiplying or dividing by an exact power keeps one rounding step.
    while (exp > 27) { v *= kPow10.p[27]; exp -= 27; }
    while (exp < -27) { v /= kPow10.p[27]; exp += 27; }
    return exp >= 0 ? v * kPow10.p[exp] : v / kPow10.p[-exp];
}

constexpr uint64_t kU64Pow10[] = {1ULL,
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

void appendU64(std::string& out, uint64_t v) {
    char buf[24];
    int n = 0;
    do {
        buf[n++] = char('0' + v % 10);
        v /= 10;
    } while (v);
    while (n) out.push_back(buf[--n]);
}

// Very large or tiny-exponent values that fixed notation cannot show sensibly
// are written in exponent form with up to 18 significant digits.
void appendScientific(std::string& out, bool negative, uint64_t digits, int exp10) {
    std::string d;
    appendU64(d, digits);  // 18 digits
    while (d.size() > 1 && d.back() == '0') d.pop_back();
    if (negative) out.push_back('-');
    out.push_back(d[0]);
    if (d.size() > 1) {
        out.push_back('.');
        out.append(d, 1, std::string::npos);
    }
    out.push_back('E');
    if (exp10 < 0) out.push_back('-');
    appendU64(out, uint64_t(exp10 < 0 ? -exp10 : exp10));
}

}  // namespace

std::optional<long double> parseNumber(std::string_view s) {
    size_t i = 0, n = s.size();
    while (i < n && isBlank(s[i])) ++i;
    while (n > i && isBlank(s[n - 1])) --n;
    if (i == n) return std::nullopt;
    bool negative = false;
    if (s[i] == '+' || s[i] == '-') {
        negative = s[i] == '-';
        ++i;
    }
    uint64_t mantissa = 0;
    int digits = 0;       // significant digits kept in the mantissa
    int dropped = 0;      // integer digits beyond what the mantissa holds
    int fraction = 0;     // fraction digits kept
    bool any = false;
    while (i < n && s[i] >= '0' && s[i] <= '9') {
        any = true;
        if (digits < 19) {
            mantissa = mantissa * 10 + uint64_t(s[i] - '0');
            if (mantissa) ++digits;
        } else {
            ++dropped;
        }
        ++i;
    }
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && s[i] >= '0' && s[i] <= '9') {
            any = true;
            if (digits < 19) {
                mantissa = mantissa * 10 + uint64_t(s[i] - '0');
                if (mantissa) ++digits;
                ++fraction;
            }
            ++i;
        }
    }
    if (!any) return std::nullopt;
    long exponent = 0;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < n && (s[i] == '+' || s[i] == '-')) {
            expNegative = s[i] == '-';
            ++i;
        }
        if (i == n || s[i] < '0' || s[i] > '9') return std::nullopt;
        while (i < n && s[i] >= '0' && s[i] <= '9') {
            if (exponent < 100000) exponent = exponent * 10 + (s[i] - '0');
            ++i;
        }
        if (expNegative) exponent = -exponent;
    }
    if (i != n) return std::nullopt;
    long double value = 0.0L;
    if (mantissa != 0) {
        long e = exponent + dropped - fraction;
        if (e > 6000) return std::nullopt;
        if (e < -6000) e = -6000;
        value = scaleByPow10((long double)mantissa, int(e));
        if (!std::isfinite(value)) return std::nullopt;
    }
    return negative ? -value : value;
}

void appendFixed(std::string& out, long double value, int decimals) {
    if (decimals < 0) decimals = 0;
    if (std::isnan(value)) {
        out += "NAN";
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-INF" : "INF";
        return;
    }
    bool negative = std::signbit(value);
    long double a = negative ? -value : value;

    // 18 significant digits: digits in [1e17, 1e18), value = digits * 10^(exp10 - 17).
    uint64_t digits = 0;
    int exp10 = 0;
    if (a != 0.0L) {
        // Find exp10 with 10^exp10 <= a < 10^(exp10+1), cheaply for ordinary values.
        if (a >= 1.0L && a < kPow10.p[39]) {
            exp10 = 0;
            while (exp10 < 38 && kPow10.p[exp10 + 1] <= a) ++exp10;
        } else {
            exp10 = int(std::floor(std::log10(a)));
            long double probe = scaleByPow10(1.0L, exp10);
            if (probe > a) --exp10;
            else if (scaleByPow10(1.0L, exp10 + 1) <= a) ++exp10;
        }
        long double scaled = scaleByPow10(a, 17 - exp10);
        digits = uint64_t(llrintl(scaled));
        if (digits >= kU64Pow10[18]) {
            digits = (digits + 5) / 10;
            ++exp10;
        } else if (digits < kU64Pow10[17]) {
            digits *= 10;  // log estimate off by one on a boundary
            --exp10;
        }
    }

    if (exp10 >= 18) {
        appendScientific(out, negative, digits, exp10);
        return;
    }

    // Keep the digits down to 10^-decimals, rounding on the first dropped digit.
    int keep = exp10 + 1 + decimals;  // digits of the 18 that survive
    uint64_t units;                    // result in units of 10^-decimals
    if (digits == 0 || keep < 0) {
        units = 0;
    } else if (keep >= 18) {
        // All 18 digits survive; the rest are zeros. Guard the 64-bit range.
        int pad = keep - 18;
        if (pad > 1) {
            // Only possible with many decimals; write digits then zeros by hand.
            std::string d;
            appendU64(d, digits);
            d.append(size_t(pad), '0');
            if (negative) out.push_back('-');
            size_t intLen = d.size() - size_t(decimals);
            if (d.size() <= size_t(decimals)) {
                out += "0.";
                out.append(size_t(decimals) - d.size(), '0');
                out += d;
            } else {
                out.append(d, 0, intLen);
                if (decimals) {
                    out.push_back('.');
                    out.append(d, intLen, std::string::npos);
                }
            }
            return;
        }
        units = digits * kU64Pow10[pad];
    } else {
        uint64_t div = kU64Pow10[18 - keep];
        units = digits / div;
        if ((digits % div) >= div / 2) ++units;
    }

    if (units == 0) negative = false;
    if (negative) out.push_back('-');
    if (decimals == 0) {
        appendU64(out, units);
        return;
    }
    if (decimals <= 19) {
        uint64_t scale = kU64Pow10[decimals];
        appendU64(out, units / scale);
        out.push_back('.');
        uint64_t frac = units % scale;
        char buf[20];
        for (int k = decimals - 1; k >= 0; --k) {
            buf[k] = char('0' + frac % 10);
            frac /= 10;
        }
        out.append(buf, size_t(decimals));
    } else {
        std::string d;
        appendU64(d, units);
        if (d.size() <= size_t(decimals)) d.insert(0, size_t(decimals) + 1 - d.size(), '0');
        out.append(d, 0, d.size() - size_t(decimals));
        out.push_back('.');
        out.append(d, d.size() - size_t(decimals), std::string::npos);
    }
}

std::string formatFixed(long double value, int decimals) {
    std::string s;
    appendFixed(s, value, decimals);
    return s;
}

void appendInt(std::string& out, long long value) {
    if (value < 0) {
        out.push_back('-');
        appendU64(out, uint64_t(0) - uint64_t(value));
    } else {
        appendU64(out, uint64_t(value));
    }
}

std::string formatInt(long long value) {
    std::string s;
    appendInt(s, value);
    return s;
}

std::optional<long long> parseInt(std::string_view s) {
    size_t i = 0, n = s.size();
    while (i < n && isBlank(s[i])) ++i;
    while (n > i && isBlank(s[n - 1])) --n;
    if (i == n) return std::nullopt;
    bool negative = false;
    if (s[i] == '+' || s[i] == '-') {
        negative = s[i] == '-';
        ++i;
    }
    if (i == n) return std::nullopt;
    unsigned long long v = 0;
    for (; i < n; ++i) {
        if (s[i] < '0' || s[i] > '9') return std::nullopt;
        if (v > (unsigned long long)(std::numeric_limits<long long>::max()) / 10) return std::nullopt;
        v = v * 10 + unsigned(s[i] - '0');
    }
    if (v > (unsigned long long)(std::numeric_limits<long long>::max())) return std::nullopt;
    return negative ? -(long long)v : (long long)v;
}

}  // namespace ostrel
