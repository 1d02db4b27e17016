// The save commands of the editor: the dialog, "Save", the dispatch to the
// writers and the question when the window closes with unsaved changes.
#include <sys/stat.h>

#include <initializer_list>
#include <new>

#include "core/files.h"
#include "edit/editor.h"
#include "edit/shell.h"
#include "formats/writers.h"

namespace ostrel {

namespace {

constexpr std::string_view kReducedZenith[2] = {
    "вертикальный угол (от зенита) -> проложение, превышение",
    "проложение, превышение -> вертикальный угол (от зенита)"};
constexpr std::string_view kReducedHorizon[2] = {
    "вертикальный угол (от горизонта) -> проложение, превышение",
    "проложение, превышение -> вертикальный угол (от горизонта)"};

// Whether an enabled grid has a data row with a value of its own in one of
// `columns`: "-" is no value, and the face and row kind, which every new or
// empty row carries, are not asked about.
bool holdsData(const TextGrid& g, std::initializer_list<int> columns) {
    if (!g.enabled) return false;
    for (int r = 1; r < g.rowCount(); ++r) {
        for (int c : columns) {
            std::string_view cell = trim(g.cell(c, r));
            if (!cell.empty() && cell != "-") return true;
        }
    }
    return false;
}

// Whether the writer has anything true to write. A job that read as empty
// would come out as rows of defaults ("???" at 0°) that look like
// observations. The writers that carry the coordinate grid too (SDR, RAW and
// the field book) skip a measurement grid without data and write the known
// points alone.
bool hasSomethingToWrite(const Editor& ed, const WriterEntry& writer) {
    if (holdsData(ed.StringGrid, {ColPoint, ColHz, ColV, ColDist, ColReflector, ColInstrument, ColCode}))
        return true;
    return writer.writesPoints && holdsData(ed.CoordGrid, {1, 2, 3, 5});
}

bool fileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// The folder part of a path, without the last "/"; "" for a bare name.
std::string folderPart(std::string_view path) {
    size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return {};
    return std::string(path.substr(0, slash == 0 ? 1 : slash));
}

}  // namespace

void Editor::SetSaveMask() {
    StringGrid.setCell(ColV, 0, ReducedView ? "Пролож." : "Верт. угол");
    StringGrid.setCell(ColDist, 0, ReducedView ? "Превыш." : "Расстояние");
    SaveFilter = saveFilterText(ReducedView);
    commands.reducedZenithCaption = std::string(kReducedZenith[ReducedView]);
    commands.reducedHorizonCaption = std::string(kReducedHorizon[ReducedView]);
    commands.toolEnabled[TbSave] = false;
    commands.menuSave = false;
}

bool Editor::saveWithDialog() {
    // The proposed name is the loaded file's name up to its first ".".
    std::string_view file = fileNamePart(OpenFileName);
    size_t dot = file.find('.');
    FileDialogRequest request;
    request.fileName = dot == std::string_view::npos ? std::string() : std::string(file.substr(0, dot));
    request.initialDir = folderPart(OpenFileName);
    if (request.initialDir.empty()) request.initialDir = InitialDir;
    SetSaveMask();
    request.filter = SaveFilter;
    request.filterIndex = SaveFilterIndex;
    request.defaultExt = std::string(kSaveDefaultExt);
    FileDialogResult result = ui().saveDialog(request);

    bool written = false;
    if (result.accepted && !result.path.empty()) {
        SaveFilterIndex = result.filterIndex;
        SaveFileName = result.path;
        written = Save_EDITED();
    }
    SaveFileName.clear();
    return written;
}

std::string Editor::derivedSaveName() const {
    const WriterEntry* entry = findWriter(ReducedView, SaveFilterIndex);
    if (!entry || OpenFileName.empty()) return {};
    std::string_view path = OpenFileName;
    size_t nameStart = path.size() - fileNamePart(path).size();
    size_t dot = path.rfind('.');
    if (dot != std::string_view::npos && dot >= nameStart) path = path.substr(0, dot);
    return std::string(path) + std::string(entry->extension);
}

bool Editor::save() {
    SaveFileName = LastSaveName;
    if (SaveFileName.empty()) SaveFileName = derivedSaveName();
    bool written = false;
    if (!SaveFileName.empty()) {
        bool replace = true;
        if (fileExists(SaveFileName)) {
            replace = ui().messageBox("Сохранение",
                                      "Файл " + SaveFileName + " уже существует.\nЗаменить его?",
                                      MsgIcon::Warning, MsgButtons::YesNo) == MsgAnswer::Yes;
        }
        if (replace) written = Save_EDITED();
    }
    // The name belongs to this save only; a failed save must not leave it for
    // the next Save-as to pick up.
    SaveFileName.clear();
    return written;
}

SaveTarget Editor::saveTarget() {
    return SaveTarget{SaveFileName, ui(), protocol, StringGrid.rowCount()};
}

bool Editor::Save_EDITED() {
    m_lastSaveWritten = false;
    const WriterEntry* entry = findWriter(ReducedView, SaveFilterIndex);
    if (!entry || !entry->save) return false;
    if (!hasSomethingToWrite(*this, *entry)) {
        ui().messageBox("Ошибка...", "Файл " + SaveFileName + " не записан: в задании нет измерений.",
                        MsgIcon::Error, MsgButtons::Ok);
        return false;
    }
    // Out of memory: the frame has removed its temporary file and the old
    // file is as it was; the job is untouched.
    try {
        const WriteInput input{.doc = *this,
                               .variant = entry->variant,
                               .output = saveTarget(),
                               .options = SaveOptions{.reports = entry->reports},
                               .clock = clock,
                               .colours = Shell};
        m_lastSaveWritten = entry->save(input);
    } catch (const std::bad_alloc&) {
        ui().messageBox("Ошибка...", "Не удалось сохранить файл " + SaveFileName + " : недостаточно памяти",
                        MsgIcon::Error, MsgButtons::Ok);
    }
    // Only a file that was really written makes the data count as saved;
    // otherwise closing the window would drop the user's changes.
    if (!m_lastSaveWritten) return false;
    // The file is in place: out of memory from here on can only leave the
    // caption, the name for "Save" or the protocol's count line behind.
    if (entry->reports) {
        try {
            Caption = "Ostrel -> " + std::string(fileNamePart(SaveFileName));
            LastSaveName = SaveFileName;
            SaveFileName.clear();
            protocol.finish();
        } catch (const std::bad_alloc&) {
        }
    }
    commands.toolEnabled[TbSave] = true;
    commands.menuSave = true;
    commands.measurementPageTools[TbSave] = StringGrid.enabled;
    commands.coordPageTools[TbSave] = CoordGrid.enabled;
    Modified = false;
    Saved = true;
    return true;
}

bool Editor::mayCloseWindow() {
    if (!Modified) return true;
    switch (ui().messageBox("Ostrel", "Данные изменены, сохранить измерения ? ", MsgIcon::Question,
                            MsgButtons::YesNoCancel)) {
    case MsgAnswer::No:
        return true;
    case MsgAnswer::Yes:
    case MsgAnswer::Ok:
        return saveWithDialog();
    default:
        return false;
    }
}

}  // namespace ostrel
