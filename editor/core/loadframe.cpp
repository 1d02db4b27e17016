/*
 * Reads the file named by LoadFileName into one byte string and cuts it into line views. It then
 * empties the undo buffer and both grids and shows a busy cursor and a progress bar. Readers fill
 * StringGrid rows from the counter m_row, which starts at 1, and add import protocol lines through
 * report and note. finish, which the destructor also calls, sets the grid's size and counters, the
 * caption and the station index, frees the file's memory and shows the protocol.
 */
#include "core/loadframe.h"

#include <charconv>

#include "core/codec.h"
#include "core/files.h"
#include "core/numbers.h"

namespace ostrel {

std::string protocolLine(int row, std::string_view suffix) {
    // A big job has hundreds of thousands of these: one allocation each.
    constexpr std::string_view prefix = "№ п/п ";
    std::string line;
    line.reserve(prefix.size() + 11 + suffix.size());  // 11: "-2147483648"
    line += prefix;
    appendInt(line, row);
    line += suffix;
    return line;
}

void finishCoordinateGrid(Editor& ed, int rowCounter) {
    TextGrid& g = ed.CoordGrid;
    // rowCounter is the row the next point would fill, so 1 means no points. For example, 4 gives
    // 4 rows and the counter shows 3.
    bool any = rowCounter > 1;
    g.setRowCount(any ? rowCounter : 2);
    g.enabled = any;
    ed.PageControlEnabled = any;
    if (!any) ed.ActivePage = 0;
    ed.CoordCounter = std::string(kCoordCounter) + formatInt(rowCounter - 1);
}

LoadFrame::LoadFrame(Editor& ed, LoadOptions options) : m_editor(ed), m_options(options) {
    // m_finished is set so that the destructor's finish() does nothing, and ok() stays false.
    if (ed.LoadFileName.empty()) {
        m_finished = true;
        return;
    }
    ed.protocol.visible = false;
    std::string path(trimRight(ed.LoadFileName));
    std::string reason;
    if (!readWholeFile(path, m_bytes, &reason)) {
        ed.Msg(ed.LoadFileName, reason);
        m_finished = true;
        return;
    }
    // The views point into m_bytes, so m_bytes must not change while m_lines is in use.
    m_lines = splitLines(m_bytes);
    m_ok = true;
    ed.markLoadOpened();
    ed.ui().busyCursor(true);
    m_row = 1;
    ed.ClearUndoBuffer();
    ed.ClearGrid(ed.StringGrid);
    ed.ClearGrid(ed.CoordGrid);
    // Rows start at 1, so one row per line needs one more row than there are lines.
    ed.StringGrid.reserveRows(int(m_lines.size()) + 1);
    ed.ui().progressShow(std::string(kLoadingCaption));
    ed.ui().progressSetMax((long long)m_lines.size());
    if (m_options.protocol) startProtocol();
}

void LoadFrame::startProtocol() {
    if (m_protocolStarted) return;
    m_protocolStarted = true;
    m_options.protocol = true;
    m_editor.protocol.caption = std::string(kImportProtocolCaption);
    m_editor.protocol.lines.clear();
}

void LoadFrame::note(std::string_view line) {
    // A linear search, since there are only a few notes per file. A line already noted is ignored.
    for (const auto& n : m_notes)
        if (n == line) return;
    startProtocol();
    m_notes.emplace_back(line);
    m_editor.protocol.lines.emplace_back(line);
}

LoadFrame::~LoadFrame() { finish(); }

void LoadFrame::setProgressMax(long long max) { m_editor.ui().progressSetMax(max); }

// The grid only grows here and never shrinks.
void LoadFrame::ensureRow(int row) {
    TextGrid& g = m_editor.StringGrid;
    if (row >= g.rowCount()) g.setRowCount(row + 1);
}

void LoadFrame::fillRow(std::span<const std::string_view> cells) {
    ensureRow(m_row);
    fillRowAt(m_row, cells);
}

void LoadFrame::prepareRows(int count) { ensureRow(m_row + count - 1); }

void LoadFrame::fillRowAt(int row, std::span<const std::string_view> cells) {
    char number[16];
    // 16 chars are enough for any int with its sign.
    char* numberEnd = std::to_chars(number, number + sizeof number, row).ptr;
    std::string_view all[kMeasurementColumns];
    all[0] = std::string_view(number, size_t(numberEnd - number));
    // Cells beyond the grid's columns are dropped, and columns without a cell stay empty.
    for (size_t i = 0; i < cells.size() && i + 1 < kMeasurementColumns; ++i) all[i + 1] = cells[i];
    m_editor.StringGrid.setRow(row, std::span<const std::string_view>(all, kMeasurementColumns));
}

void LoadFrame::progressAt(long long position) { m_editor.ui().progressSetPosition(position); }

void LoadFrame::nextRow() {
    m_editor.ui().progressSetPosition(m_row);
    ++m_row;
}

void LoadFrame::progress() { m_editor.ui().progressSetPosition(m_row); }

void LoadFrame::takeBackRow() {
    // The counter never goes below 1.
    if (m_row > 1) --m_row;
}

void LoadFrame::report(int row, std::string_view suffix) {
    m_editor.protocol.lines.push_back(protocolLine(row, suffix));
}

void LoadFrame::finish() {
    if (m_finished) return;
    m_finished = true;
    Editor& ed = m_editor;
    TextGrid& g = ed.StringGrid;
    // With m_row below 2 no row was filled, and the grid returns to its empty state. After three
    // rows, m_row is 4, the grid has 4 rows and the counter shows 3.
    if (m_row < 2) {
        g.setRowCount(41);
        g.enabled = false;
        ed.NN(g);
        ed.MeasurementCounter = std::string(kMeasurementCounter) + "0";
    } else {
        g.enabled = true;
        g.setRowCount(m_row);
        ed.MeasurementCounter = std::string(kMeasurementCounter) + formatInt(g.rowCount() - 1);
    }
    ed.SetEnableButton();
    ed.Caption = "Ostrel -> " + lowerCase(fileNamePart(trimRight(ed.LoadFileName)));
    ed.ui().busyCursor(false);
    ed.ui().progressHide();
    // The line views go before the bytes they point into.
    m_lines.clear();
    m_lines.shrink_to_fit();
    m_bytes.clear();
    m_bytes.shrink_to_fit();
    ed.OpenFileName = std::string(trimRight(ed.LoadFileName));
    ed.LoadFileName.clear();
    ed.Stations();
    if (m_options.protocol) {
        if (ed.protocol.lines.empty()) {
            ed.protocol.visible = false;
        } else {
            // The total counts the lines before it: 5 problems give "Всего сообщений : 5".
            ed.protocol.lines.push_back("Всего сообщений : " +
                                        formatInt((long long)ed.protocol.lines.size()));
            ed.protocol.visible = true;
        }
    }
}

}  // namespace ostrel
