// Coordinate lists: one known point per line, as name, X, Y, H and an optional
// code, separated by commas, semicolons, tabs or runs of blanks:
//
//   101;2000.12;3000.34;150.5;KR
//   102  2010.00  3010.00  151.0
//
// A line that holds a comma, semicolon or tab loses all its blanks (so "P 1"
// becomes "P1"); a line with none of them is separated by its runs of blanks.
// Everything after the fourth separator is the code, commas and all. Values
// are copied as text, unread; a line that does not fit still gives a row with
// empty or shifted fields.
#include "formats/csv.h"

#include <string>
#include <vector>

#include "core/codec.h"
#include "core/loadframe.h"
#include "core/numbers.h"

namespace ostrel {

namespace {

constexpr char kSeparator = ',';  // what every separator becomes

bool isSeparator(char c) { return c == ',' || c == ';' || c == '\t'; }

// The line with every separator turned into ",".
void normalise(std::string_view line, std::string& out) {
    out.clear();
    bool separated = false;
    for (char c : line)
        if (isSeparator(c)) {
            separated = true;
            break;
        }
    if (separated) {
        for (char c : line) {
            if (c == ' ') continue;
            out.push_back(isSeparator(c) ? kSeparator : c);
        }
        return;
    }
    for (size_t i = 0; i < line.size();) {
        if (line[i] != ' ') {
            out.push_back(line[i++]);
            continue;
        }
        out.push_back(kSeparator);
        while (i < line.size() && line[i] == ' ') ++i;
    }
}

std::string_view trimRightBlanks(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// The text before the next "," of `rest`, removed with its ","; empty and
// nothing removed when `rest` has no ",".
std::string_view take(std::string_view& rest) {
    size_t p = rest.find(kSeparator);
    if (p == std::string_view::npos) return {};
    std::string_view f = rest.substr(0, p);
    rest.remove_prefix(p + 1);
    return f;
}

}  // namespace

void LoadCSV(LoadFrame& frame) {
    TextGrid& g = frame.coordinates();
    int row = 1;
    std::string line, number, name, x, y, h, code;
    for (std::string_view raw : frame.lines()) {
        normalise(raw, line);
        std::string_view rest = line;
        name = field(take(rest));
        x = field(take(rest));
        y = field(take(rest));
        size_t p = rest.find(kSeparator);
        if (p != std::string_view::npos) {
            h = field(rest.substr(0, p));
            code = field(trimRightBlanks(rest.substr(p + 1)));
        } else {
            h = field(trimRightBlanks(rest));
            code.clear();
        }
        if (h.empty()) h = "-";
        if (code.empty()) code = "-";
        number.clear();
        appendInt(number, row);
        if (row >= g.rowCount()) g.setRowCount(row + 1);
        g.setRow(row, {number, name, x, y, kWorking, h, kWorking, code});
        ++row;
    }
    // The frame adds the rows to the job's coordinate grid, numbered where
    // they land, and brings up the coordinate page.
    frame.setCoordinateRows(row);
}

}  // namespace ostrel
