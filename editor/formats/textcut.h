// Cutting the lines of the text dialects (3ТА5 records, Trimble M5/R4, Topcon
// GTS) apart, on the raw single-byte line.
//
// The instruments write their lines by separators and units ("|", ",", "m",
// "DMS", "_") rather than by fixed columns, and damaged or truncated lines
// are common. One rule keeps every reader from running past the line or
// looping on its rest: a separator or unit that is missing means the field
// runs to the end of the line, and removing "up to and including" it removes
// the whole rest.
#pragma once

#include <string>
#include <string_view>

#include "core/textgrid.h"

namespace ostrel::textcut {

// Blanks and control characters, as the instruments pad with them.
inline bool isPad(char c) { return static_cast<unsigned char>(c) <= ' '; }

inline std::string_view trimStart(std::string_view s) {
    while (!s.empty() && isPad(s.front())) s.remove_prefix(1);
    return s;
}
inline std::string_view trimEnd(std::string_view s) {
    while (!s.empty() && isPad(s.back())) s.remove_suffix(1);
    return s;
}
inline std::string_view trim(std::string_view s) { return trimStart(trimEnd(s)); }

// The first n characters, or fewer at the end of the line.
inline std::string_view head(std::string_view s, size_t n) { return s.substr(0, n < s.size() ? n : s.size()); }

// Drops the first n characters, or all there are.
inline void drop(std::string_view& s, size_t n) { s.remove_prefix(n < s.size() ? n : s.size()); }

// The text before the first `token`, or the whole text when it is missing.
inline std::string_view upTo(std::string_view s, std::string_view token) {
    size_t p = s.find(token);
    return p == std::string_view::npos ? s : s.substr(0, p);
}

// Removes everything up to and including the first `token`; the whole text
// when it is missing.
inline void dropThrough(std::string_view& s, std::string_view token) {
    size_t p = s.find(token);
    s.remove_prefix(p == std::string_view::npos ? s.size() : p + token.size());
}

// Characters from..to (1-based, inclusive), clipped to the line.
inline std::string_view chars(std::string_view s, size_t from, size_t to) {
    if (from < 1 || to < from || from > s.size()) return {};
    return s.substr(from - 1, to - from + 1);
}

// Writes a cell of the measurement grid, growing it to hold the row.
inline void put(TextGrid& g, int col, int row, std::string_view text) {
    if (row >= g.rowCount()) g.setRowCount(row + 1);
    g.setCell(col, row, text);
}

}  // namespace ostrel::textcut
