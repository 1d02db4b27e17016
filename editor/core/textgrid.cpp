/*
 * Holds a table of text cells with a fixed column count, storing each row as one string of
 * length-prefixed cells rather than a string per cell. Reads decode a row from its start on
 * demand, so reaching a cell means walking over the cells before it. Writes either overwrite a
 * cell of equal length in place or split and re-encode the whole row. Row 0 always exists and is
 * never removed, moved or shifted down by an insert, and moveRow reports each completed move
 * through m_rowMoved when one is set.
 */
#include "core/textgrid.h"

#include <algorithm>
#include <cstring>

#include "core/files.h"

namespace ostrel {

namespace {

// Row encoding: for each cell in column order, its byte length as a LEB128
// number, then its bytes. Trailing empty cells may be left out.
char* putLength(char* out, size_t n) {
    // Seven bits go into each byte, low bits first, with the high bit set on every byte but the
    // last: 300 becomes 0xAC 0x02.
    while (n >= 0x80) {
        *out++ = char(0x80 | (n & 0x7F));
        n >>= 7;
    }
    *out++ = char(n);
    return out;
}

// Reads the length at pos and advances pos past it; a length cut off at the end of the string
// yields the bits read so far, and 0xAC 0x02 gives 44 + (2 << 7) = 300.
size_t getLength(std::string_view s, size_t& pos) {
    // Cells shorter than 128 bytes, nearly all of them, have a one-byte length.
    if (pos < s.size() && !((unsigned char)s[pos] & 0x80)) return (unsigned char)s[pos++];
    size_t n = 0;
    int shift = 0;
    while (pos < s.size()) {
        unsigned char c = (unsigned char)s[pos++];
        n |= size_t(c & 0x7F) << shift;
        if (!(c & 0x80)) break;
        shift += 7;
    }
    return n;
}

// Always returns cols views; cells missing from the encoding, such as dropped trailing empties,
// stay empty, and substr clamps a length that runs past the end.
std::vector<std::string_view> splitRow(std::string_view enc, int cols) {
    std::vector<std::string_view> cells(static_cast<size_t>(cols));
    size_t pos = 0;
    for (int c = 0; c < cols && pos < enc.size(); ++c) {
        size_t n = getLength(enc, pos);
        cells[size_t(c)] = enc.substr(pos, n);
        pos += n;
    }
    return cells;
}

// Copies a cell. Cells are a few bytes long, where a call to memcpy costs
// more than the copy: up to 16 bytes are moved as two overlapping words.
void copyCell(char* to, const char* from, size_t n) {
    // For n = 11 the two words cover bytes 0–7 and 3–10, so the overlapping bytes are written
    // twice with the same values.
    if (n >= 8 && n <= 16) {
        std::memcpy(to, from, 8);
        std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4 && n < 8) {
        std::memcpy(to, from, 4);
        std::memcpy(to + n - 4, from + n - 4, 4);
    } else if (n > 16) {
        std::memcpy(to, from, n);
    } else {
        for (size_t i = 0; i < n; ++i) to[i] = from[i];
    }
}

// Gives the number of bytes putLength uses for n: 1 below 128, and 2 for 300.
size_t lengthSize(size_t n) {
    size_t bytes = 1;
    while (n >= 0x80) {
        n >>= 7;
        ++bytes;
    }
    return bytes;
}

// Loads fill a million rows through here, so the row is sized once and
// written in place.
std::string encodeRow(std::span<const std::string_view> cells, int cols) {
    // Cells past cols are ignored, and a row whose cells are all empty encodes to an empty string.
    size_t count = std::min(cells.size(), size_t(cols));
    while (count > 0 && cells[count - 1].empty()) --count;
    size_t total = 0;
    for (size_t i = 0; i < count; ++i) total += lengthSize(cells[i].size()) + cells[i].size();
    std::string out(total, '\0');
    char* p = out.data();
    for (size_t i = 0; i < count; ++i) {
        p = putLength(p, cells[i].size());
        copyCell(p, cells[i].data(), cells[i].size());
        p += cells[i].size();
    }
    return out;
}

}  // namespace

// A count below 1 becomes 1, so row 0 exists.
TextGrid::TextGrid(int colCount, int rowCount) : m_cols(colCount) {
    setRowCount(rowCount);
}

void TextGrid::reserveRows(int n) {
    // Only grows the buffer; the advice is given for the whole new buffer after the reserve.
    if (size_t(n) <= m_rows.capacity()) return;
    m_rows.reserve(size_t(n));
    adviseHugePages(m_rows.data(), m_rows.capacity() * sizeof(m_rows[0]));
}

void TextGrid::setRowCount(int n) {
    if (n < 1) n = 1;
    m_rows.resize(size_t(n));
}

std::string_view TextGrid::cell(int c, int r) const {
    // Out of range, or past the row's last stored cell, gives an empty view; otherwise the view
    // points into the stored row and lasts only until that row changes.
    if (r < 0 || r >= rowCount() || c < 0 || c >= m_cols) return {};
    std::string_view enc = m_rows[size_t(r)];
    size_t pos = 0;
    for (int i = 0; pos < enc.size(); ++i) {
        size_t n = getLength(enc, pos);
        if (i == c) return enc.substr(pos, n);
        pos += n;
    }
    return {};
}

void TextGrid::setCell(int c, int r, std::string_view text) {
    if (r < 0 || r >= rowCount() || c < 0 || c >= m_cols) return;
    // A text as long as the old one is written over it in place: renumbering a
    // million rows then allocates nothing.
    std::string& enc = m_rows[size_t(r)];
    size_t pos = 0;
    for (int i = 0; pos < enc.size(); ++i) {
        size_t n = getLength(enc, pos);
        if (i == c) {
            // The second test keeps a truncated last cell from being written past the row's end.
            if (n == text.size() && n <= enc.size() - pos) {
                if (n > 0) std::memcpy(enc.data() + pos, text.data(), n);
                return;
            }
            break;
        }
        pos += n;
    }
    // A cell beyond those stored, or of another length, goes through a full re-encode; the views
    // into the old row are read before the new string replaces it.
    auto cells = splitRow(enc, m_cols);
    cells[size_t(c)] = text;
    m_rows[size_t(r)] = encodeRow(cells, m_cols);
}

void TextGrid::setRow(int r, std::span<const std::string_view> cells) {
    if (r < 0 || r >= rowCount()) return;
    m_rows[size_t(r)] = encodeRow(cells, m_cols);
}

std::vector<std::string> TextGrid::rowCells(int r) const {
    std::vector<std::string> out;
    // Out of range still gives m_cols empty strings, the same shape as a real row.
    if (r < 0 || r >= rowCount()) return std::vector<std::string>(size_t(m_cols));
    for (auto v : splitRow(m_rows[size_t(r)], m_cols)) out.emplace_back(v);
    return out;
}

void TextGrid::rowViews(int r, std::span<std::string_view> out) const {
    // Every slot is cleared first, so slots past the stored cells or beyond m_cols come back
    // empty.
    for (auto& v : out) v = {};
    if (r < 0 || r >= rowCount()) return;
    std::string_view enc = m_rows[size_t(r)];
    size_t pos = 0;
    size_t count = std::min(out.size(), size_t(m_cols));
    for (size_t c = 0; c < count && pos < enc.size(); ++c) {
        size_t n = getLength(enc, pos);
        out[c] = enc.substr(pos, n);
        pos += n;
    }
}

void TextGrid::clearRow(int r) {
    if (r >= 0 && r < rowCount()) m_rows[size_t(r)].clear();
}

void TextGrid::insertRow(int at) {
    // An insert at 0 or below lands at 1, and one at rowCount() appends.
    at = std::clamp(at, 1, rowCount());
    m_rows.insert(m_rows.begin() + at, std::string());
}

void TextGrid::removeRow(int at) {
    if (at < 1 || at >= rowCount()) return;
    m_rows.erase(m_rows.begin() + at);
}

void TextGrid::removeRows(int at, int count) {
    if (at < 1 || at >= rowCount() || count <= 0) return;
    // The count is cut at the end of the table.
    count = std::min(count, rowCount() - at);
    m_rows.erase(m_rows.begin() + at, m_rows.begin() + at + count);
}

void TextGrid::moveRow(int from, int to) {
    if (from < 1 || from >= rowCount() || to < 1 || to >= rowCount() || from == to) return;
    std::string moved = std::move(m_rows[size_t(from)]);
    // The rows between shift one place toward from: moving row 2 to 5 shifts rows 3–5 up to 2–4,
    // and the moved row then lands at 5.
    if (from < to)
        std::move(m_rows.begin() + from + 1, m_rows.begin() + to + 1, m_rows.begin() + from);
    else
        std::move_backward(m_rows.begin() + to, m_rows.begin() + from, m_rows.begin() + from + 1);
    m_rows[size_t(to)] = std::move(moved);
    if (m_rowMoved) m_rowMoved(from, to);
}

void TextGrid::jumpTo(int c, int r) {
    // There is no range check: the values are stored as given.
    topRow = r;
    col = c;
    row = r;
}

}  // namespace ostrel
