#include "core/textgrid.h"

#include <algorithm>

namespace ostrel {

namespace {

// Row encoding: for each cell in column order, its byte length as a LEB128
// number, then its bytes. Trailing empty cells may be left out.
void putLength(std::string& out, size_t n) {
    while (n >= 0x80) {
        out.push_back(char(0x80 | (n & 0x7F)));
        n >>= 7;
    }
    out.push_back(char(n));
}

size_t getLength(std::string_view s, size_t& pos) {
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

std::string encodeRow(std::span<const std::string_view> cells, int cols) {
    size_t total = 0;
    size_t count = std::min(cells.size(), size_t(cols));
    while (count > 0 && cells[count - 1].empty()) --count;
    for (size_t i = 0; i < count; ++i) total += cells[i].size() + 1;
    std::string out;
    out.reserve(total + 4);
    for (size_t i = 0; i < count; ++i) {
        putLength(out, cells[i].size());
        out.append(cells[i]);
    }
    return out;
}

}  // namespace

TextGrid::TextGrid(int colCount, int rowCount) : m_cols(colCount) {
    setRowCount(rowCount);
}

void TextGrid::setRowCount(int n) {
    if (n < 1) n = 1;
    m_rows.resize(size_t(n));
}

std::string_view TextGrid::cell(int c, int r) const {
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
    auto cells = splitRow(m_rows[size_t(r)], m_cols);
    cells[size_t(c)] = text;
    m_rows[size_t(r)] = encodeRow(cells, m_cols);
}

void TextGrid::setRow(int r, std::span<const std::string_view> cells) {
    if (r < 0 || r >= rowCount()) return;
    m_rows[size_t(r)] = encodeRow(cells, m_cols);
}

std::vector<std::string> TextGrid::rowCells(int r) const {
    std::vector<std::string> out;
    if (r < 0 || r >= rowCount()) return std::vector<std::string>(size_t(m_cols));
    for (auto v : splitRow(m_rows[size_t(r)], m_cols)) out.emplace_back(v);
    return out;
}

void TextGrid::clearRow(int r) {
    if (r >= 0 && r < rowCount()) m_rows[size_t(r)].clear();
}

void TextGrid::insertRow(int at) {
    at = std::clamp(at, 1, rowCount());
    m_rows.insert(m_rows.begin() + at, std::string());
}

void TextGrid::removeRow(int at) {
    if (at < 1 || at >= rowCount()) return;
    m_rows.erase(m_rows.begin() + at);
}

void TextGrid::moveRow(int from, int to) {
    if (from < 1 || from >= rowCount() || to < 1 || to >= rowCount() || from == to) return;
    std::string moved = std::move(m_rows[size_t(from)]);
    if (from < to)
        std::move(m_rows.begin() + from + 1, m_rows.begin() + to + 1, m_rows.begin() + from);
    else
        std::move_backward(m_rows.begin() + to, m_rows.begin() + from, m_rows.begin() + from + 1);
    m_rows[size_t(to)] = std::move(moved);
    if (m_rowMoved) m_rowMoved(from, to);
}

void TextGrid::jumpTo(int c, int r) {
    topRow = r;
    col = c;
    row = r;
}

}  // namespace ostrel
