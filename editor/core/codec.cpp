/*
 * Converts text between UTF-8 and the single-byte Windows-1251 and DOS pages, and lowercases
 * UTF-8. Bytes 128-255 decode through kHigh. Encoding looks each code point up in a reverse table
 * built once from kHigh, and writes '?' for any character the page lacks. The DOS forms are the
 * Windows-1251 bytes with fixed ranges shifted. lowerCase folds capitals on decoded code points.
 */
#include "core/codec.h"

#include <array>
#include <cstdint>

namespace ostrel {

namespace {

// Unicode of the Windows-1251 bytes 128-255.
constexpr char16_t kHigh[128] = {
    0x0402, 0x0403, 0x201a, 0x0453, 0x201e, 0x2026, 0x2020, 0x2021, 0x20ac, 0x2030, 0x0409, 0x2039,
    0x040a, 0x040c, 0x040b, 0x040f, 0x0452, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014,
    0xf898, 0x2122, 0x0459, 0x203a, 0x045a, 0x045c, 0x045b, 0x045f, 0x00a0, 0x040e, 0x045e, 0x0408,
    0x00a4, 0x0490, 0x00a6, 0x00a7, 0x0401, 0x00a9, 0x0404, 0x00ab, 0x00ac, 0x00ad, 0x00ae, 0x0407,
    0x00b0, 0x00b1, 0x0406, 0x0456, 0x0491, 0x00b5, 0x00b6, 0x00b7, 0x0451, 0x2116, 0x0454, 0x00bb,
    0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041a, 0x041b, 0x041c, 0x041d, 0x041e, 0x041f, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042a, 0x042b, 0x042c, 0x042d, 0x042e, 0x042f,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043a, 0x043b,
    0x043c, 0x043d, 0x043e, 0x043f, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044a, 0x044b, 0x044c, 0x044d, 0x044e, 0x044f};
static_assert(kHigh[kCp1251Undefined - 128] == 0xf898, "the undefined byte keeps a private character");

// Writes one, two or three bytes depending on the range of cp; U+0410 (below 0x800) gives 0xD0
// 0x90.
void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

// Reads one UTF-8 character at s[i]; returns its code point and advances i.
// A broken sequence yields 0xFFFD and consumes one byte.
uint32_t nextUtf8(std::string_view s, size_t& i) {
    unsigned char c = (unsigned char)s[i];
    if (c < 0x80) {
        ++i;
        return c;
    }
    // The length comes from the lead byte's high bits. A stray continuation byte or a byte of 0xF8
    // and up gives 0, as does a sequence cut off by the end of s.
    int len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (len == 0 || i + size_t(len) > s.size()) {
        ++i;
        return 0xFFFD;
    }
    // The mask keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
    // four.
    uint32_t cp = c & (0x7F >> len);
    for (int k = 1; k < len; ++k) {
        unsigned char cc = (unsigned char)s[i + size_t(k)];
        if ((cc & 0xC0) != 0x80) {
            // Only the lead byte is consumed, so the offending byte is read again as the start of
            // the next character.
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += size_t(len);
    return cp;
}

struct ReverseTable {
    // Code points up to U+FFFF to Windows-1251 bytes; 0 means "not in the page".
    std::array<unsigned char, 0x10000> byte{};
    ReverseTable() {
        for (int b = 0; b < 128; ++b) byte[size_t(b)] = (unsigned char)b;
        // Entries not filled here stay 0, so code point 0 cannot be told from an unmapped one;
        // appendToCp1251 handles NUL apart for that reason.
        for (int b = 0; b < 128; ++b) byte[kHigh[b]] = (unsigned char)(128 + b);
    }
};
const ReverseTable& reverse() {
    // Built on first use only; initialising a function-local static is thread-safe in C++11 and
    // later.
    static const ReverseTable table;
    return table;
}

}  // namespace

void appendFromCp1251(std::string& out, std::string_view bytes) {
    for (char ch : bytes) {
        unsigned char c = (unsigned char)ch;
        if (c < 0x80) out.push_back(ch);
        else appendUtf8(out, kHigh[c - 128]);
    }
}

std::string fromCp1251(std::string_view bytes) {
    std::string out;
    // The size of the input is a lower bound, since each high byte grows to two or three UTF-8
    // bytes.
    out.reserve(bytes.size());
    appendFromCp1251(out, bytes);
    return out;
}

std::string toCp1251(std::string_view utf8) {
    std::string out;
    appendToCp1251(out, utf8);
    return out;
}

void appendToCp1251(std::string& out, std::string_view utf8) {
    // Most cells are plain ASCII, which the code page keeps byte for byte.
    size_t ascii = 0;
    while (ascii < utf8.size() && static_cast<unsigned char>(utf8[ascii]) < 0x80) ++ascii;
    out.append(utf8.data(), ascii);
    if (ascii == utf8.size()) return;
    out.reserve(out.size() + utf8.size() - ascii);
    const auto& table = reverse();
    for (size_t i = ascii; i < utf8.size();) {
        uint32_t cp = nextUtf8(utf8, i);
        // NUL's table entry is 0, which would turn it into '?'; it is kept as a byte here instead.
        if (cp == 0) {
            out.push_back('\0');
            continue;
        }
        // Code points above U+FFFF lie outside the table and fall through to '?'.
        unsigned char b = cp < 0x10000 ? table.byte[cp] : 0;
        out.push_back(b ? char(b) : '?');
    }
}

// Counts decoded characters. appendToCp1251 writes exactly one byte per character, so this equals
// the length of its output.
size_t cp1251Length(std::string_view utf8) {
    size_t n = 0;
    for (size_t i = 0; i < utf8.size();) {
        nextUtf8(utf8, i);
        ++n;
    }
    return n;
}

// `from` lets appendToCp866 shift only the bytes it just appended, leaving earlier contents of the
// string as they were.
void winToDosInPlace(std::string& text, size_t from) {
    for (size_t i = from; i < text.size(); ++i) {
        unsigned char c = (unsigned char)text[i];
        // 192 becomes 128 and 240 becomes 224; bytes below 192 stay unchanged.
        if (c >= 192 && c <= 239) text[i] = char(c - 64);
        else if (c >= 240) text[i] = char(c - 16);
    }
}

void appendToCp866(std::string& out, std::string_view utf8) {
    size_t from = out.size();
    appendToCp1251(out, utf8);
    winToDosInPlace(out, from);
}

std::string WinToDos(std::string_view s) {
    std::string out(s);
    winToDosInPlace(out, 0);
    return out;
}

std::string DosToWin(std::string_view s) {
    std::string out(s);
    for (char& ch : out) {
        unsigned char c = (unsigned char)ch;
        // Undoes winToDosInPlace: 128-175 go back to 192-239 and 224-239 to 240-255; 176-223 stay
        // unchanged.
        if (c >= 128 && c <= 175) ch = char(c + 64);
        else if (c >= 224 && c <= 239) ch = char(c + 16);
    }
    return out;
}

std::string lowerCase(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        size_t start = i;
        uint32_t cp = nextUtf8(utf8, i);
        // Latin and U+0410-U+042F capitals move up by 32, U+0400-U+040F by 80 to U+0450-U+045F,
        // and U+0490 to U+0491.
        if (cp >= 'A' && cp <= 'Z') cp += 32;
        else if (cp >= 0x410 && cp <= 0x42F) cp += 32;
        else if (cp >= 0x400 && cp <= 0x40F) cp += 80;
        else if (cp == 0x490) cp = 0x491;
        // A replacement produced by a broken byte consumed exactly one byte. A genuine U+FFFD in
        // the input consumes three bytes, so it is written out again as it was.
        if (cp == 0xFFFD && i == start + 1) {
            out.push_back(utf8[start]);  // keep a broken byte as it was
            continue;
        }
        appendUtf8(out, cp);
    }
    return out;
}

}  // namespace ostrel
