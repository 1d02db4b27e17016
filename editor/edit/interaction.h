// What the editor does when the person works in the grids: selecting a cell,
// typing, Enter and clicks on the face and row-kind cells, switching pages and
// jumping from the station list. The window forwards each event here and then
// renders Editor::commands and the grids.
//
// The tool bar keeps one set of button states per page: the page being left
// remembers what its buttons show, the page shown gets its own back.
#pragma once

#include <string_view>

namespace ostrel {

class Editor;
class TextGrid;

// Rows of both grids are this many pixels high.
inline constexpr int kGridRowHeight = 18;

// Whether a data cell of a column may be typed into. The face and row-kind
// columns of the measurement grid and the status columns of the coordinate
// grid are switched by clicks, never typed.
bool measurementColumnTypable(int col);
bool coordColumnTypable(int col);

// Whether the correction commands fit the column of the measurement grid's
// current cell (the distance correction follows the reduced view).
struct CorrectionStates {
    bool renumber = false, angles = false, distances = false, reflector = false, codes = false;
};
CorrectionStates correctionsForColumn(int col, bool reducedView);

// A cell of the measurement grid became current (mouse, keys or a jump).
// `editorOpen`: the in-place editor of the previous cell was still open; a
// station name typed there is taken into the station index before the
// selection moves on. Sets SelRow/SelCol, the station-list selection, typing,
// the correction commands and the row commands.
void selectMeasurementCell(Editor& ed, int col, int row, bool editorOpen = false);
// A cell of the coordinate grid became current: typing, the row commands,
// CoordSelRow/CoordSelCol.
void selectCoordinateCell(Editor& ed, int col, int row);

// Typed text of a measurement cell. A station name whose editor has closed
// (the edit is complete) renames the station in the index and the list.
// A text that differs from the cell's marks the data as modified, so typed
// changes are not lost silently when the window closes.
void measurementCellEdited(Editor& ed, int col, int row, std::string_view text,
                           bool editorOpen = false);

// Typed text of a coordinate cell; a changed text marks the data as modified.
void coordinateCellEdited(Editor& ed, int col, int row, std::string_view text);

// A character key in the measurement grid; Enter ('\r') on the row-kind
// column cycles the kind (and re-runs a visible check), on the face column
// toggles the face. True when a cell changed.
bool measurementGridKey(Editor& ed, char key);
// A mouse button pressed in the measurement grid after the grid made the
// clicked cell current: a left click switches the face or row kind at once.
// True when a cell changed.
bool measurementGridPressed(Editor& ed, bool leftButton);

// The person switches between page 0 (measurements) and 1 (coordinates):
// the tool-bar states are exchanged (CheckButtons), the "Правка" correction
// items follow the buttons of the page shown and the buffer gauge shows that
// page's buffer. Nothing when `page` is already shown or is no page.
void switchPage(Editor& ed, int page);

// Column width of a grid whose client area is `clientWidth` pixels wide:
// (clientWidth - 10) div columnCount, never below 0.
int gridColumnWidth(int clientWidth, int columnCount);

// One wheel step scrolls one line: +1 (down) for a delta <= 0, -1 (up) otherwise.
int wheelScrollLines(int delta);
// The grid a wheel step scrolls: the measurement grid while it fills the work
// area alone, otherwise the grid of the page shown.
TextGrid& wheelTarget(Editor& ed);

}  // namespace ostrel
