/*
 * Turns grid events into editor state. Selecting a cell sets SelRow/SelCol, the station-list
 * selection and the command flags. An edit writes the grid and sets Modified, clearing Saved.
 * Enter or a left click on the face or row-kind column switches that cell through ChangeLP or
 * switchKind. Those handlers act on SelRow/SelCol, so selectMeasurementCell must already have run
 * for the cell. switchPage swaps toolEnabled with the per-page copies in CommandStates.
 */
#include "edit/interaction.h"

#include <algorithm>
#include <string>

#include "edit/check.h"
#include "edit/editor.h"
#include "edit/shell.h"

namespace ostrel {

namespace {

// Row 0 is the header, so it never counts as a station row, whatever its status cell holds.
bool isStationRow(const Editor& ed, int row) {
    return row > 0 && ed.StringGrid.cell(ColStatus, row) == kStation;
}

// Cycles the row kind of the current row; a visible check describes the grid
// as it is now.
void switchKind(Editor& ed) {
    ed.ChangeStatus();
    if (ed.protocol.visible) checkMeasurements(ed);
}

// Whether SelRow/SelCol name a data cell of the measurement grid.
bool selectionInGrid(const Editor& ed) {
    // Strict bounds against the current counts, so a selection beyond the grid's present size is
    // rejected and nothing is switched.
    return ed.SelRow > 0 && ed.SelRow < ed.StringGrid.rowCount() && ed.SelCol > 0 &&
           ed.SelCol < ed.StringGrid.colCount();
}

}  // namespace

bool measurementColumnTypable(int col) { return col != ColFace && col != ColStatus; }

bool coordColumnTypable(int col) { return col != 4 && col != 6; }

CorrectionStates correctionsForColumn(int col, bool reducedView) {
    CorrectionStates s;
    s.renumber = col == ColPoint;
    s.angles = col == ColHz;
    // The command corrects one column only, the slope distance or, in the
    // reduced view, the horizontal distance; it is offered on that column.
    s.distances = col == (reducedView ? ColV : ColDist);
    s.reflector = col == ColReflector;
    s.codes = col == ColCode;
    return s;
}

void selectMeasurementCell(Editor& ed, int col, int row, bool editorOpen) {
    TextGrid& g = ed.StringGrid;
    // The number column and the header row are fixed: never current.
    if (col < 1 || row < 1 || col >= g.colCount() || row >= g.rowCount()) return;
    // The rename typed into the previous station cell is committed before SelRow/SelCol are
    // overwritten at the end. Moving that assignment up would commit against the new cell instead.
    if (editorOpen && ed.SelCol == ColPoint && isStationRow(ed, ed.SelRow) &&
        ed.SelRow < g.rowCount())
        ed.ChangeStation(ed.SelRow);

    if (col == ColPoint && isStationRow(ed, row)) {
        // StationIndex entries read "number=name": row 7 named A1 is looked up as "7=A1". No match
        // gives -1, so no list entry is selected.
        std::string entry(g.cell(ColNumber, row));
        entry += '=';
        entry += g.cell(ColPoint, row);
        auto it = std::find(ed.StationIndex.begin(), ed.StationIndex.end(), entry);
        ed.StationListSelected =
            it == ed.StationIndex.end() ? -1 : int(it - ed.StationIndex.begin());
    }

    CommandStates& c = ed.commands;
    c.measurementTyping = measurementColumnTypable(col);

    CorrectionStates s = correctionsForColumn(col, ed.ReducedView);
    // One flag drives the tool button, the menu item and the popup item together; codes have only
    // a button and a popup item.
    c.toolEnabled[TbRenumber] = c.menuRenumber = c.popupRenumber = s.renumber;
    c.toolEnabled[TbTurnAngles] = c.menuTurnAngles = c.popupTurnAngles = s.angles;
    c.toolEnabled[TbDistances] = c.menuDistances = c.popupDistances = s.distances;
    c.toolEnabled[TbReflector] = c.menuReflector = c.popupReflector = s.reflector;
    c.toolEnabled[TbCodes] = c.popupCodes = s.codes;

    enableRowCommands(ed);

    // The grid's own cursor is kept equal to SelRow/SelCol so the window renders the same cell the
    // commands act on.
    ed.SelRow = row;
    ed.SelCol = col;
    g.col = col;
    g.row = row;
}

void selectCoordinateCell(Editor& ed, int col, int row) {
    const TextGrid& g = ed.CoordGrid;
    if (col < 1 || row < 1 || col >= g.colCount() || row >= g.rowCount()) return;
    ed.commands.coordTyping = coordColumnTypable(col);
    enableRowCommands(ed);
    ed.CoordSelRow = row;
    ed.CoordSelCol = col;
    ed.CoordGrid.col = col;
    ed.CoordGrid.row = row;
}

void measurementCellEdited(Editor& ed, int col, int row, std::string_view text, bool editorOpen) {
    TextGrid& g = ed.StringGrid;
    if (row < 1 || row >= g.rowCount() || col < 1 || col >= g.colCount()) return;
    // Identical text leaves Modified and Saved alone, so closing the in-place editor without a
    // change does not prompt on close.
    if (g.cell(col, row) != text) {
        g.setCell(col, row, text);
        ed.Modified = true;
        ed.Saved = false;
    }
    // While the editor is still open the rename waits for selectMeasurementCell, which commits it
    // when the cell is left.
    if (col == ColPoint && !editorOpen && isStationRow(ed, row)) ed.ChangeStation(row);
}

void coordinateCellEdited(Editor& ed, int col, int row, std::string_view text) {
    TextGrid& g = ed.CoordGrid;
    if (row < 1 || row >= g.rowCount() || col < 1 || col >= g.colCount()) return;
    if (g.cell(col, row) == text) return;
    g.setCell(col, row, text);
    ed.Modified = true;
    ed.Saved = false;
}

bool measurementGridKey(Editor& ed, char key) {
    // Only Enter is handled; false tells the caller the key was not consumed.
    if (key != '\r' || !selectionInGrid(ed)) return false;
    if (ed.SelCol == ColStatus) {
        switchKind(ed);
        return true;
    }
    if (ed.SelCol == ColFace) {
        ed.ChangeLP();
        return true;
    }
    return false;
}

bool measurementGridPressed(Editor& ed, bool leftButton) {
    if (!leftButton || !selectionInGrid(ed)) return false;
    if (ed.SelCol == ColFace) {
        ed.ChangeLP();
        return true;
    }
    if (ed.SelCol == ColStatus) {
        switchKind(ed);
        return true;
    }
    return false;
}

void switchPage(Editor& ed, int page) {
    if ((page != 0 && page != 1) || page == ed.ActivePage) return;
    CommandStates& c = ed.commands;
    // shown and left refer to the two per-page arrays in CommandStates. left must take toolEnabled
    // before toolEnabled is replaced by shown, or the state of the page being left is lost.
    auto& shown = page == 0 ? c.measurementPageTools : c.coordPageTools;
    auto& left = page == 0 ? c.coordPageTools : c.measurementPageTools;
    // CheckButtons: the "Правка" corrections follow the buttons of the page
    // shown; the page left keeps what its buttons showed.
    c.menuReflector = shown[TbReflector];
    c.menuRenumber = shown[TbRenumber];
    c.menuTurnAngles = shown[TbTurnAngles];
    c.menuDistances = shown[TbDistances];
    left = c.toolEnabled;
    c.toolEnabled = shown;
    // The gauge shows how many rows the buffer of the page now shown holds.
    ed.UndoGauge.position = (page == 0 ? ed.SurBuffer : ed.CoordBuffer).count();
    ed.ActivePage = page;
}

int gridColumnWidth(int clientWidth, int columnCount) {
    if (columnCount <= 0) return 0;
    // A zero count returns 0 instead of dividing. For example, 810 pixels over 8 columns gives
    // (810 - 10) / 8 = 100, and 5 pixels over 8 columns gives 0.
    return std::max(0, (clientWidth - 10) / columnCount);
}

// A zero delta counts as a step down.
int wheelScrollLines(int delta) { return delta <= 0 ? 1 : -1; }

TextGrid& wheelTarget(Editor& ed) {
    // The coordinate grid is scrolled only while the page control exists and page 1 is active;
    // otherwise the measurement grid is.
    if (ed.PageControlEnabled && ed.ActivePage == 1) return ed.CoordGrid;
    return ed.StringGrid;
}

}  // namespace ostrel
