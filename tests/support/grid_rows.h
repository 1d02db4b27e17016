// Grids filled from and read into plain rows of texts, for format tests.
#pragma once

#include <string>
#include <vector>

#include "core/textgrid.h"

namespace ostrel::test {

using Row = std::vector<std::string>;

// Puts `rows` into the data rows (from column 1), numbers them in column 0 and
// enables the grid.
inline void fillGrid(TextGrid& g, const std::vector<Row>& rows) {
    g.setRowCount(int(rows.size()) + 1);
    for (size_t r = 0; r < rows.size(); ++r) {
        g.setCell(0, int(r) + 1, std::to_string(r + 1));
        for (size_t c = 0; c < rows[r].size(); ++c) g.setCell(int(c) + 1, int(r) + 1, rows[r][c]);
    }
    g.enabled = true;
}

// Every data row, all columns.
inline std::vector<Row> rowsOf(const TextGrid& g) {
    std::vector<Row> out;
    for (int r = 1; r < g.rowCount(); ++r) out.push_back(g.rowCells(r));
    return out;
}

}  // namespace ostrel::test
