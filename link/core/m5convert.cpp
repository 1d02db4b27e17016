#include "core/m5convert.h"

namespace tachlink {

namespace {

// The identification field that the layouts cut by position: a blank and the
// first 15 characters of the 27.
constexpr std::size_t kFirstFieldWidth = 16;
// The line type without its fourth character, "PI1".
constexpr std::size_t kLineTypeWidth = 3;
// The value block's type letter and the blank after it.
constexpr std::size_t kBlockTypeWidth = 2;

// Removes everything up to and including the first `c`; nothing when there
// is none.
void dropThrough(std::string& s, char c) {
    const std::size_t at = s.find(c);
    if (at != std::string::npos) s.erase(0, at + 1);
}

void dropFirst(std::string& s, std::size_t n) { s.erase(0, std::min(n, s.size())); }

std::string trimStart(std::string_view s) {
    const std::size_t first = s.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string() : std::string(s.substr(first));
}

std::string trimBoth(std::string_view s) {
    std::string t = trimStart(s);
    t.erase(t.find_last_not_of(' ') + 1);
    return t;
}

// The text before the next `c`; "" when there is none.
std::string_view before(std::string_view s, char c) {
    const std::size_t at = s.find(c);
    return at == std::string_view::npos ? std::string_view() : s.substr(0, at);
}

// A value block's number: the text before the unit's "m" less the blank
// that separates them, without the blanks that right-align it.
std::string value(std::string_view s) {
    const std::size_t m = s.find('m');
    if (m == std::string_view::npos || m == 0) return {};
    return trimStart(s.substr(0, m - 1));
}

}  // namespace

std::string convertM5Line(std::string_view line, bool dat) {
    std::string s(line);
    dropThrough(s, '|');  // "For M5|"
    dropThrough(s, '|');  // the address block
    dropFirst(s, kLineTypeWidth);

    std::string name, code;
    const std::string first = trimBoth(std::string_view(s).substr(0, kFirstFieldWidth));
    dropFirst(s, kFirstFieldWidth);
    const std::string second = trimStart(before(s, '|'));
    if (dat) {
        code = first;
        name = second;
    } else {
        name = first;
        code = second;  // the blanks after a code stay
    }
    dropThrough(s, '|');

    if (s.empty() || s.front() != 'X') return {};
    dropFirst(s, kBlockTypeWidth);
    const std::string x = value(s);
    dropThrough(s, '|');
    dropFirst(s, 1);  // "Y"
    const std::string y = value(s);
    dropThrough(s, '|');
    dropFirst(s, 1);  // "Z"
    const std::string z = value(s);
    return name + "," + x + "," + y + "," + z + "," + code;
}

std::string convertM5(std::string_view text, bool dat) {
    std::string out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        const std::string point = convertM5Line(text.substr(start, end - start), dat);
        if (!point.empty()) {
            out += point;
            out += "\r\n";
        }
        start = end + 1;
        if (end < text.size() && text[end] == '\r' && start < text.size() && text[start] == '\n')
            ++start;
    }
    return out;
}

std::string lowerCaseName(std::string_view text) {
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(out[i]);
        if (c >= 'A' && c <= 'Z') {
            out[i] = static_cast<char>(c + ('a' - 'A'));
        } else if (c == 0xD0 && i + 1 < out.size()) {
            // А..П (D0 90..9F) -> а..п (D0 B0..BF); Р..Я (D0 A0..AF) -> р..я
            // (D1 80..8F); Ё (D0 81) -> ё (D1 91).
            unsigned char d = static_cast<unsigned char>(out[i + 1]);
            if (d >= 0x90 && d <= 0x9F) {
                out[i + 1] = static_cast<char>(d + 0x20);
            } else if (d >= 0xA0 && d <= 0xAF) {
                out[i] = static_cast<char>(0xD1);
                out[i + 1] = static_cast<char>(d - 0x20);
            } else if (d == 0x81) {
                out[i] = static_cast<char>(0xD1);
                out[i + 1] = static_cast<char>(0x91);
            }
            ++i;
        }
    }
    return out;
}

std::string m5OutputName(const std::string& source,
                         const std::function<bool(const std::string&)>& exists) {
    const std::size_t slash = source.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : source.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? source : source.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    // Only the new file's own name is lowered: the folder must stay as it is
    // spelt, or the file would land in another folder, or in none.
    const std::string stem = folder + lowerCaseName(name) + "_";
    for (unsigned long n = 0;; ++n) {
        std::string candidate = stem + std::to_string(n) + ".txt";
        if (!exists || !exists(candidate)) return candidate;
    }
}

}  // namespace tachlink
