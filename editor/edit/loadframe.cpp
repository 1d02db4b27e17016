// The loading frame declared in core/loadframe.h, which is all the readers
// see; it runs here, with the editor's commands, because it applies what a
// reader read to the job and the view.
#include "core/loadframe.h"

#include <charconv>
#include <exception>

#include "core/codec.h"
#include "core/files.h"
#include "core/numbers.h"
#include "edit/editor.h"
#include "formats/loaders.h"

namespace ostrel {

void finishCoordinateGrid(Editor& ed, int rowCounter) {
    TextGrid& g = ed.CoordGrid;
    bool any = rowCounter > 1;
    g.setRowCount(any ? rowCounter : 2);
    g.enabled = any;
    ed.PageControlEnabled = any;
    if (!any) ed.ActivePage = 0;
    ed.CoordCounter = std::string(kCoordCounter) + formatInt(rowCounter - 1);
}

namespace {

// A grid of the same columns and rows as `shape`, with its header and every
// other row empty: what the job's grid is once the frame emptied it.
TextGrid emptiedLike(const TextGrid& shape) {
    TextGrid grid(shape.colCount(), shape.rowCount());
    const std::vector<std::string> header = shape.rowCells(0);
    std::vector<std::string_view> views(header.begin(), header.end());
    grid.setRow(0, views);
    return grid;
}

// The next list starts at the first row without a name, or below the last row.
int firstFreeRow(const TextGrid& g) {
    for (int r = 1; r < g.rowCount(); ++r)
        if (g.cell(ColPoint, r).empty()) return r;
    return g.rowCount();
}

}  // namespace

LoadResult::LoadResult(const TextGrid& measurementShape, const TextGrid& coordinateShape)
    : measurements(measurementShape.colCount(), 1), coordinates(coordinateShape.colCount(), 1) {}

LoadFrame::LoadFrame(Editor& ed, LoadOptions options)
    : m_editor(ed), m_options(options), m_result(ed.StringGrid, ed.CoordGrid) {
    if (ed.LoadFileName.empty()) {
        m_finished = true;
        return;
    }
    if (m_options.addsToJob) {
        m_ok = openForAdding(ed);
        m_finished = !m_ok;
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
    m_fileName = ed.LoadFileName;
    m_result.sdrInstrumentName = ed.SdrInstrumentName;
    m_lines = splitLines(m_bytes);
    if (!roomForRows(ed)) {
        m_finished = true;
        return;
    }
    // A format read all or nothing is checked whole while the job is whole.
    if (const Format* f = m_options.format; f && f->readable && !f->readable(m_bytes, reason, m_parsed)) {
        std::vector<std::string_view>().swap(m_lines);
        std::string().swap(m_bytes);
        ed.Msg(ed.LoadFileName, reason);
        m_finished = true;
        return;
    }
    m_ok = true;
    ed.markLoadOpened();
    // Out of memory below leaves the grids it emptied in their empty state.
    struct Guard {
        LoadFrame& frame;
        bool done = false;
        ~Guard() { if (!done) frame.abandon(); }
    } guard{*this};
    ed.ui().busyCursor(true);
    m_busy = true;
    m_row = 1;
    // From here on the file replaces the job; nothing before this point
    // touched it, so a file that cannot be read leaves everything as it was.
    ed.ReducedView = false;
    ed.StringGrid.setCell(ColV, 0, "Верт. угол");
    ed.StringGrid.setCell(ColDist, 0, "Расстояние");
    ed.reducedOriginals.clear();
    ed.JobName.clear();  // the readers that know one set it again
    ed.ClearUndoBuffer();
    ed.ClearGrid(ed.StringGrid);
    ed.ClearGrid(ed.CoordGrid);
    // The coordinate page goes back to its empty state rather than showing
    // the emptied rows beside the new job; readers with coordinates fill it.
    TextGrid& coords = ed.CoordGrid;
    if (coords.enabled || coords.rowCount() != 2 || ed.PageControlEnabled) finishCoordinateGrid(ed, 1);
    // The reader fills a grid of its own, shaped as the emptied one, which
    // finish() moves in; the window keeps showing the emptied grids meanwhile.
    m_result.measurements = emptiedLike(ed.StringGrid);
    m_result.coordinates = emptiedLike(ed.CoordGrid);
    m_result.measurements.reserveRows(int(m_lines.size()) + 1);
    ed.ui().progressShow(std::string(kLoadingCaption));
    ed.ui().progressSetMax((long long)m_lines.size());
    if (m_options.protocol) startProtocol();
    guard.done = true;
}

// A coordinate list leaves the job alone until finish() adds its rows: no
// emptied grids, no progress window, the import protocol as it was.
bool LoadFrame::openForAdding(Editor& ed) {
    std::string path(trimRight(ed.LoadFileName));
    std::string error;
    if (!readWholeFile(path, m_bytes, &error)) {
        ed.ui().messageBox(
            "Ошибка...",
            "Ошибка ввода-вывода: файл [ " + ed.LoadFileName + " ] не открыт (" + error + ")",
            MsgIcon::Error, MsgButtons::Ok);
        return false;
    }
    m_lines = splitLines(m_bytes);
    if (m_lines.empty()) {
        // Nothing to add: the job, its buffers and its caption stay as they are.
        ed.markLoadRead(false);
        ed.LoadFileName.clear();
        return false;
    }
    m_fileName = ed.LoadFileName;
    m_result.coordinates.reserveRows(int(m_lines.size()) + 1);
    return true;
}

// Out of memory from here on leaves the points added so far (LoadCut::Partly).
void LoadFrame::finishAdding() {
    Editor& ed = m_editor;
    ed.markLoadRead(true);
    ed.ClearUndoBuffer();
    TextGrid& g = ed.CoordGrid;
    const TextGrid& read = m_result.coordinates;
    const int count = m_result.coordinateRows ? *m_result.coordinateRows - 1 : 0;
    int row = firstFreeRow(g);
    std::string number;
    std::vector<std::string> cells;
    std::vector<std::string_view> views;
    for (int r = 1; r <= count && r < read.rowCount(); ++r) {
        cells = read.rowCells(r);
        number.clear();
        appendInt(number, row);
        cells[0] = number;
        views.assign(cells.begin(), cells.end());
        if (row >= g.rowCount()) g.setRowCount(row + 1);
        g.setRow(row, views);
        ++row;
    }
    // At least one line was read, so the grid holds a row: the coordinate
    // page comes up beside the measurements, the active page stays.
    g.enabled = true;
    g.setRowCount(row);
    ed.PageControlEnabled = true;
    ed.CoordCounter = std::string(kCoordCounter) + formatInt(row - 1);
    if (ed.ActivePage == 0) ed.SetEnableButton();
    std::string path(trimRight(ed.LoadFileName));
    ed.Caption = "Ostrel -> " + lowerCase(fileNamePart(path));
    ed.OpenFileName = path;
    ed.LoadFileName.clear();
    m_lines.clear();
    m_bytes.clear();
}

// The rows of a file take about its bytes once more and some 48 bytes each
// besides (the row's string and its cell lengths). That is weighed against
// the memory left before the grids are emptied: a file that cannot fit is
// refused while the job is still whole.
bool LoadFrame::roomForRows(Editor& ed) {
    constexpr unsigned long long kBytesPerRow = 48;
    const unsigned long long need = m_bytes.size() + m_lines.size() * kBytesPerRow;
    const auto room = availableMemory();
    if (!room || need <= *room) return true;
    constexpr unsigned long long kMb = 1 << 20;
    std::vector<std::string_view>().swap(m_lines);
    std::string().swap(m_bytes);
    ed.ui().messageBox("Ошибка...",
                       loadOutOfMemoryText(ed.LoadFileName, LoadCut::Unchanged) + "\nНужно около " +
                           formatInt((long long)((need + kMb - 1) / kMb)) + " МБ, доступно " +
                           formatInt((long long)(*room / kMb)) + " МБ.",
                       MsgIcon::Error, MsgButtons::Ok);
    return false;
}

std::string loadOutOfMemoryText(std::string_view name, LoadCut cut) {
    std::string text = "Недостаточно памяти для загрузки файла [ ";
    text += name;
    text += " ] !\n";
    switch (cut) {
    case LoadCut::Unchanged: text += "Данные не изменены."; break;
    case LoadCut::Emptied: text += "Загрузка прервана, таблицы очищены."; break;
    case LoadCut::Partly: text += "Загрузка прервана, прочитана только часть файла."; break;
    }
    return text;
}

void LoadFrame::startProtocol() {
    if (m_protocolStarted) return;
    m_protocolStarted = true;
    m_options.protocol = true;
    m_editor.protocol.caption = std::string(kImportProtocolCaption);
    m_editor.protocol.lines.clear();
    m_result.protocol.clear();  // the protocol starts here, as if it had been the job's
}

void LoadFrame::note(std::string_view line) {
    for (const auto& n : m_notes)
        if (n == line) return;
    startProtocol();
    m_notes.emplace_back(line);
    m_result.protocol.emplace_back(line);
}

MsgAnswer LoadFrame::message(const std::string& title, const std::string& text, MsgIcon icon,
                             MsgButtons buttons) {
    return m_editor.ui().messageBox(title, text, icon, buttons);
}

// The names a reader found stay with the job even when the rows cannot.
// Copied, not moved: an abandoned finish() applies them once more.
void LoadFrame::applyNames() {
    Editor& ed = m_editor;
    if (m_result.jobName) ed.JobName = *m_result.jobName;
    if (m_result.instrumentName) ed.InstrumentName = *m_result.instrumentName;
    ed.SdrInstrumentName = m_result.sdrInstrumentName;
    if (m_result.saveFilterIndex > 0) ed.SaveFilterIndex = m_result.saveFilterIndex;
}

LoadFrame::~LoadFrame() {
    // Left by an exception (out of memory, as a rule) or unable to finish:
    // the rows read so far are no job, so the grids go to their empty state
    // rather than show part of a file.
    if (m_ok && std::uncaught_exceptions() > m_uncaught) {
        abandon();
        return;
    }
    try {
        finish();
    } catch (...) {
        abandon();
    }
}

void LoadFrame::abandon() noexcept {
    m_finished = true;
    // A coordinate list changed nothing before finish(), and what finish()
    // added stays.
    if (m_options.addsToJob) return;
    Editor& ed = m_editor;
    ed.markLoadAbandoned();
    try {
        std::vector<std::string_view>().swap(m_lines);
        std::string().swap(m_bytes);
        m_result.measurements.setRowCount(1);
        m_result.coordinates.setRowCount(1);
        ed.StringGrid.setRowCount(1);  // frees the rows before anything is made
        ed.CoordGrid.setRowCount(1);
        ed.StringGrid.setRowCount(41);
        ed.StringGrid.enabled = false;
        ed.renumberRows(ed.StringGrid);
        ed.MeasurementCounter = std::string(kMeasurementCounter) + "0";
        finishCoordinateGrid(ed, 1);
        ed.SetEnableButton();
        ed.Stations();
        // The old file's name would let "Save" put the empty grids in its place.
        ed.OpenFileName.clear();
        ed.Caption = "Ostrel";
        if (m_options.protocol) {
            ed.protocol.lines.clear();
            ed.protocol.visible = false;
        }
        if (m_busy) {
            ed.ui().busyCursor(false);
            ed.ui().progressHide();
        }
        applyNames();
    } catch (...) {
        // Nothing more can be done; the caller reports the failed load.
    }
}

void LoadFrame::setProgressMax(long long max) { m_editor.ui().progressSetMax(max); }

void LoadFrame::ensureRow(int row) {
    TextGrid& g = m_result.measurements;
    if (row >= g.rowCount()) g.setRowCount(row + 1);
}

void LoadFrame::fillRow(std::span<const std::string_view> cells) {
    ensureRow(m_row);
    fillRowAt(m_row, cells);
}

void LoadFrame::prepareRows(int count) { ensureRow(m_row + count - 1); }

void LoadFrame::fillRowAt(int row, std::span<const std::string_view> cells) {
    char number[16];
    char* numberEnd = std::to_chars(number, number + sizeof number, row).ptr;
    std::string_view all[kMeasurementColumns];
    all[0] = std::string_view(number, size_t(numberEnd - number));
    for (size_t i = 0; i < cells.size() && i + 1 < kMeasurementColumns; ++i) all[i + 1] = cells[i];
    m_result.measurements.setRow(row, std::span<const std::string_view>(all, kMeasurementColumns));
}

void LoadFrame::progressAt(long long position) { m_editor.ui().progressSetPosition(position); }

void LoadFrame::nextRow() {
    m_editor.ui().progressSetPosition(m_row);
    ++m_row;
}

void LoadFrame::progress() { m_editor.ui().progressSetPosition(m_row); }

void LoadFrame::takeBackRow() {
    if (m_row > 1) --m_row;
}

void LoadFrame::report(int row, std::string_view suffix) {
    m_result.protocol.push_back(protocolLine(row, suffix));
}

void LoadFrame::finish() {
    if (m_finished) return;
    m_finished = true;
    if (m_options.addsToJob) {
        finishAdding();
        return;
    }
    Editor& ed = m_editor;
    // The one place a load changes the job: the result moves in whole.
    TextGrid& g = ed.StringGrid;
    g.swapRows(m_result.measurements);
    if (m_result.coordinateRows) {
        ed.CoordGrid.swapRows(m_result.coordinates);
        finishCoordinateGrid(ed, *m_result.coordinateRows);
    }
    if (m_result.measurementsInFront) ed.ActivePage = 0;
    applyNames();
    if (m_protocolStarted) {
        ed.protocol.lines = std::move(m_result.protocol);
    } else {
        for (auto& line : m_result.protocol) ed.protocol.lines.push_back(std::move(line));
    }
    // Then the view, as for every format.
    if (m_row < 2) {
        g.setRowCount(41);
        g.enabled = false;
        ed.renumberRows(g);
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
    m_busy = false;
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
            ed.protocol.lines.push_back("Всего сообщений : " +
                                        formatInt((long long)ed.protocol.lines.size()));
            ed.protocol.visible = true;
        }
    }
}

void loadFile(Editor& ed) {
    const std::string ext = lowerCase(extensionOf(ed.LoadFileName));
    Loader loader = findLoader(ext);
    if (!loader) return;
    // A ".txt" or ".dat" file: the open filter picks the dialect, or the
    // coordinate list, which is read as a whole by its own reader.
    const Format* row = readerFor(ext, openEntryAt(ed.OpenFilterIndex));
    if (row && row->load) loader = row->load;
    LoadFrame frame(ed, LoadOptions{.protocol = row && row->keepsProtocol,
                                    .addsToJob = row && row->addsToJob,
                                    .format = row});
    if (!frame.ok()) return;
    loader(frame);
    frame.finish();
}

}  // namespace ostrel
