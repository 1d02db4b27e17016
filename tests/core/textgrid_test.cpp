/*
 * Checks TextGrid: cells hold any bytes; reads outside the grid give empty text, and writes
 * outside it are ignored. Row 0 is a header that moves and removals leave in place, and the row
 * count never drops below one. The moved-row handler hears only moves that took place, and
 * rowViews gives, in one pass, what cell gives column by column.
 */
#include "core/textgrid.h"

#include <array>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(TextGrid, CellsKeepAnyTextAndOutOfRangeIsEmpty) {
    TextGrid g(10, 3);
    std::string big(300, 'x');
    // An embedded NUL shows a cell keeps its full length and is not cut at the zero.
    std::string withNul("a\0b", 3);
    g.setCell(9, 2, big);
    g.setCell(1, 2, "пикет");
    g.setCell(5, 2, withNul);
    EXPECT_EQ(g.cell(9, 2), big);
    EXPECT_EQ(g.cell(1, 2), "пикет");
    EXPECT_EQ(g.cell(5, 2), withNul);
    EXPECT_EQ(g.cell(0, 2), "");
    g.setCell(9, 2, "");
    EXPECT_EQ(g.cell(9, 2), "");
    EXPECT_EQ(g.cell(5, 2), withNul);
    EXPECT_EQ(g.cell(10, 2), "");
    EXPECT_EQ(g.cell(0, 3), "");
    EXPECT_EQ(g.cell(-1, 0), "");
    // A write to a row past the end is dropped and does not grow the grid.
    g.setCell(3, 99, "ignored");
    EXPECT_EQ(g.rowCount(), 3);
}

TEST(TextGrid, RowsMoveInsertAndRemove) {
    TextGrid g(2, 6);
    for (int r = 1; r < 6; ++r) g.setRow(r, {std::to_string(r), "p" + std::to_string(r)});
    std::vector<std::pair<int, int>> moves;
    // The handler is told each move that happens; the refused header move never reaches it.
    g.setRowMovedHandler([&](int from, int to) { moves.emplace_back(from, to); });

    auto column1 = [&] {
        std::string s;
        for (int r = 1; r < g.rowCount(); ++r) s += std::string(g.cell(1, r)) + ' ';
        return s;
    };
    // moveRow takes the row out and puts it back at the target: p1 from 1 to 4 gives p2 p3 p4 p1
    // p5.
    g.moveRow(1, 4);
    EXPECT_EQ(column1(), "p2 p3 p4 p1 p5 ");
    g.moveRow(5, 2);
    EXPECT_EQ(column1(), "p2 p5 p3 p4 p1 ");
    g.moveRow(0, 3);  // the header never moves
    EXPECT_EQ((moves), (std::vector<std::pair<int, int>>{{1, 4}, {5, 2}}));

    g.insertRow(2);
    EXPECT_EQ(column1(), "p2  p5 p3 p4 p1 ");
    g.removeRow(1);
    g.removeRow(0);  // the header stays
    EXPECT_EQ(column1(), " p5 p3 p4 p1 ");
    g.setRowCount(2);
    EXPECT_EQ(column1(), " ");
    g.setRowCount(0);
    EXPECT_EQ(g.rowCount(), 1);
}

TEST(TextGrid, RangesOfRowsGoInOnePassAndSameLengthTextsOverwrite) {
    TextGrid g(3, 8);
    for (int r = 1; r < 8; ++r) g.setRow(r, {std::to_string(r), "p" + std::to_string(r), "x"});
    // Removes three rows from row 2 on (p2, p3, p4), so p5 moves up to row 2 and eight rows become
    // five.
    g.removeRows(2, 3);
    EXPECT_EQ(g.rowCount(), 5);
    EXPECT_EQ(g.cell(1, 1), "p1");
    EXPECT_EQ(g.cell(1, 2), "p5");
    g.removeRows(3, 99);  // clipped at the end
    EXPECT_EQ(g.rowCount(), 3);
    // A range that starts at the header is refused whole, so no row goes and the count stays 3.
    g.removeRows(0, 2);  // the header stays
    EXPECT_EQ(g.rowCount(), 3);
    // Same length in place, other lengths re-encoded; neighbours keep their texts.
    g.setCell(0, 2, "9");
    g.setCell(1, 2, "q5");
    g.setCell(2, 2, "");
    g.setCell(1, 1, "longer name");
    EXPECT_EQ(g.rowCells(2), (std::vector<std::string>{"9", "q5", ""}));
    EXPECT_EQ(g.rowCells(1), (std::vector<std::string>{"1", "longer name", "x"}));
}

TEST(TextGrid, JumpSetsTopRowThenCurrentCell) {
    TextGrid g(10, 100);
    // jumpTo takes the column first, then the row; the row becomes both the top row and the
    // current row.
    g.jumpTo(5, 42);
    EXPECT_EQ(g.topRow, 42);
    EXPECT_EQ(g.row, 42);
    EXPECT_EQ(g.col, 5);
}

// A row read in one pass gives what cell() gives for every column: long
// texts (two-byte lengths), empty cells between and after, rows outside.
TEST(TextGrid, RowViewsMatchTheCells) {
    TextGrid g(4, 3);
    std::string longText(300, 'x');
    g.setRow(1, {"1", "", longText, "ПК1"});
    g.setRow(2, {"2", "a"});
    // Rows -1 and 3 are outside the grid, so every view must be replaced by an empty text.
    for (int r = -1; r <= 3; ++r) {
        SCOPED_TRACE(r);
        std::array<std::string_view, 4> views;
        views.fill("stale");
        g.rowViews(r, views);
        for (int c = 0; c < 4; ++c) EXPECT_EQ(views[size_t(c)], g.cell(c, r)) << c;
    }
    // A narrower array reads only that many leading columns.
    std::array<std::string_view, 2> firstTwo;
    g.rowViews(1, firstTwo);
    EXPECT_EQ(firstTwo[0], "1");
    EXPECT_EQ(firstTwo[1], "");
}

}  // namespace
}  // namespace ostrel
