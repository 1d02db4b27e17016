// A table of text cells: the storage behind both grids of the editor.
//
// Row 0 is the header, column 0 the row number, data rows are 1 to
// rowCount() - 1. Cells are UTF-8. A row keeps its cells in one buffer
// (a length prefix before each cell), so a million rows cost one small
// allocation each and moving a row moves one pointer.
#pragma once

#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

class TextGrid {
public:
    TextGrid(int colCount, int rowCount);

    int colCount() const { return m_cols; }
    int rowCount() const { return int(m_rows.size()); }
    // New rows are empty; rows beyond n are dropped. n is at least 1.
    void setRowCount(int n);
    // Reserves room for n rows without changing the row count.
    void reserveRows(int n);

    // The text of a cell; the empty text outside the grid.
    std::string_view cell(int col, int row) const;
    // Writes a cell; ignored outside the grid.
    void setCell(int col, int row, std::string_view text);
    // Replaces a whole row: cells[i] goes to column i, missing columns are empty.
    void setRow(int row, std::span<const std::string_view> cells);
    void setRow(int row, std::initializer_list<std::string_view> cells) {
        setRow(row, std::span<const std::string_view>(cells.begin(), cells.size()));
    }
    std::vector<std::string> rowCells(int row) const;
    // The cells of a row as views into the grid, read in one pass: out[i] is
    // column i, columns past the row's last cell and outside the grid are
    // empty. The views stay valid until that row changes.
    void rowViews(int row, std::span<std::string_view> out) const;
    // Empties every cell of one row.
    void clearRow(int row);

    // Inserts an empty row before `at` (1 <= at <= rowCount()).
    void insertRow(int at);
    void removeRow(int at);
    // Removes `count` rows from `at` on in one pass; the header stays.
    void removeRows(int at, int count);
    // Moves a row to another position, as a user's drag does, and reports it.
    void moveRow(int from, int to);
    // Exchanges the rows, header included, with a grid of the same columns;
    // the cursor, the enabled flag and the row-move handler stay.
    void swapRows(TextGrid& other) noexcept { m_rows.swap(other.m_rows); }
    void setRowMovedHandler(std::function<void(int from, int to)> handler) {
        m_rowMoved = std::move(handler);
    }

    // Whether the grid holds loaded data.
    bool enabled = false;
    // Current cell and first data row in view.
    int col = 0;
    int row = 0;
    int topRow = 1;
    // Jumping to a cell: top row first, then the current cell.
    void jumpTo(int col, int row);

private:
    int m_cols;
    std::vector<std::string> m_rows;  // encoded rows
    std::function<void(int, int)> m_rowMoved;
};

}  // namespace ostrel
