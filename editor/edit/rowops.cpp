#include "edit/rowops.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "core/numbers.h"
#include "edit/check.h"
#include "edit/editor.h"

namespace ostrel {

namespace {

constexpr std::string_view kRangeCaption = "Удаление строк";
constexpr std::string_view kRangeProgress = "Удаление строк...";
constexpr std::string_view kCapacityCaption = "Введите целое число...";
constexpr std::string_view kCapacityPrompt = "Введите ёмкость буфера, число от 5 до 50";
constexpr std::string_view kErrorTitle = "Ошибка...";
// Errors the program does not handle itself appear under its own title.
constexpr std::string_view kApplicationTitle = "Ostrel";

// The focused grid with its buffer and current cell.
struct Focus {
    TextGrid& grid;
    DeletedRowsBuffer& buffer;
    int& selRow;
    int& selCol;
    bool measurements;
};

std::optional<Focus> focus(Editor& ed) {
    switch (ed.FocusedGrid) {
    case GridFocus::Measurements:
        return Focus{ed.StringGrid, ed.SurBuffer, ed.SelRow, ed.SelCol, true};
    case GridFocus::Coordinates:
        return Focus{ed.CoordGrid, ed.CoordBuffer, ed.CoordSelRow, ed.CoordSelCol, false};
    case GridFocus::None:
        break;
    }
    return std::nullopt;
}

// A whole-number text that fits an int.
std::optional<int> wholeNumber(std::string_view text) {
    auto n = parseInt(text);
    if (!n || *n < INT_MIN || *n > INT_MAX) return std::nullopt;
    return int(*n);
}

void setDeleteCommands(Editor& ed, bool on) {
    ed.commands.toolEnabled[TbDeleteRow] = on;
    ed.commands.menuDeleteRow = on;
    ed.commands.popupDeleteRow = on;
}

void setRestoreCommands(Editor& ed, bool on) {
    ed.commands.toolEnabled[TbRestoreRow] = on;
    ed.commands.menuRestoreRow = on;
    ed.commands.popupRestoreRow = on;
}

void modified(Editor& ed) {
    ed.Modified = true;
    ed.Saved = false;
}

void recheck(Editor& ed) {
    if (ed.protocol.visible) checkMeasurements(ed);
}

// Makes (col, row) the current cell of a grid, as the grid's own selection
// would report it.
void makeCurrent(Focus& f, int col, int row) {
    f.grid.col = col;
    f.grid.row = row;
    f.selCol = col;
    f.selRow = row;
}

// A deletion that took away the last row moves the current cell up to the
// new last row.
void keepCurrentInGrid(Focus& f) {
    int last = f.grid.rowCount() - 1;
    if (f.selRow > last) f.selRow = last;
    if (f.grid.row > last) f.grid.row = last;
}

// Empties columns 1.. of a row; its number stays.
void emptyKeepingNumber(TextGrid& grid, int row) {
    std::string number(grid.cell(0, row));
    grid.clearRow(row);
    grid.setCell(0, row, number);
}

// insertEmptyRow for the commands, which fill the new row, rebuild the station index
// and check once afterwards: only the insertion and the renumbering. Returns
// the row inserted.
int insertRenumbered(Editor& ed, TextGrid& grid, int position) {
    position = std::clamp(position, 1, grid.rowCount());
    grid.insertRow(position);
    ed.renumberRows(grid, position);
    return position;
}

bool blankExceptNumber(const TextGrid& grid, int row) {
    for (int c = 1; c < grid.colCount(); ++c)
        if (!grid.cell(c, row).empty()) return false;
    return true;
}

}  // namespace

void insertEmptyRow(Editor& ed, TextGrid& grid, int position) {
    position = std::clamp(position, 1, grid.rowCount());
    grid.insertRow(position);
    int from = grid.rowCount() - 1;
    if (&grid == &ed.StringGrid) measurementRowsMoved(ed, from, position);
    else if (&grid == &ed.CoordGrid) coordinateRowsMoved(ed, from, position);
}

// A move onto the last row is renumbered too: a row dragged to the end would
// otherwise keep its old number and leave the station index pointing at the
// wrong rows.
void measurementRowsMoved(Editor& ed, int from, int to) {
    ed.renumberRows(ed.StringGrid, std::min(from, to));
    ed.Stations();
    recheck(ed);
}

void coordinateRowsMoved(Editor& ed, int from, int to) { ed.renumberRows(ed.CoordGrid, std::min(from, to)); }

void insertRowBeforeCurrent(Editor& ed) {
    auto f = focus(ed);
    if (!f || f->selRow < 1) return;
    // A selection left beyond the grid by a shorter load inserts at the end.
    int row = insertRenumbered(ed, f->grid, std::min(f->selRow, f->grid.rowCount()));
    f->selRow = row;
    if (f->measurements) {
        TextGrid& g = ed.StringGrid;
        g.setCell(ColFace, row, kFaceLeft);
        g.setCell(ColInstrument, row, std::string(g.cell(ColInstrument, row + 1)));
        g.setCell(ColStatus, row, kPicket);
        g.setCell(ColCode, row, "-");
        ed.Stations();
        recheck(ed);
    }
    modified(ed);
}

void deleteCurrentRow(Editor& ed) {
    auto f = focus(ed);
    if (!f) return;
    TextGrid& g = f->grid;
    int row = f->selRow;
    if (row < 1 || row >= g.rowCount()) return;

    f->buffer.push(g.rowCells(row));
    if (g.rowCount() > 2) g.removeRow(row);
    else emptyKeepingNumber(g, row);  // the grid keeps one data row

    setRestoreCommands(ed, true);
    ed.renumberRows(g, row);
    if (g.rowCount() <= 2) setDeleteCommands(ed, false);
    if (f->measurements) ed.Stations();
    ed.UndoGauge.position = f->buffer.count();
    keepCurrentInGrid(*f);
    if (f->measurements) recheck(ed);
    modified(ed);
}

void restoreDeletedRow(Editor& ed) {
    auto f = focus(ed);
    if (!f) return;
    auto stored = f->buffer.pop();
    if (!stored) return;
    TextGrid& g = f->grid;

    int position;
    if (g.rowCount() == 2 && blankExceptNumber(g, 1)) {
        // The row a deletion of the last data row left behind takes the
        // restored texts, so deleting and restoring gives the grid back as it was.
        position = 1;
    } else {
        // The number the row had; rows that are gone since then put it at the end.
        auto number = wholeNumber((*stored)[0]);
        position = insertRenumbered(
            ed, g, number && *number < g.rowCount() ? std::max(*number, 1) : g.rowCount());
    }
    // Column 0 keeps the number the grid gave the row.
    std::string number(g.cell(ColNumber, position));
    std::vector<std::string_view> cells(stored->begin(), stored->end());
    cells[0] = number;
    g.setRow(position, cells);

    makeCurrent(*f, 1, position);
    if (f->measurements) ed.Stations();
    if (g.rowCount() >= 3) setDeleteCommands(ed, true);
    if (f->measurements) recheck(ed);
    if (f->buffer.empty()) setRestoreCommands(ed, false);
    ed.UndoGauge.position = f->buffer.count();
    modified(ed);
}

void cutRowsToChosen(Editor& ed) {
    auto f = focus(ed);
    if (!f) return;
    int first = f->selRow;
    std::string prompt = "Удаляем с ";
    appendInt(prompt, first);
    prompt += " строки по...";
    auto answer = ed.ui().inputBox(std::string(kRangeCaption), prompt, "");
    if (!answer || answer->empty()) return;
    auto last = wholeNumber(*answer);
    if (!last) {
        ed.ui().messageBox(std::string(kErrorTitle),
                           "Введите заново по какую строку, вы ввели [ " + *answer + " ]",
                           MsgIcon::Error, MsgButtons::Ok);
        return;
    }
    if (first > 0) {
        TextGrid& g = f->grid;
        // A range past the last data row is ignored, flags and all.
        if (*last > g.rowCount() - 1) return;
        makeCurrent(*f, 1, first);
        deleteRowsWithProgress(ed, g, first, *last);
        ed.renumberRows(g, first);
        keepCurrentInGrid(*f);
        if (f->measurements) {
            ed.Stations();
            recheck(ed);
        }
    }
    modified(ed);
}

// One pass per row of the range, each taking the row at `first` away while
// more than one data row is left; the passes are counted for the progress
// window and the rows then go in one erase, so a long range costs one move
// of the rows below it instead of one per deleted row.
void deleteRowsWithProgress(Editor& ed, TextGrid& grid, int first, int last) {
    Ui& ui = ed.ui();
    ui.progressShow(std::string(kRangeProgress));
    ui.progressSetMax(std::max(last - first, 0));
    if (first >= 1 && first <= last && first < grid.rowCount()) {
        int passes = std::min(last, grid.rowCount() - 1) - first + 1;
        int removed = std::min(passes, grid.rowCount() - 2);
        for (int k = 0; k < removed; ++k) ui.progressSetPosition(k);
        grid.removeRows(first, removed);
        // A pass that found only one data row left empties it instead.
        if (removed < passes) emptyKeepingNumber(grid, first);
    }
    ui.progressHide();
}

void chooseUndoCapacity(Editor& ed) {
    auto answer = ed.ui().inputBox(std::string(kCapacityCaption), std::string(kCapacityPrompt),
                                   formatInt(ed.UndoCount));
    if (!answer || answer->empty()) return;
    auto n = wholeNumber(*answer);
    if (!n) {
        ed.ui().messageBox(std::string(kErrorTitle),
                           "Введите целое число заново, вы ввели [ " + *answer + " ]",
                           MsgIcon::Error, MsgButtons::Ok);
    } else if (*n < kMinUndoCount || *n > kMaxUndoCount) {
        std::string text = "Введите целое число в диапазоне ";
        appendInt(text, kMinUndoCount);
        text += "..";
        appendInt(text, kMaxUndoCount);
        text += ", вы ввели ";
        appendInt(text, *n);
        text += ' ';
        ed.ui().messageBox(std::string(kApplicationTitle), text, MsgIcon::Error, MsgButtons::Ok);
        return;
    } else {
        ed.UndoCount = *n;
    }
    fitUndoBuffers(ed);
}

void fitUndoBuffers(Editor& ed) {
    if (ed.UndoCount < kMinUndoCount || ed.UndoCount > kMaxUndoCount) ed.UndoCount = kDefaultUndoCount;
    if (ed.SurBuffer.slotCount() != ed.UndoCount) ed.SurBuffer.fit(ed.UndoCount, kMeasurementColumns);
    if (ed.CoordBuffer.slotCount() != ed.UndoCount) ed.CoordBuffer.fit(ed.UndoCount, kCoordColumns);
    ed.UndoGauge.maximum = ed.UndoCount;
}

}  // namespace ostrel
