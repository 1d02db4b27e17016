/*
 * Computes the survey and puts its protocol lines into the protocol, then asks the user and, on
 * Yes, rebuilds the coordinate grid. The rebuilt grid holds the user's own non-empty rows,
 * followed by one row per newly computed name. Rows marked as computed in the XY status column
 * count as replaced and are dropped. Every other named row reserves its name case-insensitively,
 * so a computed point never duplicates it. The rows are built in a separate grid and swapped in;
 * then the counters, page and button states are brought in line.
 */
#include "edit/computed_points.h"

#include <string>
#include <unordered_set>
#include <vector>

#include "core/codec.h"
#include "core/numbers.h"
#include "edit/editor.h"
#include "survey/compute.h"

namespace ostrel {

namespace {

// Coordinate columns the command writes.
enum CoordColumn { CoordName = 1, CoordX, CoordY, CoordXStatus, CoordH, CoordHStatus, CoordCode };

// Only the XY status cell decides; the H status is not looked at.
bool writtenByComputation(const TextGrid& g, int row) { return g.cell(CoordXStatus, row) == kComputedStatus; }

// Whether a row holds anything beside its number.
bool holdsText(const TextGrid& g, int row) {
    // Column 0 is skipped, so a numbered but otherwise empty row counts as empty and is not kept.
    for (int c = 1; c < g.colCount(); ++c)
        if (!g.cell(c, row).empty()) return true;
    return false;
}

std::string questionText(size_t added, int replaced) {
    std::string text = "Записать в таблицу координат вычисленные точки: " + formatInt((long long)added) + " ?";
    if (replaced > 0)
        text += "\nРанее вычисленные точки (" + formatInt(replaced) + ") будут заменены.";
    text += "\nТочки с известными координатами не изменятся.";
    return text;
}

}  // namespace

int computePicketCoordinates(Editor& ed) {
    if (!ed.StringGrid.enabled) {
        ed.ui().messageBox("Ostrel", "В задании нет измерений.", MsgIcon::Information, MsgButtons::Ok);
        return 0;
    }
    SurveyResult survey = computeSurvey(ed);
    ed.protocol.begin(kSurveyCaption);
    ed.protocol.lines = std::move(survey.protocol);
    // The protocol is filled before the question, so it stays filled even when the user answers
    // No.
    ed.protocol.finish();

    TextGrid& g = ed.CoordGrid;
    // Names already standing for a point of their own: the known points.
    std::unordered_set<std::string> taken;
    int replaced = 0;
    if (g.enabled) {
        for (int r = 1; r < g.rowCount(); ++r) {
            // Computed rows reserve no name, so their points can be written again with new
            // coordinates.
            if (writtenByComputation(g, r)) ++replaced;
            else if (!g.cell(CoordName, r).empty()) taken.insert(lowerCase(g.cell(CoordName, r)));
        }
    }
    // One row per name, from its first computation.
    std::vector<const SurveyPoint*> points;
    for (const SurveyPoint& p : survey.points) {
        if (p.kind == PointKind::Known || p.name.empty()) continue;
        // The insert fails for a name already reserved or already added, so the first computation
        // of a name wins. For example, with "A" in the grid, survey points a, B, b give only B.
        if (taken.insert(lowerCase(p.name)).second) points.push_back(&p);
    }
    // Nothing to add and nothing to remove: the grid is left as it is.
    if (points.empty() && replaced == 0) {
        ed.ui().messageBox("Ostrel", "Нет точек, координаты которых можно вычислить.", MsgIcon::Information,
                           MsgButtons::Ok);
        return 0;
    }
    if (ed.ui().messageBox("Ostrel", questionText(points.size(), replaced), MsgIcon::Question,
                           MsgButtons::YesNo) != MsgAnswer::Yes)
        return 0;

    // The rows the user has, then the computed ones; built aside and swapped
    // in, so the grid is never half written.
    TextGrid next(g.colCount(), 1);
    {
        // setRow takes views, so the header is copied into strings that outlive the call.
        std::vector<std::string> header = g.rowCells(0);
        std::vector<std::string_view> views(header.begin(), header.end());
        next.setRow(0, views);
    }
    // Counted with the same test as the copy loop below, so the row count set here matches the
    // rows written.
    int kept = 0;
    if (g.enabled)
        for (int r = 1; r < g.rowCount(); ++r)
            if (!writtenByComputation(g, r) && holdsText(g, r)) ++kept;
    next.setRowCount(1 + kept + int(points.size()));
    int row = 1;
    if (g.enabled) {
        // One view per column; rowViews leaves columns past a row's last cell empty.
        std::vector<std::string_view> cells(size_t(g.colCount()));
        for (int r = 1; r < g.rowCount(); ++r) {
            if (writtenByComputation(g, r) || !holdsText(g, r)) continue;
            g.rowViews(r, cells);
            next.setRow(row++, cells);
        }
    }
    for (const SurveyPoint* p : points) {
        std::string x = formatFixed(p->x, 3), y = formatFixed(p->y, 3);
        std::string h = p->hasHeight ? formatFixed(p->h, 3) : std::string("-");
        std::string code = p->code.empty() ? std::string("-") : p->code;
        // Column 0 stays empty; renumberRows fills the numbers after the swap.
        next.setRow(row++, {"", p->name, x, y, kComputedStatus, h, kComputedStatus, code});
    }
    // Only the rows move: g keeps its own enabled flag, cursor and handler, so they are set again
    // below.
    g.swapRows(next);
    if (g.rowCount() > 1) {
        g.enabled = true;
        ed.renumberRows(g);
        ed.PageControlEnabled = true;
    } else {
        // Only computed rows were there, and none is left: the empty grid.
        g.setRowCount(2);
        g.enabled = false;
        ed.renumberRows(g);
        ed.CoordCounter = std::string(kCoordCounter) + "0";
        ed.PageControlEnabled = false;
        ed.ActivePage = 0;
    }
    // The grid may have shrunk; the selection is pulled back to its last row.
    if (ed.CoordSelRow >= g.rowCount()) ed.CoordSelRow = g.rowCount() - 1;
    ed.Modified = true;
    ed.Saved = false;
    ed.SetEnableButton();
    // Counts only added rows, not replaced ones.
    return int(points.size());
}

}  // namespace ostrel
