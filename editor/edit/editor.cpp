#include "edit/editor.h"

#include <sys/stat.h>

#include <algorithm>
#include <new>

#include "core/codec.h"
#include "core/files.h"
#include "core/loadframe.h"
#include "core/numbers.h"
#include "edit/interaction.h"
#include "edit/rowops.h"
#include "formats/loaders.h"
#include "formats/writers.h"

namespace ostrel {

std::vector<std::string_view> measurementHeaders() {
    return {"№ п/п", "Пункт", "Круг", "Гориз.угол", "Верт. угол",
            "Расстояние", "H вешки", "H инстр.", "Статус", "Код"};
}

std::vector<std::string_view> coordHeaders() {
    // "Ствтус" is the caption the program has always shown.
    return {"№ п/п", "Пункт", "X", "Y", "Ствтус XY", "H", "Ствтус H", "Код"};
}

namespace {

void numberRows(TextGrid& grid, int fromRow = 1) {
    std::string n;
    for (int r = std::max(fromRow, 1); r < grid.rowCount(); ++r) {
        n.clear();
        appendInt(n, r);
        if (grid.cell(0, r) != n) grid.setCell(0, r, n);
    }
}

}  // namespace

Editor::Editor(Ui& ui) : m_ui(&ui) {
    auto mh = measurementHeaders();
    StringGrid.setRow(0, mh);
    auto ch = coordHeaders();
    CoordGrid.setRow(0, ch);
    numberRows(StringGrid);
    numberRows(CoordGrid);
    commands.toolEnabled[TbOpen] = true;
    commands.toolEnabled[TbStationList] = true;
    SaveFilter = saveFilterText(ReducedView);
    StringGrid.setRowMovedHandler([this](int from, int to) { measurementRowsMoved(*this, from, to); });
    CoordGrid.setRowMovedHandler([this](int from, int to) { coordinateRowsMoved(*this, from, to); });
    fitUndoBuffers(*this);
}

void Editor::ClearGrid(TextGrid& grid) {
    for (int r = 1; r < grid.rowCount(); ++r) grid.clearRow(r);
}

void Editor::renumberRows(TextGrid& grid, int fromRow) {
    // The rows above a change keep their numbers, as long as the row just
    // above it shows that they have them (a cleared grid has none).
    if (fromRow > 1) {
        std::string above;
        appendInt(above, fromRow - 1);
        if (fromRow - 1 >= grid.rowCount() || grid.cell(0, fromRow - 1) != above) fromRow = 1;
    }
    numberRows(grid, fromRow);
    std::string counter(&grid == &CoordGrid ? kCoordCounter : kMeasurementCounter);
    appendInt(counter, grid.rowCount() - 1);
    (&grid == &CoordGrid ? CoordCounter : MeasurementCounter) = std::move(counter);
}

void Editor::Stations() {
    StationListEnabled = true;
    StationIndex.clear();
    StationList.clear();
    StationListSelected = -1;
    for (int r = 1; r < StringGrid.rowCount(); ++r) {
        if (StringGrid.cell(ColStatus, r) != kStation) continue;
        std::string entry(StringGrid.cell(ColNumber, r));
        entry += '=';
        entry += StringGrid.cell(ColPoint, r);
        StationIndex.push_back(std::move(entry));
        StationList.emplace_back(StringGrid.cell(ColPoint, r));
    }
    StationCounter = std::string(kStationCounter) + formatInt((long long)StationIndex.size());
}

void Editor::ChangeStatus() {
    std::string_view kind = StringGrid.cell(SelCol, SelRow);
    std::string_view next;
    if (kind == kPicket) next = kStation;
    else if (kind == kStation) next = kBacksight;
    else if (kind == kBacksight) next = kPicket;
    if (!next.empty()) StringGrid.setCell(SelCol, SelRow, next);
    Stations();
    Modified = true;
    Saved = false;
}

void Editor::ChangeLP() {
    bool left = StringGrid.cell(SelCol, SelRow) == kFaceLeft;
    StringGrid.setCell(SelCol, SelRow, left ? kFaceRight : kFaceLeft);
    Modified = true;
    Saved = false;
}

void Editor::ChangeStation(int row) {
    std::string_view number = StringGrid.cell(ColNumber, row);
    for (size_t p = 0; p < StationIndex.size(); ++p) {
        std::string_view entry = StationIndex[p];
        if (entry.substr(0, entry.find('=')) != number) continue;
        std::string replaced(number);
        replaced += '=';
        replaced += StringGrid.cell(ColPoint, row);
        StationIndex[p] = std::move(replaced);
        if (p < StationList.size()) StationList[p] = std::string(StringGrid.cell(ColPoint, row));
        StationListSelected = int(p);
        break;
    }
    Modified = true;
    Saved = false;
}

void Editor::ClearUndoBuffer() {
    SurBuffer.clear();
    CoordBuffer.clear();
    UndoGauge.position = 0;
    commands.toolEnabled[TbRestoreRow] = false;
    commands.menuRestoreRow = commands.popupRestoreRow = false;
}

void Editor::SetEnableButton() {
    bool measurements = StringGrid.enabled;
    bool coordinates = CoordGrid.enabled;
    auto& t = commands.toolEnabled;
    if (measurements) {
        t[TbSaveAs] = t[TbCheck] = t[TbMask] = t[TbStationList] = true;
    } else {
        for (int i = TbSaveAs; i <= TbMask; ++i) t[size_t(i)] = false;
    }
    commands.menuSaveAs = measurements || coordinates;
    commands.menuEditVisible = measurements || coordinates;
    commands.menuCheckVisible = measurements;
    commands.clearMeasurements = measurements;
    commands.clearAll = measurements;
    commands.clearCoordinates = coordinates;
    auto& c = commands.coordPageTools;
    c.fill(false);
    c[TbLink] = c[TbOpen] = c[TbSaveAs] = c[TbStationList] = true;
}

void Editor::stationChosen(int index) {
    if (index < 0 || size_t(index) >= StationIndex.size()) return;
    // The measurement page comes up with its own tool-bar states.
    switchPage(*this, 0);
    FocusedGrid = GridFocus::Measurements;
    std::string_view entry = StationIndex[size_t(index)];
    auto row = parseInt(entry.substr(0, entry.find('=')));
    if (!row || *row < 1 || *row >= StringGrid.rowCount()) return;
    StringGrid.jumpTo(ColPoint, int(*row));
    selectMeasurementCell(*this, ColPoint, int(*row));
}

void Editor::protocolLineChosen(int index) {
    ActivePage = 0;
    if (index < 0 || size_t(index) >= protocol.lines.size()) return;
    ProtocolTarget target = protocolTarget(protocol.lines[size_t(index)]);
    // The count line and lines without a number only bring up the page; a
    // row the grid does not have leaves the current cell where it was.
    if (!target.row || *target.row < 1 || *target.row >= StringGrid.rowCount()) return;
    StringGrid.jumpTo(target.column, *target.row);
}

void Editor::openWithDialog() {
    FileDialogRequest request;
    request.filter = openFilterText();
    request.filterIndex = OpenFilterIndex;
    request.initialDir = InitialDir;
    request.defaultExt = ".gsi";
    FileDialogResult result = ui().openDialog(request);
    if (result.accepted) {
        OpenFilterIndex = result.filterIndex;
        struct stat st {};
        if (!result.path.empty() && ::stat(result.path.c_str(), &st) == 0) LoadFileName = result.path;
    }
    // A cancelled dialog tries a file that failed before once more.
    if (!LoadFileName.empty()) openFile(LoadFileName);
}

bool Editor::openFile(const std::string& name) {
    m_lastLoad = LoadOutcome::NotRead;
    if (!mayReplaceJob(name)) {
        // The person kept the job: nothing is pending any more.
        LoadFileName.clear();
        return false;
    }
    SelectLoad(name);
    return true;
}

bool Editor::loadReplacesJob(const std::string& name) const {
    std::string ext = lowerCase(extensionOf(name));
    return findLoader(ext) && !addsToJob(ext, OpenFilterIndex);
}

bool Editor::mayReplaceJob(const std::string& name) {
    if (!Modified || !loadReplacesJob(name)) return true;
    // A file that cannot be read leaves the job as it is; its message says so.
    struct stat st {};
    std::string path(trimRight(name));
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return true;
    // The same question, and the same Save-as on "Да", as when the window closes.
    return mayCloseWindow();
}

bool Editor::SelectLoad(const std::string& name) {
    m_lastLoad = LoadOutcome::NotRead;
    m_lastLoadAbandoned = false;
    // Out of memory anywhere in a load is reported, never passed on. Before
    // the grids were emptied the job stays as it was, flags included; after,
    // the frame has left them empty (a replaced job) or a coordinate list has
    // added part of its points.
    bool outOfMemory = false;
    try {
        // Paths keep their case: this file system tells Work.GSI from work.gsi.
        LoadFileName = name;
        loadFile(*this);
    } catch (const std::bad_alloc&) {
        outOfMemory = true;
    }
    const bool cut = outOfMemory || m_lastLoadAbandoned;
    if (cut) {
        LoadCut how = m_lastLoadAbandoned ? LoadCut::Emptied
                      : lastLoadOpened()  ? LoadCut::Partly
                                          : LoadCut::Unchanged;
        LoadFileName.clear();
        ui().messageBox("Ошибка...", loadOutOfMemoryText(name, how), MsgIcon::Error, MsgButtons::Ok);
    }
    // The view goes back to normal only with the grid it describes: the
    // measurement readers reset it once their file is read (LoadFrame).
    switch (m_lastLoad) {
    case LoadOutcome::Replaced:
        LastSaveName.clear();
        Modified = false;
        Saved = true;
        break;
    case LoadOutcome::Added:
        // Points added to the job are a change the close must ask about.
        LastSaveName.clear();
        Modified = true;
        Saved = false;
        break;
    case LoadOutcome::NotRead:
    case LoadOutcome::ReadNothing:
        // Nothing of the job changed: neither do its flags.
        break;
    }
    return !cut && lastLoadOpened();
}

void Editor::Msg(const std::string& name, const std::string& reason) {
    std::string text = " Файл [ " + name + " ] не найден или занят другой программой !";
    if (!reason.empty()) text += "\n" + reason;
    ui().messageBox("Ошибка...", text, MsgIcon::Error, MsgButtons::Ok);
}

void Editor::startUp(const std::vector<std::string>& args) {
    ui().progressCentre(true);
    if (!args.empty()) {
        LoadFileName.clear();
        for (const auto& a : args) {
            LoadFileName += a;
            LoadFileName += ' ';
        }
    }
    if (!LoadFileName.empty()) openFile(LoadFileName);
    ui().progressCentre(false);
}

}  // namespace ostrel
