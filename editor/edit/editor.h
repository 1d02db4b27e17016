// The editor's state and every operation on it, free of any window code.
//
// The Qt main window forwards each user event to one call here and renders
// what it finds afterwards; the command-line tool and the tests drive the same
// calls through their own Ui.
#pragma once

#include <array>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/document.h"
#include "core/saveframe.h"
#include "core/ui.h"
#include "formats/format_table.h"

namespace ostrel {

struct ShellState;

// Counter labels of the status line; each is followed by its count.
inline constexpr std::string_view kStationCounter = " Всего станций: ";
inline constexpr std::string_view kMeasurementCounter = " Измерений: ";
inline constexpr std::string_view kCoordCounter = " Координат: ";

inline constexpr std::string_view kLoadingCaption = "Загрузка измерений ...";
inline constexpr std::string_view kImportProtocolCaption = "Протокол импорта";

// The open dialog's filter index at start (from 1); the index chosen by the
// user persists. The filters come from the format table (openFilterText).
inline constexpr int kStartOpenFilterIndex = openFilterIndex(kStartOpenEntry);

// The save dialog: default extension and the filter index at start.
inline constexpr std::string_view kSaveDefaultExt = format(FormatId::GreDos).saveExtension;
inline constexpr int kStartSaveFilterIndex = saveFilterIndex(FormatId::Sdr);

// Open and save dialog state and what the editor takes from outside the job.
struct DialogState {
    // Open dialog state.
    int OpenFilterIndex = kStartOpenFilterIndex;
    std::string InitialDir;
    // Save dialog state: the filter index (from 1) picks the writer and
    // persists between saves; the filter list follows ReducedView.
    int SaveFilterIndex = kStartSaveFilterIndex;
    std::string SaveFilter;
    // Capacity of both deleted-rows buffers, 5 to 50 rows ("UndoCount").
    int UndoCount = 10;
    // The frame's state (grid colours and the like) when a window owns one;
    // the HTML table takes its colours from it, the defaults without it.
    const ShellState* Shell = nullptr;
    // The local date and time that writers stamp into files; empty means the
    // system's clock (tests set a fixed one).
    std::function<std::tm()> clock;
};

// The editor: the document, what the window shows of it, the dialogs' state,
// and every operation on them.
class Editor : public Document, public ViewState, public DialogState {
public:
    explicit Editor(Ui& ui);
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    Ui& ui() { return *m_ui; }

    // --- grid operations
    // Empties the data rows' cells; header, row count and enabled flag stay.
    void ClearGrid(TextGrid& grid);
    // Numbers the data rows "1", "2", ... and sets that grid's counter. After
    // a change from row `fromRow` down only those rows need new numbers.
    void renumberRows(TextGrid& grid, int fromRow = 1);
    // Rebuilds StationIndex, the station list and the station counter.
    void Stations();
    // Cycles the kind of the current row: пикет -> станция -> ориентир -> пикет.
    void ChangeStatus();
    // Toggles the face of the current row: лево <-> право, anything else -> лево.
    void ChangeLP();
    // Refreshes the StationIndex entry of a station row whose name changed.
    void ChangeStation(int row);
    // Empties both deleted-rows buffers.
    void ClearUndoBuffer();
    // Tool-bar and menu states from the grids' enabled flags.
    void SetEnableButton();
    // A click on the station list: the measurement page, the station's row at
    // the top and its name cell current.
    void stationChosen(int index);

    // --- opening files
    // The open dialog, then the dispatch on whatever file is pending, once
    // the unsaved job may go (mayReplaceJob).
    void openWithDialog();
    // Opens a file the person asked for (the command line, a downloaded
    // file): the dispatch, once the unsaved job may go. False when the person
    // kept the job and nothing was read.
    bool openFile(const std::string& name);
    // Whether reading `name` would replace the job: a reader takes its
    // extension and it is not a coordinate list (that adds to the job).
    bool loadReplacesJob(const std::string& name) const;
    // Before a file replaces a job with unsaved changes: the close prompt's
    // question, Да saving through Save-as first. True when the load may go
    // on: nothing unsaved, the file would not replace the job or cannot be
    // read anyway, "Нет", or "Да" and the job was written.
    bool mayReplaceJob(const std::string& name);
    // Chooses the loader by the extension and runs it. True when a loader
    // ran and read its file. A load that replaces the job leaves it
    // unmodified; a coordinate list that added points is a change; a load
    // that read nothing or failed leaves the job and its flags as they were.
    bool SelectLoad(const std::string& name);
    // The message for a file that cannot be read, with the reason (the
    // system's words) on a line of its own when one is given.
    void Msg(const std::string& name, const std::string& reason = {});
    // The start-up load: the command-line arguments joined by blanks.
    void startUp(const std::vector<std::string>& args);

    // --- the protocol window
    // A click on protocol line `index`: the measurement page, then the row
    // and field the line names (top row first, then the current cell).
    void protocolLineChosen(int index);

    // --- saving files
    // Grid headers, save filter list and reduced-view captions follow
    // ReducedView; the "Save" command is disabled. The filter index stays.
    void SetSaveMask();
    // "Сохранить файл как...": the save dialog, then Save_EDITED on the chosen
    // name. True when a file was written.
    bool saveWithDialog();
    // "Сохранить файл": the last target again, or a name derived from the
    // loaded file, asking before replacing an existing file. True when written.
    bool save();
    // Runs the writer the filter index selects for SaveFileName with the
    // document, the entry's variant, the clock and the table colours; when it
    // wrote the file, applies that to the editor for every format alike:
    // enables "Save", clears Modified, and (for writers that report) sets
    // the caption, remembers the name for "Save" and finishes the export
    // protocol. True when written.
    bool Save_EDITED();
    // The window is about to close: asks about unsaved changes. True when it
    // may close (the window then stores its settings).
    bool mayCloseWindow();
    // The name "Save" uses when no previous target is remembered: the loaded
    // file with the extension of the current filter; "" when there is none.
    std::string derivedSaveName() const;

    // Whether the last Save_EDITED had a writer write its file.
    bool lastSaveWritten() const { return m_lastSaveWritten; }
    // Where a save goes: SaveFileName, this editor's Ui and protocol.
    SaveTarget saveTarget();

    // What the last SelectLoad did with the job.
    enum class LoadOutcome {
        NotRead,      // no reader for the extension, or the file could not be read
        ReadNothing,  // a coordinate list without lines
        Added,        // a coordinate list added its points
        Replaced,     // a measurement reader read the file in place of the job
    };
    LoadOutcome lastLoadOutcome() const { return m_lastLoad; }
    // Whether the last SelectLoad found its file and ran a loader on it.
    bool lastLoadOpened() const { return m_lastLoad != LoadOutcome::NotRead; }
    // The readers say what they did.
    void markLoadOpened() { m_lastLoad = LoadOutcome::Replaced; }
    void markLoadRead(bool added) { m_lastLoad = added ? LoadOutcome::Added : LoadOutcome::ReadNothing; }
    // Whether the last load ran out of memory after its frame had emptied the grids.
    bool lastLoadAbandoned() const { return m_lastLoadAbandoned; }
    void markLoadAbandoned() { m_lastLoadAbandoned = true; }

private:
    Ui* m_ui;
    LoadOutcome m_lastLoad = LoadOutcome::NotRead;
    bool m_lastLoadAbandoned = false;
    bool m_lastSaveWritten = false;
};

// The measurement grid's header texts (columns 4 and 5 as in the normal view).
std::vector<std::string_view> measurementHeaders();
std::vector<std::string_view> coordHeaders();

// Reads the editor's LoadFileName: picks the reader by its extension and the
// open filter, opens the loading frame with what the reader's row says (an
// import protocol, adding to the job), lets the reader fill the frame's
// result and finishes the frame, which applies it to the job and the view.
// Does nothing for an extension no reader takes.
void loadFile(Editor& editor);

}  // namespace ostrel
