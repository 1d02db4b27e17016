// The editor's state in three parts: the document (what a file holds and
// what saving it needs), the view state (what the window shows of it) and,
// in edit/editor.h, the dialogs' state. Readers and writers see only the
// document; the commands of the editor see all three.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/deleted_rows.h"
#include "core/protocol.h"
#include "core/reduced_originals.h"
#include "core/textgrid.h"

namespace ostrel {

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

// The grid with the input focus; row commands act on it and on nothing else.
enum class GridFocus { None, Measurements, Coordinates };

// The job: the two grids, the names that travel with them, whether they
// were changed or saved, the rows deleted from them, and the protocol of the
// last file read or written (its lines name rows of these grids).
struct Document {
    TextGrid StringGrid{kMeasurementColumns, 41};
    TextGrid CoordGrid{kCoordColumns, 2};

    bool Modified = false;
    bool Saved = false;
    // Columns 4 and 5 hold horizontal distance and height difference.
    bool ReducedView = false;
    // Column 4 of the normal view reads as an angle from the horizon, not
    // from the zenith: the variant of the reduced view chosen last, which the
    // computed coordinates follow.
    bool VerticalFromHorizon = false;
    std::string LoadFileName;
    std::string OpenFileName;
    std::string SaveFileName;
    std::string LastSaveName;
    std::vector<std::string> StationIndex;  // "row=name" per station row
    std::string InstrumentName;
    std::string JobName;
    // The instrument of the last "01NM" record any SDR read met while the
    // program runs; no other load resets it. It decides whether SDR target
    // names lose their leading zeros.
    std::string SdrInstrumentName;
    DeletedRowsBuffer SurBuffer;
    DeletedRowsBuffer CoordBuffer;
    // Columns 4 and 5 as they were before the switch to the reduced view.
    ReducedOriginals reducedOriginals;
    Protocol protocol;
};

// What the window shows of the document: the current cells, the station
// list, the status line, the caption, the page, the focus, the commands'
// states and the deleted-rows gauge. The window renders it; nothing in a
// file depends on it.
struct ViewState {
    int SelRow = 0, SelCol = 0;
    int CoordSelRow = 0, CoordSelCol = 0;
    std::vector<std::string> StationList;  // station names, in StationIndex's order
    bool StationListEnabled = false;
    int StationListSelected = -1;
    std::string StationCounter;
    std::string MeasurementCounter;
    std::string CoordCounter;
    std::string Caption = "Ostrel";
    bool PageControlEnabled = false;
    int ActivePage = 0;
    // Set by the window whenever a grid gains or loses the focus.
    GridFocus FocusedGrid = GridFocus::None;
    CommandStates commands;
    BufferGauge UndoGauge;
};

}  // namespace ostrel
