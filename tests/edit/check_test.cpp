/*
 * Tests checkMeasurements. It reads the measurement grid and writes one protocol line for each
 * doubtful cell, then a closing line. Rows come either from a tab-separated fixture or from the
 * station and picket helpers, and fill loads them into the grid. The resulting protocol is
 * compared with an expected file or an inline list. The tests also require that the protocol gets
 * its caption, is shown, loses any earlier lines, and that the check leaves every cell as it found
 * it.
 */
#include "edit/check.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "edit/editor.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"

namespace ostrel {
namespace {

using Row = std::vector<std::string>;

// Puts rows of cells (column 0 first) into the measurement grid.
void fill(Editor& ed, const std::vector<Row>& rows) {
    // Row 0 holds the column headers, so the grid needs one row more than the data, and data row r
    // lands in grid row r + 1.
    ed.StringGrid.setRowCount(int(rows.size()) + 1);
    for (size_t r = 0; r < rows.size(); ++r) {
        // The views point into rows[r], which lives for the whole call to setRow.
        std::vector<std::string_view> cells(rows[r].begin(), rows[r].end());
        ed.StringGrid.setRow(int(r) + 1, cells);
    }
    ed.StringGrid.enabled = true;
}

// A grid fixture: one row per line, cells separated by tabs.
std::vector<Row> readRows(const std::string& path) {
    std::ifstream f(path);
    std::vector<Row> rows;
    for (std::string line; std::getline(f, line);) {
        Row row;
        std::stringstream s(line);
        // getline with a tab delimiter yields nothing after a final tab: "a\tb\t" gives only "a"
        // and "b", so the next line restores the empty last cell.
        for (std::string cell; std::getline(s, cell, '\t');) row.push_back(cell);
        if (!line.empty() && line.back() == '\t') row.emplace_back();
        // An empty line becomes a row with no cells.
        rows.push_back(row);
    }
    return rows;
}

// One string per line with the newline removed; a last line without a newline is still read.
std::vector<std::string> readLines(const std::string& path) {
    std::ifstream f(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(f, line);) lines.push_back(line);
    return lines;
}

// Column order: number, name, face, horizontal angle, vertical angle, distance, reflector height,
// instrument height, kind, code; a station fills only the name, the instrument height and the
// kind.
Row station(const std::string& n, const std::string& name, const std::string& ih) {
    return {n, name, "", "", "", "", "", ih, "станция", "-"};
}
// Left face with fixed angles 10 and 90, the given distance and reflector height, and "-" where a
// picket has no instrument height or code; kind may be overridden, e.g. with "ориентир".
Row picket(const std::string& n, const std::string& name, const std::string& dist,
           const std::string& rh, const std::string& kind = "пикет") {
    return {n, name, "лево", "10.00000", "90.00000", dist, rh, "-", kind, "-"};
}

TEST(Check, EveryRuleOnTheDoubtfulRowsFixture) {
    test::ScriptedUi ui;
    Editor ed(ui);
    fill(ed, readRows(test::fixture("check/doubtful_rows.tsv")));
    ed.protocol.begin("Протокол экспорта");
    // A stale line that must not survive: the protocol is expected to equal the fixture exactly,
    // so the check replaces the lines rather than appending.
    ed.protocol.lines = {"left over"};
    int findings = checkMeasurements(ed);
    auto expected = readLines(test::fixture("check/doubtful_rows.expected"));
    EXPECT_EQ(ed.protocol.lines, expected);
    // The last expected line is the closing total, so the number of findings returned is one less
    // than the number of lines.
    EXPECT_EQ(findings, int(expected.size()) - 1);
    EXPECT_EQ(ed.protocol.caption, "Проверка измерений");
    EXPECT_TRUE(ed.protocol.visible);
}

TEST(Check, SmallGridsGiveTheirLinesAndClosingLine) {
    struct Case {
        const char* what;
        std::vector<Row> rows;
        std::vector<std::string> lines;
    };
    // Each closing line is either "Ошибок не найдено !" when nothing is found or "Всего сообщений
    // : N" with N the findings; an unreadable "-" and a zero value each give one message for the
    // same cell.
    const Case cases[] = {
        {"complete observations",
         {station("1", "ST1", "1.520"), picket("2", "12", "123.456", "1.800"),
          picket("3", "13", "5.000", "1.001", "ориентир")},
         {"Ошибок не найдено !"}},
        {"three findings are counted",
         {station("1", "ST1", "0"), picket("2", "12", "0.0004", "1.000")},
         {"№ п/п 1 - высота инструмента", "№ п/п 2 - наклонное расстояние",
          "№ п/п 2 - высота вешки", "Всего сообщений : 3"}},
        {"one message for an unreadable and one for a zero value",
         {picket("1", "12", "-", "-"), picket("2", "13", "0.000", "0")},
         {"№ п/п 1 - наклонное расстояние", "№ п/п 1 - высота вешки",
          "№ п/п 2 - наклонное расстояние", "№ п/п 2 - высота вешки", "Всего сообщений : 4"}},
        {"names are compared exactly",
         {station("1", "?? ?", "1.5"), picket("2", "???", "5.000", "1.5", "ориентир"),
          station("3", "???", "1.5")},
         {"№ п/п 2 - название точки", "№ п/п 3 - название станции", "Всего сообщений : 2"}},
        {"numbers too large for any file are unreadable; nine whole digits pass",
         {station("1", "ST1", "1e400"), picket("2", "12", "1e400", "1e9"),
          {"3", "13", "лево", "-1e10", "2e400", "999999999.999", "-999999999", "-", "пикет", "-"}},
         {"№ п/п 1 - высота инструмента", "№ п/п 2 - наклонное расстояние", "№ п/п 2 - высота вешки",
          "№ п/п 3 - горизонтальный угол", "№ п/п 3 - вертикальный угол", "№ п/п 3 - высота вешки",
          "Всего сообщений : 6"}},
    };
    // A fresh UI and editor per case, so no protocol or grid state carries over between cases.
    for (const auto& c : cases) {
        test::ScriptedUi ui;
        Editor ed(ui);
        fill(ed, c.rows);
        checkMeasurements(ed);
        EXPECT_EQ(ed.protocol.lines, c.lines) << c.what;
        EXPECT_TRUE(ed.protocol.visible) << c.what;
    }
}

TEST(Check, ChangesNoCell) {
    test::ScriptedUi ui;
    Editor ed(ui);
    auto rows = readRows(test::fixture("check/doubtful_rows.tsv"));
    fill(ed, rows);
    checkMeasurements(ed);
    // cell takes the column first; data row r is compared with grid row r + 1, as fill placed it.
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            EXPECT_EQ(ed.StringGrid.cell(int(c), int(r) + 1), rows[r][c]);
}

}  // namespace
}  // namespace ostrel
