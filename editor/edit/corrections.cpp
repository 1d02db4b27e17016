/*
 * Each batch correction asks through ask, checks the answer and rewrites one column of the
 * measurement grid. It works either over the run to the next station (toNextStation) or over every
 * row from SelRow to the end. It then marks the job modified. A rejected answer goes through
 * reject as an error box and leaves the grid and the flags as they were.
 */
#include "edit/corrections.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "core/cells.h"
#include "core/numbers.h"
#include "edit/editor.h"

namespace ostrel {

namespace {

// The answer of the input box; nothing when it was cancelled or left empty.
std::optional<std::string> ask(Editor& ed, std::string_view caption, std::string_view prompt) {
    std::optional<std::string> answer = ed.ui().inputBox(std::string(caption), std::string(prompt), "");
    // An empty answer counts as cancel, so no command runs with empty text.
    if (!answer || answer->empty()) return std::nullopt;
    return answer;
}

void reject(Editor& ed, const std::string& text) {
    ed.ui().messageBox(std::string(kCorrectionErrorTitle), text, MsgIcon::Error, MsgButtons::Ok);
}

void markModified(Editor& ed) {
    ed.Modified = true;
    ed.Saved = false;
}

// Calls f(row) for the rows of the current set-up from SelRow down: up to the
// next station row. Nothing when SelRow is the header or a station row.
template <typename F>
void toNextStation(Editor& ed, F f) {
    TextGrid& g = ed.StringGrid;
    if (ed.SelRow < 1) return;
    // The loop ends at the first station row, so a station at SelRow visits nothing. f returning
    // false stops the run early.
    for (int r = ed.SelRow; r < g.rowCount() && g.cell(ColStatus, r) != kStation; ++r) {
        if (!f(r)) return;
    }
}

}  // namespace

// In the reduced view, column V holds the horizontal distance, so the correction goes there.
int distanceColumn(const Editor& ed) { return ed.ReducedView ? ColV : ColDist; }

void renumberPickets(Editor& ed) {
    auto answer = ask(ed, kRenumberCaption, kRenumberPrompt);
    if (!answer) return;
    std::optional<long long> n = parseInt(*answer);
    if (!n) {
        reject(ed, "Введите целое число заново, вы ввели [ " + *answer + " ]");
        return;
    }
    TextGrid& g = ed.StringGrid;
    // Starts at row 1 when SelRow is the header.
    for (int r = std::max(ed.SelRow, 1); r < g.rowCount(); ++r) {
        if (g.cell(ColStatus, r) == kStation) continue;
        std::string_view name = g.cell(ColPoint, r);
        // Names with leading zeros are kept: renumbering would lose the zeros
        // the instrument or the person gave them.
        if (name.empty() || name.front() == '0') continue;
        std::optional<long long> number = parseInt(name);
        long long sum;
        // A name that is not an integer, or a sum beyond long long, stays as it is. For example,
        // 105 with N = -5 becomes 100, and 3 becomes -2.
        if (!number || __builtin_add_overflow(*number, *n, &sum)) continue;
        g.setCell(ColPoint, r, formatInt(sum));
    }
    // Marked modified even when no row changed.
    markModified(ed);
}

void fillCodes(Editor& ed) {
    auto answer = ask(ed, kCodesCaption, kCodesPrompt);
    if (!answer) return;
    // f always returns true, so every row up to the next station gets the code.
    toNextStation(ed, [&](int r) {
        ed.StringGrid.setCell(ColCode, r, *answer);
        return true;
    });
    markModified(ed);
}

void turnDirections(Editor& ed) {
    auto answer = ask(ed, kAnglesCaption, kAnglesPrompt);
    if (!answer) return;
    std::optional<long double> a = parseNumber(*answer);
    // The range is checked on the typed D.MMSS value, before conversion.
    if (!a || *a >= 360 || *a <= -360) {
        reject(ed, "Введите угол заново, вы ввели [" + *answer + "] !" + "\r\n" +
                       "Угол должен быть меньше 360° и больше -360°.");
        return;
    }
    // Converted once; each direction is also converted to degrees, summed, and written back in
    // D.MMSS by directionToDmsCell.
    const long double turn = DmsToDeg(*a);
    TextGrid& g = ed.StringGrid;
    toNextStation(ed, [&](int r) {
        std::optional<long double> hz = parseNumber(g.cell(ColHz, r));
        if (!hz) {
            reject(ed, "Строка " + formatInt(r) + ": «" + std::string(g.cell(ColHz, r)) +
                           "» не является числом");
            // Stops the run here. Rows above keep their turned directions, this row and those
            // below are unchanged, and the job is still marked modified.
            return false;
        }
        g.setCell(ColHz, r, directionToDmsCell(DmsToDeg(*hz) + turn));
        return true;
    });
    markModified(ed);
}

void fillReflectorHeights(Editor& ed) {
    auto answer = ask(ed, kReflectorCaption, kReflectorPrompt);
    if (!answer) return;
    std::optional<long double> h = parseNumber(*answer);
    if (!h) {
        reject(ed, "Введите высоту заново, вы ввели [ " + *answer + " ]");
        return;
    }
    // Formatted once, so every row gets the same text; for example, 1.5 becomes 1.500.
    const std::string text = formatFixed(*h, 3);
    toNextStation(ed, [&](int r) {
        ed.StringGrid.setCell(ColReflector, r, text);
        return true;
    });
    markModified(ed);
}

void correctDistances(Editor& ed) {
    auto answer = ask(ed, kDistancesCaption, kDistancesPrompt);
    if (!answer) return;
    std::optional<long double> typed = parseNumber(*answer);
    if (!typed) {
        reject(ed, "Введите разницу в метрах, вы ввели [ " + *answer + " ]");
        return;
    }
    // The difference counts in whole millimetres: -0.0254 is used as -0.025.
    const long double diff = *parseNumber(formatFixed(*typed, 3));
    const int col = distanceColumn(ed);
    TextGrid& g = ed.StringGrid;
    // Unlike the station runs, this crosses station rows too. Any row with a number in the column
    // changes: 125.432 with -0.025 becomes 125.407.
    for (int r = std::max(ed.SelRow, 1); r < g.rowCount(); ++r) {
        std::optional<long double> d = parseNumber(g.cell(col, r));
        if (!d) continue;
        g.setCell(col, r, formatFixed(*d + diff, 3));
    }
    markModified(ed);
}

}  // namespace ostrel
