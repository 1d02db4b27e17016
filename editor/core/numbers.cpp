#include "core/numbers.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#include "core/cells.h"

namespace ostrel {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Powers of ten as long double; exact up to 1e27 (5^27 fits in 64 bits).
// Built at compile time, so they are ready before any other file's static
// initialisers could format a number.
struct PowersOfTen {
    long double p[40];
    constexpr PowersOfTen() : p{} {
        p[0] = 1.0L;
        for (int i = 1; i < 40; ++i) p[i] = p[i - 1] * 10.0L;
    }
};
constexpr PowersOfTen kPow10;

long double scaleByPow10(long double v, int exp) {
    // Multiplying or dividing by an exact power keeps one rounding step.
    while (exp > 27) { v *= kPow10.p[27]; exp -= 27; }
    while (exp < -27) { v /= kPow10.p[27]; exp += 27; }
    return exp >= 0 ? v * kPow10.p[exp] : v / kPow10.p[-exp];
}

// 1 / 10^k as scaleByPow10(1, -k) gives it.
struct NegativePowersOfTen {
    long double p[28];
    constexpr NegativePowersOfTen() : p{} {
        for (int i = 0; i < 28; ++i) p[i] = 1.0L / kPow10.p[i];
    }
};
constexpr NegativePowersOfTen kNegPow10;

// The decade e of a > 0: 10^e <= a < 10^(e+1), with the powers as
// scaleByPow10 computes them. Ordinary values are found by comparing with the
// tables; the logarithm is only a first guess for the extremes.
int decadeOf(long double a) {
    if (a >= 1.0L) {
        if (a < kPow10.p[39]) {
            int e = 0;
            while (e < 38 && kPow10.p[e + 1] <= a) ++e;
            return e;
        }
    } else if (a >= kNegPow10.p[27]) {
        int k = 1;
        while (k < 27 && kNegPow10.p[k] > a) ++k;
        return -k;
    }
    int e = int(std::floor(std::log10(a)));
    if (scaleByPow10(1.0L, e) > a) --e;
    else if (scaleByPow10(1.0L, e + 1) <= a) ++e;
    return e;
}

// Brings digits into [1e17, 1e18) when the decade was off by one on a boundary.
void normaliseDigits(uint64_t& digits, int& exp10) {
    if (digits >= kPowersOfTen[18]) {
        digits = (digits + 5) / 10;
        ++exp10;
    } else if (digits < kPowersOfTen[17]) {
        digits *= 10;
        --exp10;
    }
}

// The 18 significant digits of a > 0 in floating point: a * 10^(17 - e)
// rounded to an integer, e the decade.
void digitsByFloatingPoint(long double a, uint64_t& digits, int& exp10) {
    exp10 = decadeOf(a);
    digits = uint64_t(llrintl(scaleByPow10(a, 17 - exp10)));
    normaliseDigits(digits, exp10);
}

// --- The same digits from the bits, with integers only.
//
// Long double arithmetic goes through the x87 unit, and every value that
// crosses a call or a memory slot is stored and reloaded in its 80-bit form,
// which is slow. Loaders format several numbers a line, so for ordinary
// values the formatter reads the value's bits and works out the very digits
// digitsByFloatingPoint finds: the decade by comparing with the same powers,
// then a * 10^k exactly in 128 bits, rounded to 64 significant bits as the
// x87 multiply does, then to an integer as llrintl does (both to nearest, ties
// to even: the default mode, which this program never changes).

constexpr bool kExtended80 = std::numeric_limits<long double>::digits == 64 &&
                             std::numeric_limits<long double>::max_exponent == 16384;

__extension__ typedef unsigned __int128 U128;

// A positive long double as mantissa * 2^(exponent - 63), the leading bit
// explicit. Normal values compare like (exponent, mantissa).
struct Extended {
    uint64_t mantissa = 0;
    int exponent = 0;
};

bool lessThan(const Extended& x, const Extended& y) {
    return x.exponent < y.exponent || (x.exponent == y.exponent && x.mantissa < y.mantissa);
}

// 10^i, exact below 2^64.
constexpr Extended exactPowerOfTen(int i) {
    uint64_t v = kPowersOfTen[i];
    int width = 0;
    while (width < 64 && (v >> width)) ++width;
    return {v << (64 - width), width - 1};
}

// 1 / 10^k rounded to 64 significant bits, to nearest with ties to even, as
// the division in kNegPow10 rounds it (k from 1 to 19).
constexpr Extended reciprocalPowerOfTen(int k) {
    uint64_t d = kPowersOfTen[k];
    int width = 0;  // 2^(width-1) < d < 2^width
    while (width < 64 && (d >> width)) ++width;
    U128 n = U128(1) << (63 + width);
    uint64_t q = uint64_t(n / d);
    U128 r2 = (n % d) * 2;
    if (r2 > d || (r2 == d && (q & 1))) ++q;
    return {q, -width};
}

// 5^0..5^27, the odd part of the powers of ten the fast path multiplies by.
struct PowersOfFive {
    uint64_t p[28];
    constexpr PowersOfFive() : p{} {
        p[0] = 1;
        for (int i = 1; i < 28; ++i) p[i] = p[i - 1] * 5;
    }
};
constexpr PowersOfFive kPow5;
static_assert(kPow5.p[27] / 5 == kPow5.p[26], "5^27 fits in 64 bits");

// The decade boundaries of the fast path: 10^0..10^18 and 10^-1..10^-10.
struct PowerKeys {
    Extended pos[19];
    Extended neg[11];
    constexpr PowerKeys() : pos{}, neg{} {
        for (int i = 0; i < 19; ++i) pos[i] = exactPowerOfTen(i);
        for (int k = 1; k < 11; ++k) neg[k] = reciprocalPowerOfTen(k);
    }
};
constexpr PowerKeys kPowerKeys;

// The sign, digits and decade appendFixed needs, for zero and for values
// whose magnitude lies in [1e-10, 1e18). False outside that range and for
// special or unusual encodings, which take the floating-point way.
bool digitsFromBits(const long double& v, bool& negative, uint64_t& digits, int& exp10) {
    if constexpr (!kExtended80) {
        return false;
    } else {
        unsigned char bytes[10];
        std::memcpy(bytes, &v, sizeof bytes);
        Extended x;
        uint16_t signAndExponent;
        std::memcpy(&x.mantissa, bytes, 8);
        std::memcpy(&signAndExponent, bytes + 8, 2);
        x.exponent = int(signAndExponent & 0x7FFF) - 16383;
        negative = signAndExponent & 0x8000;
        if (x.exponent == -16383 && x.mantissa == 0) {  // zero
            digits = 0;
            exp10 = 0;
            return true;
        }
        if (!(x.mantissa >> 63)) return false;  // denormal or unnormal
        int e;
        if (!lessThan(x, kPowerKeys.pos[0])) {
            if (!lessThan(x, kPowerKeys.pos[18])) return false;
            e = 0;
            while (e < 17 && !lessThan(x, kPowerKeys.pos[e + 1])) ++e;
        } else {
            if (lessThan(x, kPowerKeys.neg[10])) return false;
            int k = 1;
            while (k < 10 && lessThan(x, kPowerKeys.neg[k])) ++k;
            e = -k;
        }
        // |v| * 10^k = product * 2^exponent, with 10^k = 5^k * 2^k.
        int k = 17 - e;
        U128 product = U128(x.mantissa) * kPow5.p[k];
        int exponent = x.exponent - 63 + k;
        // The multiply keeps 64 significant bits.
        uint64_t high = uint64_t(product >> 64);
        int bits = high ? 128 - __builtin_clzll(high) : 64 - __builtin_clzll(uint64_t(product));
        uint64_t m;
        if (bits > 64) {
            int s = bits - 64;
            m = uint64_t(product >> s);
            U128 rest = product & ((U128(1) << s) - 1);
            U128 half = U128(1) << (s - 1);
            if (rest > half || (rest == half && (m & 1))) {
                ++m;
                if (m == 0) {
                    m = 1ULL << 63;
                    ++s;
                }
            }
            exponent += s;
        } else {
            m = uint64_t(product);
        }
        // llrintl of m * 2^exponent.
        if (exponent >= 0) {
            if (exponent >= 63 || (m >> (63 - exponent))) return false;
            digits = m << exponent;
        } else {
            int shift = -exponent;
            if (shift >= 64) return false;
            uint64_t whole = m >> shift;
            uint64_t rest = m << (64 - shift);  // the dropped bits, top aligned
            const uint64_t half = 1ULL << 63;
            if (rest > half || (rest == half && (whole & 1))) ++whole;
            digits = whole;
        }
        exp10 = e;
        normaliseDigits(digits, exp10);
        return true;
    }
}

// Drops the last N decimal digits of v, rounding half up. One instance per N
// so that every division is by a constant, which the compiler turns into a
// multiplication.
template <size_t N>
uint64_t dropDigits(uint64_t v) {
    constexpr uint64_t div = kPowersOfTen[N];
    if constexpr (N == 0) {
        return v;
    } else {
        uint64_t q = v / div;
        return v % div >= div / 2 ? q + 1 : q;
    }
}

template <size_t... N>
constexpr std::array<uint64_t (*)(uint64_t), sizeof...(N)> makeDropTable(std::index_sequence<N...>) {
    return {&dropDigits<N>...};
}
constexpr auto kDropDigits = makeDropTable(std::make_index_sequence<19>{});

// "00" to "99": numbers are written two digits at a time, backwards.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the last two digits of v before p and drops them from v.
char* putPair(char* p, uint64_t& v) {
    uint64_t q = v / 100;
    size_t r = size_t(v - q * 100);
    p -= 2;
    p[0] = kDigitPairs[2 * r];
    p[1] = kDigitPairs[2 * r + 1];
    v = q;
    return p;
}

// Writes the last digit of v before p and drops it from v.
char* putDigit(char* p, uint64_t& v) {
    uint64_t q = v / 10;
    *--p = char('0' + (v - q * 10));
    v = q;
    return p;
}

void appendU64(std::string& out, uint64_t v) {
    char buf[24];
    char* end = buf + sizeof buf;
    char* p = end;
    while (v >= 100) p = putPair(p, v);
    p = v >= 10 ? putPair(p, v) : putDigit(p, v);
    out.append(p, size_t(end - p));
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
        if (e >= -27 && e <= 27) {
            // Every text a file holds: one exact power, one rounding, and
            // nothing near the end of the range.
            long double m = (long double)mantissa;
            value = e >= 0 ? m * kPow10.p[e] : m / kPow10.p[-e];
        } else {
            if (e > 6000) return std::nullopt;
            if (e < -6000) e = -6000;
            value = scaleByPow10((long double)mantissa, int(e));
            if (!std::isfinite(value)) return std::nullopt;
        }
    }
    return negative ? -value : value;
}

bool significantDigits(long double value, bool& negative, uint64_t& digits, int& exp10) {
    if (digitsFromBits(value, negative, digits, exp10)) return true;
    if (!std::isfinite(value)) return false;
    negative = std::signbit(value);
    long double a = negative ? -value : value;
    digits = 0;
    exp10 = 0;
    if (a != 0.0L) digitsByFloatingPoint(a, digits, exp10);
    return true;
}

void appendFixed(std::string& out, long double value, int decimals) {
    if (decimals < 0) decimals = 0;

    // 18 significant digits: digits in [1e17, 1e18), value = digits * 10^(exp10 - 17).
    bool negative = false;
    uint64_t digits = 0;
    int exp10 = 0;
    if (!digitsFromBits(value, negative, digits, exp10)) {
        if (std::isnan(value)) {
            out += "NAN";
            return;
        }
        if (std::isinf(value)) {
            out += value < 0 ? "-INF" : "INF";
            return;
        }
        negative = std::signbit(value);
        long double a = negative ? -value : value;
        if (a != 0.0L) digitsByFloatingPoint(a, digits, exp10);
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
        units = digits * kPowersOfTen[pad];
    } else {
        units = kDropDigits[size_t(18 - keep)](digits);
    }

    if (units == 0) negative = false;
    if (decimals <= 19) {
        // Written backwards into a buffer that holds any 64-bit value with
        // 19 decimals, a sign and a point.
        char buf[48];
        char* end = buf + sizeof buf;
        char* p = end;
        int k = decimals;
        for (; k >= 2; k -= 2) p = putPair(p, units);
        if (k) p = putDigit(p, units);
        if (decimals) *--p = '.';
        while (units >= 100) p = putPair(p, units);
        p = units >= 10 ? putPair(p, units) : putDigit(p, units);
        if (negative) *--p = '-';
        out.append(p, size_t(end - p));
    } else {
        if (negative) out.push_back('-');
        std::string d;
        appendU64(d, units);
        if (d.size() <= size_t(decimals)) d.insert(0, size_t(decimals) + 1 - d.size(), '0');
        out.append(d, 0, d.size() - size_t(decimals));
        out.push_back('.');
        out.append(d, d.size() - size_t(decimals), std::string::npos);
    }
}

namespace {

// Whether `text` is exactly what formatFixed gives for its value: an optional
// "-" before a value that is not zero, whole digits without leading zeros
// ("0" alone), ".", `decimals` digits. With at most 15 significant digits the
// value read is the nearest long double, whose 18 digits are these digits
// followed by zeros, so formatting gives the text back.
bool isFixedText(std::string_view text, int decimals) {
    constexpr size_t kMaxWhole = 9;
    if (decimals < 1 || decimals > 6) return false;
    size_t i = 0;
    bool negative = !text.empty() && text[0] == '-';
    if (negative) ++i;
    size_t wholeFrom = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    size_t whole = i - wholeFrom;
    if (whole == 0 || whole > kMaxWhole || (whole > 1 && text[wholeFrom] == '0')) return false;
    if (i >= text.size() || text[i] != '.' || text.size() - i - 1 != size_t(decimals)) return false;
    bool nonZero = whole > 1 || text[wholeFrom] != '0';
    for (size_t k = i + 1; k < text.size(); ++k) {
        if (text[k] < '0' || text[k] > '9') return false;
        nonZero = nonZero || text[k] != '0';
    }
    return !negative || nonZero;  // "-0.000" is written "0.000"
}

}  // namespace

std::optional<long double> cellValue(std::string_view text) {
    auto v = parseNumber(text);
    if (v && !(fabsl(*v) < kCellValueLimit)) return std::nullopt;
    return v;
}

std::optional<std::string> reformatFixed(std::string_view text, int decimals) {
    if (isFixedText(text, decimals)) return std::string(text);
    auto v = cellValue(text);
    if (!v) return std::nullopt;
    return formatFixed(*v, decimals);
}

std::string_view fixedText(std::string_view text, int decimals, std::string& storage) {
    if (isFixedText(text, decimals)) return text;
    auto v = cellValue(text);
    if (!v) return {};
    storage.clear();
    appendFixed(storage, *v, decimals);
    return storage;
}

bool appendDmsAsDegrees(std::string& out, std::string_view cell) {
    // The usual cell: "-"?, 1 to 3 whole digits, then "." and 1 to 5 digits.
    size_t i = 0, n = cell.size();
    bool negative = n > 0 && cell[0] == '-';
    if (negative) ++i;
    uint64_t whole = 0;
    size_t wholeFrom = i;
    while (i < n && i - wholeFrom < 4 && cell[i] >= '0' && cell[i] <= '9')
        whole = whole * 10 + uint64_t(cell[i++] - '0');
    size_t wholeDigits = i - wholeFrom;
    bool usual = wholeDigits >= 1 && wholeDigits <= 3 && i < n && cell[i] == '.';
    uint64_t fraction = 0;  // MMSSs, padded to five digits
    if (usual) {
        size_t from = ++i;
        while (i < n && i - from < 6 && cell[i] >= '0' && cell[i] <= '9')
            fraction = fraction * 10 + uint64_t(cell[i++] - '0');
        size_t digits = i - from;
        usual = i == n && digits >= 1 && digits <= 5;
        if (usual) fraction *= kPowersOfTen[5 - digits];
    }
    if (!usual) {
        auto v = cellValue(cell);
        if (!v) return false;
        appendFixed(out, DmsToDeg(*v), 5);
        return true;
    }
    // Tenths of seconds, then degrees in units of 0.00001 rounded to nearest.
    uint64_t tenths = whole * 36000 + (fraction / 1000) * 600 + fraction % 1000;
    uint64_t units = (tenths * 50 + 9) / 18;
    char buf[24];
    char* end = buf + sizeof buf;
    char* p = end;
    p = putDigit(p, units);
    p = putPair(p, units);
    p = putPair(p, units);
    *--p = '.';
    while (units >= 100) p = putPair(p, units);
    p = units >= 10 ? putPair(p, units) : putDigit(p, units);
    if (negative && tenths != 0) *--p = '-';
    out.append(p, size_t(end - p));
    return true;
}

std::optional<long long> wholeMillimetres(std::string_view cell) {
    size_t i = 0, n = cell.size();
    bool negative = n > 0 && cell[0] == '-';
    if (negative) ++i;
    long long whole = 0;
    size_t from = i;
    while (i < n && i - from < 10 && cell[i] >= '0' && cell[i] <= '9')
        whole = whole * 10 + (cell[i++] - '0');
    if (i == from || i - from > 9) return std::nullopt;
    long long fraction = 0;
    int digits = 0;
    if (i < n && cell[i] == '.') {
        ++i;
        while (i < n && digits < 4 && cell[i] >= '0' && cell[i] <= '9') {
            fraction = fraction * 10 + (cell[i++] - '0');
            ++digits;
        }
        if (digits == 0 || digits > 3) return std::nullopt;
    }
    if (i != n) return std::nullopt;
    while (digits < 3) {
        fraction *= 10;
        ++digits;
    }
    long long mm = whole * 1000 + fraction;
    return negative ? -mm : mm;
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
