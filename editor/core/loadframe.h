// The common frame every reader runs in: read the pending file, empty the
// grids, let the reader fill a result of its own with progress, then move the
// result into the job and set the row count, counters, caption and station
// index. A coordinate list's frame empties nothing and adds its rows to the
// job's coordinate grid instead.
#pragma once

#include <exception>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/document.h"
#include "core/ui.h"
#include "core/textgrid.h"

namespace ostrel {

class Editor;
struct Format;

// How the frame runs, from the format table's row of the reader.
struct LoadOptions {
    // Loaders that report problems get an emptied import protocol, shown at
    // the end when it holds lines.
    bool protocol = false;
    // A coordinate list: its rows are added to the job's coordinate grid from
    // the first row without a point name on, and the rest of the job stays.
    bool addsToJob = false;
    // The row that reads the file; null for a text file no dialect reads
    // (opened, and nothing read).
    const Format* format = nullptr;
};

// What a reader read. The frame owns it and moves it into the job in
// finish(); until then the window shows the job's own grids, which nothing
// fills, so no repaint can read a row a reader (or its helper thread) is
// still writing.
struct LoadResult {
    LoadResult(const TextGrid& measurementShape, const TextGrid& coordinateShape);

    TextGrid measurements;  // the columns and rows of the job's grid, emptied
    TextGrid coordinates;
    // The coordinate grid's row counter when the reader filled it (see
    // finishCoordinateGrid); unset leaves the job's coordinate grid alone.
    std::optional<int> coordinateRows;
    bool measurementsInFront = false;  // the measurement page comes to the front
    std::optional<std::string> jobName;  // the job's name was emptied; this replaces it
    std::optional<std::string> instrumentName;
    std::string sdrInstrumentName;  // the job's, which the SDR reader may update
    int saveFilterIndex = 0;        // a text dialect's writer; 0 keeps the dialog's
    std::vector<std::string> protocol;  // import protocol lines, in order
};

class LoadFrame {
public:
    // Reads LoadFileName and prepares the grids. When there is nothing to load
    // or the file cannot be read (Msg shown), ok() is false and nothing changed.
    LoadFrame(Editor& editor, LoadOptions options = {});
    // Finishes the frame if the loader did not. A frame left by an exception
    // (out of memory) after it emptied the grids leaves them in their empty
    // state instead, without the file's name, and marks the load abandoned.
    ~LoadFrame();
    LoadFrame(const LoadFrame&) = delete;
    LoadFrame& operator=(const LoadFrame&) = delete;

    bool ok() const { return m_ok; }
    const std::vector<std::string_view>& lines() const { return m_lines; }
    // The whole file as read, for readers that cut records across lines.
    std::string_view bytes() const { return m_bytes; }
    // The file being read (as the user gave it), for readers whose dialect
    // depends on its extension.
    const std::string& fileName() const { return m_fileName; }
    // The format table's row of the reader, or null.
    const Format* format() const { return m_options.format; }
    // What the format's whole-file check made of the file (a parsed tree),
    // handed to the reader once; null for the other formats.
    std::shared_ptr<void> takeParsed() { return std::move(m_parsed); }

    // The result's grids, which the reader fills; the job's grids are not
    // touched until finish().
    TextGrid& grid() { return m_result.measurements; }
    TextGrid& coordinates() { return m_result.coordinates; }
    // The coordinate grid is done with `rowCounter` - 1 points (see
    // finishCoordinateGrid, which finish() applies). A list that adds to the
    // job fills rows 1 on; finish() numbers them where they land.
    void setCoordinateRows(int rowCounter) { m_result.coordinateRows = rowCounter; }
    // The measurement page comes to the front after the load.
    void putMeasurementsInFront() { m_result.measurementsInFront = true; }
    void setJobName(std::string name) { m_result.jobName = std::move(name); }
    void setInstrumentName(std::string name) { m_result.instrumentName = std::move(name); }
    // The SDR instrument name: the job's when the load began, and what the
    // reader set since; the job gets it back when the load ends.
    std::string& sdrInstrumentName() { return m_result.sdrInstrumentName; }
    // Presets the save dialog to a text dialect's own writer.
    void setSaveFilterIndex(int index) { m_result.saveFilterIndex = index; }
    // A message to the user while the file is read (a record that cannot be
    // computed); returns the button pressed.
    MsgAnswer message(const std::string& title, const std::string& text, MsgIcon icon,
                      MsgButtons buttons);

    // The bar's maximum; the number of lines unless the loader says otherwise.
    void setProgressMax(long long max);
    // The row the next record fills.
    int row() const { return m_row; }
    // Fills the current row: column 0 gets the row counter, `cells` columns 1 on.
    void fillRow(std::span<const std::string_view> cells);
    void fillRow(std::initializer_list<std::string_view> cells) {
        fillRow(std::span<const std::string_view>(cells.begin(), cells.size()));
    }
    // After a line: progress to the row counter, then the counter goes on by one.
    void nextRow();
    // Progress for a line that filled no row.
    void progress();
    // For readers that fill rows from more than one thread: prepareRows makes
    // rows 1 to `count` after the counter exist, fillRowAt fills one of them
    // as fillRow would (safe from several threads for different rows), and
    // advanceRows moves the counter past them. progressAt shows a position of
    // the bar; only the thread that runs the frame calls it.
    void prepareRows(int count);
    void fillRowAt(int row, std::span<const std::string_view> cells);
    void advanceRows(int count) { m_row += count; }
    void progressAt(long long position);
    // Takes back a row when a line only completed the previous one.
    void takeBackRow();
    // Problems for the import protocol, as "№ п/п <row><suffix>".
    void report(int row, std::string_view suffix);
    // A line about the whole file for the import protocol (a unit converted,
    // a kind of record the grid cannot hold), added once however often it is
    // noted. Starts the import protocol for readers that otherwise keep none.
    void note(std::string_view line);

    // Steps after the end of the file; idempotent.
    void finish();

private:
    bool openForAdding(Editor& editor);
    void finishAdding();
    bool roomForRows(Editor& editor);
    void abandon() noexcept;
    void applyNames();
    void ensureRow(int row);
    void startProtocol();

    Editor& m_editor;
    LoadOptions m_options;
    int m_uncaught = std::uncaught_exceptions();
    bool m_ok = false;
    bool m_finished = false;
    bool m_protocolStarted = false;
    bool m_busy = false;  // the busy cursor and the progress window are on
    int m_row = 1;
    std::string m_fileName;
    std::string m_bytes;
    std::vector<std::string_view> m_lines;
    LoadResult m_result;
    std::vector<std::string> m_notes;  // the lines note() added, a few per file
    std::shared_ptr<void> m_parsed;
};

// The coordinate grid after a reader that fills it: with points read
// (`rowCounter` > 1) it is enabled with rowCounter rows and the page control
// shows it beside the measurements; without any it returns to the empty state
// (two rows, disabled, page control off, page 0). Sets the counter either way.
void finishCoordinateGrid(Editor& editor, int rowCounter);

// What a load that ran out of memory left of the job.
enum class LoadCut {
    Unchanged,  // it stopped before anything changed
    Emptied,    // the frame had emptied the grids and leaves them so
    Partly,     // a coordinate list had begun adding its rows to the job
};
// The message for such a load, in the editor's words.
std::string loadOutOfMemoryText(std::string_view name, LoadCut cut);

}  // namespace ostrel
