// Row operations on both grids: insert a row, delete the current row into
// the grid's deleted-rows buffer, restore the newest deleted row, delete a
// range of rows, and the buffers' capacity.
//
// Every command acts on the grid that has the input focus (Editor::FocusedGrid)
// and on nothing when neither grid has it.
#pragma once

#include <string_view>

namespace ostrel {

class Editor;
class TextGrid;

// Captions and hints of the row commands.
inline constexpr std::string_view kInsertRowText = "Вставить строку";   // button hint, both menus
inline constexpr std::string_view kDeleteRowText = "Удалить строку";    // button hint, both menus
inline constexpr std::string_view kRestoreRowHint = "Вернуть удалёную строку";   // button hint
inline constexpr std::string_view kRestoreRowPopup = "Вернуть строку";           // grids' menus
inline constexpr std::string_view kRestoreRowMenu = "Вернуть удалённую строку";  // "Правка"
inline constexpr std::string_view kDeleteRowsHint = "Удалить строки";            // button hint
// "Редактор" -> "Настройки..." -> this item.
inline constexpr std::string_view kCapacityMenuText = "Установить ёмкость буфера удалённых строк";
// Hint of the buffer gauge in the status line.
inline constexpr std::string_view kBufferGaugeHint = "Буфер удалённых строк";

inline constexpr int kMinUndoCount = 5;
inline constexpr int kMaxUndoCount = 50;
inline constexpr int kDefaultUndoCount = 10;

// Inserts an empty row at `position` (past the last row: appended) and reports
// it as a row moved there from beyond the old last row.
void insertEmptyRow(Editor& ed, TextGrid& grid, int position);

// What follows any move of rows in the measurement grid: renumbering, the
// station index and, while the protocol window is visible, a new check.
void measurementRowsMoved(Editor& ed, int from, int to);
// What follows any move of rows in the coordinate grid: renumbering.
void coordinateRowsMoved(Editor& ed, int from, int to);

// Inserts a row before the current row of the focused grid. In the
// measurement grid it becomes a face-left picket with the instrument height
// of the row it pushed down and code "-".
void insertRowBeforeCurrent(Editor& ed);
// Moves the current row of the focused grid into that grid's buffer (the
// oldest stored row is dropped when the buffer is full). A grid keeps one
// data row: deleting the last one leaves it empty except for its number.
void deleteCurrentRow(Editor& ed);
// Puts the newest row of the focused grid's buffer back at the row number it
// had (at the end when the grid has no such row now) and makes it current.
void restoreDeletedRow(Editor& ed);
// Asks for the last row and deletes the rows from the current one to it,
// without the buffer.
void cutRowsToChosen(Editor& ed);
// Deletes rows first..last of `grid` under the progress window; one data row
// always stays (emptied except for its number). Nothing when last < first.
void deleteRowsWithProgress(Editor& ed, TextGrid& grid, int first, int last);
// Asks for the buffers' capacity, 5 to 50.
void chooseUndoCapacity(Editor& ed);
// Fits both buffers to UndoCount, keeping the newest rows, and sets the
// gauge's maximum. A capacity outside 5..50 is taken as 10.
void fitUndoBuffers(Editor& ed);

}  // namespace ostrel
