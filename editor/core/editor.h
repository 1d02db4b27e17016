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

#include "core/protocol.h"
#include "core/textgrid.h"
#include "core/ui.h"
#include "edit/deleted_rows.h"
#include "edit/reduced.h"
#include "formats/format_table.h"

namespace ostrel {

struct ShellState;

// Row kinds (status column) and faces; every comparison is exact.
inline constexpr std::string_view kStation = "станция";
inline constexpr std::string_view kPicket = "пикет";
inline constexpr std::string_view kBacksight = "ориентир";
inline constexpr std::string_view kFaceLeft = "лево";
inline constexpr std::string_view kFaceRight = "право";
inline constexpr std::string_view kWorking = "рабочий";

// Columns of the measurement grid.
enum MeasurementColumn {
    ColNumber = 0,
    ColPoint = 1,
    ColFace = 2,
    ColHz = 3,          // horizontal direction, D.MMSS
    ColV = 4,           // vertical angle; horizontal distance in the reduced view
    ColDist = 5,        // slope distance; height difference in the reduced view
    ColReflector = 6,   // reflector height
    ColInstrument = 7,  // instrument height
    ColStatus = 8,
    ColCode = 9,
};
inline constexpr int kMeasurementColumns = 10;
inline constexpr int kCoordColumns = 8;

// Counter labels of the status line; each is followed by its count.
inline constexpr std::string_view kStationCounter = " Всего станций: ";
inline constexpr std::string_view kMeasurementCounter = " Измерений: ";
inline constexpr std::string_view kCoordCounter = " Координат: ";

inline constexpr std::string_view kLoadingCaption = "Загрузка измерений ...";
inline constexpr std::string_view kImportProtocolCaption = "Протокол импорта";

// The open dialog's filter index at start (from 1); the index chosen by the
// user persists. The filters come from the format table (openFilterText).
inline constexpr int kStartOpenFilterIndex = openFilterIndex(kStartOpenEntry);

// Tool-bar buttons, by their index on the bar.
enum ToolButton {
    TbLink = 0,
    TbOpen,
    TbSaveAs,
    TbSave,
    TbInsertRow,
    TbDeleteRow,
    TbRestoreRow,
    TbDeleteRows,
    TbRenumber,
    TbTurnAngles,
    TbDistances,
    TbReflector,
    TbCodes,
    TbCheck,
    TbMask,
    TbStationList,
    TbCount
};

// Enabled and visible states of the commands, recomputed by the core; the
// window binds its actions to them.
struct CommandStates {
    std::array<bool, TbCount> toolEnabled{};
    bool linkVisible = false;       // tool button 0 and the menu "Инструмент"
    bool menuSaveAs = false;        // "Сохранить файл как..."
    bool menuSave = false;          // "Сохранить файл"
    bool menuEditVisible = false;   // "Правка"
    bool menuCheckVisible = false;  // "Контроль"
    bool clearMeasurements = false;
    bool clearCoordinates = false;
    bool clearAll = false;
    // Remembered tool-bar states of the coordinate page.
    std::array<bool, TbCount> coordPageTools{};
    // Remembered tool-bar states of the measurement page.
    std::array<bool, TbCount> measurementPageTools{};
    // Row commands outside the tool bar. The restore items follow the restore
    // button; the coordinate grid's menu items are always enabled.
    bool menuInsertRow = false;    // "Правка" -> "Вставить строку"
    bool menuDeleteRow = false;    // "Правка" -> "Удалить строку"
    bool menuRestoreRow = false;   // "Правка" -> "Вернуть удалённую строку"
    bool popupDeleteRow = false;   // measurement grid's menu "Удалить строку"
    bool popupRestoreRow = false;  // measurement grid's menu "Вернуть строку"
    // Batch corrections outside the tool bar (the buttons are TbRenumber to
    // TbCodes). The "Правка" items have no codes command.
    bool menuRenumber = false, menuTurnAngles = false, menuDistances = false,
         menuReflector = false;
    bool popupRenumber = false, popupTurnAngles = false, popupDistances = false,
         popupReflector = false, popupCodes = false;
    // Whether the current cell of each grid may be typed into (not the face
    // and row-kind columns, not the coordinate status columns).
    bool measurementTyping = true;
    bool coordTyping = true;
    // Captions of the two reduced-view commands (SetSaveMask).
    std::string reducedZenithCaption{"вертикальный угол (от зенита) -> проложение, превышение"};
    std::string reducedHorizonCaption{
        "вертикальный угол (от горизонта) -> проложение, превышение"};
};

// The save dialog: default extension and the filter index at start.
inline constexpr std::string_view kSaveDefaultExt = format(FormatId::GreDos).saveExtension;
inline constexpr int kStartSaveFilterIndex = saveFilterIndex(FormatId::Sdr);

// The grid with the input focus; row commands act on it and on nothing else.
enum class GridFocus { None, Measurements, Coordinates };

class Editor {
public:
    explicit Editor(Ui& ui);
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    Ui& ui() { return *m_ui; }

    // --- the grids and the state that travels with them
    TextGrid StringGrid{kMeasurementColumns, 41};
    TextGrid CoordGrid{kCoordColumns, 2};

    bool Modified = false;
    bool Saved = false;
    bool ReducedView = false;
    std::string LoadFileName;
    std::string OpenFileName;
    std::string SaveFileName;
    std::string LastSaveName;
    std::vector<std::string> StationIndex;  // "row=name" per station row
    std::vector<std::string> StationList;   // station names, same order
    bool StationListEnabled = false;
    int StationListSelected = -1;
    int SelRow = 0, SelCol = 0;
    int CoordSelRow = 0, CoordSelCol = 0;
    std::string InstrumentName;
    std::string JobName;
    // The instrument of the last "01NM" record any SDR read met while the
    // program runs; no other load resets it. It decides whether SDR target
    // names lose their leading zeros.
    std::string SdrInstrumentName;
    // The local date and time that writers stamp into files; empty means the
    // system's clock (tests set a fixed one).
    std::function<std::tm()> clock;
    std::string StationCounter;
    std::string MeasurementCounter;
    std::string CoordCounter;
    std::string Caption = "Ostrel";
    bool PageControlEnabled = false;
    int ActivePage = 0;
    DeletedRowsBuffer SurBuffer;
    DeletedRowsBuffer CoordBuffer;
    // Columns 4 and 5 as they were before the switch to the reduced view.
    ReducedOriginals reducedOriginals;
    // Capacity of both buffers, 5 to 50 rows ("UndoCount").
    int UndoCount = 10;
    // The frame's state (grid colours and the like) when a window owns one;
    // the HTML table takes its colours from it, the defaults without it.
    const ShellState* Shell = nullptr;
    BufferGauge UndoGauge;
    // Set by the window whenever a grid gains or loses the focus.
    GridFocus FocusedGrid = GridFocus::None;
    Protocol protocol;
    CommandStates commands;

    // Open dialog state.
    int OpenFilterIndex = kStartOpenFilterIndex;
    std::string InitialDir;
    // Save dialog state: the filter index (from 1) picks the writer and
    // persists between saves; the filter list follows ReducedView.
    int SaveFilterIndex = kStartSaveFilterIndex;
    std::string SaveFilter;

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
    void ListBoxClick(int index);

    // --- opening files
    // The open dialog, then the dispatch on whatever file is pending, once
    // the unsaved job may go (mayReplaceJob).
    void OpenButtonClick();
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
    void ListBoxErrClick(int index);

    // --- saving files
    // Grid headers, save filter list and reduced-view captions follow
    // ReducedView; the "Save" command is disabled. The filter index stays.
    void SetSaveMask();
    // "Сохранить файл как...": the save dialog, then Save_EDITED on the chosen
    // name. True when a file was written.
    bool SaveAsButtonClick();
    // "Сохранить файл": the last target again, or a name derived from the
    // loaded file, asking before replacing an existing file. True when written.
    bool save();
    // Runs the writer the filter index selects for SaveFileName and, when it
    // wrote the file, enables "Save" and clears Modified. True when written.
    bool Save_EDITED();
    // The window is about to close: asks about unsaved changes. True when it
    // may close (the window then stores its settings).
    bool FormCloseQuery();
    // The name "Save" uses when no previous target is remembered: the loaded
    // file with the extension of the current filter; "" when there is none.
    std::string derivedSaveName() const;

    // Whether the last Save_EDITED had a writer write its file.
    bool lastSaveWritten() const { return m_lastSaveWritten; }
    void markSaveWritten() { m_lastSaveWritten = true; }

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

}  // namespace ostrel
