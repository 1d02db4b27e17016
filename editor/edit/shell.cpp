#include "edit/shell.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "core/files.h"
#include "edit/editor.h"
#include "edit/rowops.h"

namespace ostrel {

void applyStartSettings(Editor& ed, ShellState& shell, const EditorSettings& s, bool linkPresent) {
    shell.StationsListShown = s.stationsList;
    shell.ColorSt = s.colorSt;
    shell.ColorCur = s.colorCur;
    shell.ColorRow = s.colorRow;
    ed.UndoCount = s.undoCount;
    ed.commands.linkVisible = linkPresent;
    ed.commands.toolEnabled[TbLink] = linkPresent;
    ed.commands.toolEnabled[TbStationList] = true;
    fitUndoBuffers(ed);
}

EditorSettings settingsToStore(const Editor& ed, const ShellState& shell, EditorSettings window) {
    window.stationsList = shell.StationsListShown;
    window.colorSt = shell.ColorSt;
    window.colorCur = shell.ColorCur;
    window.colorRow = shell.ColorRow;
    window.undoCount = ed.UndoCount;
    return window;
}

void enableRowCommands(Editor& ed) {
    auto& c = ed.commands;
    c.toolEnabled[TbInsertRow] = c.toolEnabled[TbDeleteRow] = c.toolEnabled[TbDeleteRows] = true;
    c.menuInsertRow = c.menuDeleteRow = true;
    // The measurement grid's own delete item goes with the other two; only a
    // deletion down to one data row takes it away again.
    c.popupDeleteRow = true;
}

void dragRow(Editor& ed, TextGrid& grid, int from, int to) {
    int last = grid.rowCount() - 1;
    if (from < 1 || to < 1 || from > last || to > last || from == to) return;
    grid.moveRow(from, to);
    ed.Modified = true;
    ed.Saved = false;
}

namespace {

bool askWarning(Editor& ed, std::string_view question) {
    return ed.ui().messageBox(std::string(kShellTitle), std::string(question), MsgIcon::Warning,
                              MsgButtons::YesNo) == MsgAnswer::Yes;
}

}  // namespace

void resetCoordinates(Editor& ed) {
    if (!ed.CoordGrid.enabled) return;
    if (!askWarning(ed, kClearCoordQuestion)) return;
    // The measurement grid fills the work area alone again.
    ed.ActivePage = 0;
    ed.PageControlEnabled = false;
    ed.CoordGrid.enabled = false;
    ed.SetEnableButton();
    ed.ClearUndoBuffer();
    ed.ClearGrid(ed.CoordGrid);
    ed.CoordGrid.setRowCount(2);
    ed.CoordCounter = std::string(kCoordCounter) + "0";
    ed.Caption = std::string(kShellTitle);
    if (ed.StringGrid.enabled) ed.FocusedGrid = GridFocus::Measurements;
    else if (ed.FocusedGrid == GridFocus::Coordinates) ed.FocusedGrid = GridFocus::None;
    ed.Modified = ed.StringGrid.enabled;
}

void resetMeasurements(Editor& ed) {
    if (!ed.StringGrid.enabled) return;
    if (!askWarning(ed, kClearSurQuestion)) return;
    ed.InstrumentName.clear();
    ed.ActivePage = 0;
    ed.StringGrid.enabled = false;
    ed.StationList.clear();
    ed.StationListSelected = -1;
    ed.StationListEnabled = false;
    ed.SetEnableButton();
    ed.ClearUndoBuffer();
    // Every cell of the data rows goes, the row numbers too; the rows stay.
    ed.ClearGrid(ed.StringGrid);
    for (int r = 1; r < ed.StringGrid.rowCount(); ++r) ed.StringGrid.setCell(ColNumber, r, "");
    ed.reducedOriginals.clear();  // no row is left to give its texts back to
    ed.MeasurementCounter = std::string(kMeasurementCounter) + "0";
    ed.Caption = std::string(kShellTitle);
    if (ed.FocusedGrid == GridFocus::Measurements) ed.FocusedGrid = GridFocus::None;
    ed.Modified = ed.CoordGrid.enabled;
}

void resetAll(Editor& ed) {
    if (ed.CoordGrid.enabled) resetCoordinates(ed);
    if (ed.StringGrid.enabled) resetMeasurements(ed);
}

namespace {

void pickColor(Editor& ed, std::uint32_t& color) {
    if (auto chosen = ed.ui().colorDialog(color)) color = *chosen & 0xffffff;
}

}  // namespace

void chooseCursorColour(Editor& ed, ShellState& shell) { pickColor(ed, shell.ColorCur); }
void chooseStationColour(Editor& ed, ShellState& shell) { pickColor(ed, shell.ColorSt); }
void chooseRowColour(Editor& ed, ShellState& shell) { pickColor(ed, shell.ColorRow); }

void restoreDefaultColours(Editor& ed, ShellState& shell) {
    if (ed.ui().messageBox(std::string(kShellTitle), std::string(kDefaultColorsQuestion),
                           MsgIcon::Question, MsgButtons::YesNo) == MsgAnswer::Yes)
        Color(shell);
}

void Color(ShellState& shell) {
    shell.ColorSt = kDefaultColorSt;
    shell.ColorCur = kDefaultColorCur;
    shell.ColorRow = kDefaultColorRow;
}

void toggleStationList(ShellState& shell) { shell.StationsListShown = !shell.StationsListShown; }

void chooseWorkDir(Editor& ed, SettingsStore& store) {
    std::string preset = store.readString(SettingsKey::Durvik, "WorkDir").value_or("");
    auto folder = ed.ui().folderDialog(std::string(kWorkDirCaption), std::string(kWorkDirTitle), preset);
    if (folder && !folder->empty()) store.writeString(SettingsKey::Durvik, "WorkDir", *folder);
}

void toggleRememberWorkDir(ShellState& shell, SettingsStore& store) {
    shell.RememberWorkDir = !shell.RememberWorkDir;
    store.writeBool(SettingsKey::Durvik, "Checked", shell.RememberWorkDir);
}

void exportSettings(Editor& ed, SettingsStore& store, const std::string& folder) {
    std::string path = folder.empty() ? std::string(kExportFileName)
                                      : folder + "/" + std::string(kExportFileName);
    std::string bytes = utf16leWithBom(settingsRegText(store));
    errno = 0;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f != nullptr;
    int error = errno;
    if (f) {
        ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        if (!ok) error = errno;
        if (std::fclose(f) != 0 && ok) {
            ok = false;
            error = errno;
        }
    }
    if (!ok) {
        ed.ui().messageBox("Ошибка...", std::strerror(error ? error : EIO), MsgIcon::Error,
                           MsgButtons::Ok);
        return;
    }
    ed.ui().messageBox(std::string(kShellTitle), std::string(kExportDoneMessage),
                       MsgIcon::Information, MsgButtons::Ok);
}

// --- association

namespace {

constexpr std::string_view kPackageFileName = "ostrel.xml";
constexpr std::string_view kDefaultsSection = "[Default Applications]";

std::string mimeTypeOf(std::string_view ext) {
    return "application/x-ostrel-" + std::string(ext.substr(1));
}

std::string desktopPath(const AssociationPlaces& p) {
    return p.dataHome + "/applications/" + std::string(kDesktopFileName);
}
std::string packagePath(const AssociationPlaces& p) {
    return p.dataHome + "/mime/packages/" + std::string(kPackageFileName);
}
std::string mimeappsPath(const AssociationPlaces& p) { return p.configHome + "/mimeapps.list"; }

// The Exec line: the program in quotes (with the characters that the quotes
// do not protect escaped), then the file. Backslashes are doubled once more
// because the desktop file's string values are escaped themselves.
std::string execLine(const std::string& program) {
    std::string quoted = "\"";
    for (char ch : program) {
        if (ch == '"' || ch == '`' || ch == '$') quoted += '\\';
        if (ch == '\\') quoted += "\\\\\\";
        quoted += ch;
    }
    quoted += "\" %f";
    return quoted;
}

void makeDirs(const std::string& path) {
    for (size_t i = 1; i <= path.size(); ++i)
        if (i == path.size() || path[i] == '/') ::mkdir(path.substr(0, i).c_str(), 0755);
}

bool writeText(const std::string& path, const std::string& text) {
    makeDirs(path.substr(0, path.rfind('/')));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return bool(out);
}

std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

std::vector<std::string> readLines(const std::string& path) {
    std::string bytes;
    std::vector<std::string> lines;
    if (!readWholeFile(path, bytes)) return lines;
    for (auto l : splitLines(bytes)) lines.emplace_back(l);
    return lines;
}

bool isOurDefault(const std::string& line) {
    for (auto ext : kAssociatedExtensions)
        if (line.rfind(mimeTypeOf(ext) + "=", 0) == 0) return true;
    return false;
}

// mimeapps.list with our defaults put in (or taken out); every other line stays.
void updateMimeapps(const AssociationPlaces& p, bool add) {
    std::string path = mimeappsPath(p);
    std::vector<std::string> lines = readLines(path);
    std::vector<std::string> kept;
    for (auto& l : lines)
        if (!isOurDefault(l)) kept.push_back(l);
    if (add) {
        std::vector<std::string> ours;
        for (auto ext : kAssociatedExtensions)
            ours.push_back(mimeTypeOf(ext) + "=" + std::string(kDesktopFileName));
        auto section = kept.begin();
        while (section != kept.end() && *section != kDefaultsSection) ++section;
        if (section == kept.end()) {
            if (!kept.empty() && !kept.back().empty()) kept.emplace_back();
            kept.emplace_back(kDefaultsSection);
            section = kept.end() - 1;
        }
        kept.insert(section + 1, ours.begin(), ours.end());
    }
    // A file that holds nothing but empty sections is ours alone: it goes.
    bool empty = true;
    for (auto& l : kept)
        if (!l.empty() && l.front() != '[') empty = false;
    if (empty) {
        std::remove(path.c_str());
        return;
    }
    std::string text;
    for (auto& l : kept) text += l + "\n";
    writeText(path, text);
}

void associate(const AssociationPlaces& p) {
    std::string package =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    std::string types;
    for (auto ext : kAssociatedExtensions) {
        package += "  <mime-type type=\"" + mimeTypeOf(ext) + "\">\n";
        package += "    <comment>" + std::string(kFileTypeName) + "</comment>\n";
        package += "    <glob pattern=\"*" + std::string(ext) + "\"/>\n";
        package += "  </mime-type>\n";
        types += mimeTypeOf(ext) + ";";
    }
    package += "</mime-info>\n";
    writeText(packagePath(p), package);

    std::string entry = "[Desktop Entry]\n"
                        "Type=Application\n"
                        "Name=Ostrel\n"
                        "GenericName=" + std::string(kFileTypeName) + "\n"
                        "Comment=" + std::string(kFileTypeName) + "\n"
                        "Exec=" + execLine(p.program) + "\n"
                        "Terminal=false\n"
                        "MimeType=" + types + "\n";
    writeText(desktopPath(p), entry);
    updateMimeapps(p, true);
}

void unassociate(const AssociationPlaces& p) {
    std::remove(packagePath(p).c_str());
    std::remove(desktopPath(p).c_str());
    updateMimeapps(p, false);
    // Folders the association made and nothing else uses.
    for (auto dir : {"/mime/packages", "/mime", "/applications"})
        ::rmdir((p.dataHome + dir).c_str());
}

std::string envOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : fallback;
}

}  // namespace

AssociationPlaces associationPlacesFromEnvironment(const std::string& program) {
    std::string home = envOr("HOME", ".");
    return {envOr("XDG_DATA_HOME", home + "/.local/share"),
            envOr("XDG_CONFIG_HOME", home + "/.config"), program};
}

bool isAssociated(const AssociationPlaces& p) {
    std::string expected = lower("Exec=" + execLine(p.program));
    for (auto& l : readLines(desktopPath(p)))
        if (lower(l) == expected) return true;
    return false;
}

void toggleFileAssociation(ShellState& shell, const AssociationPlaces& places) {
    if (shell.Associated) unassociate(places);
    else associate(places);
    shell.Associated = !shell.Associated;
}

std::optional<MemoryStatus> memoryStatus(std::string_view meminfo) {
    long long total = -1, available = -1, free = -1;
    for (auto line : splitLines(meminfo)) {
        auto colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        std::string_view name = line.substr(0, colon);
        long long* field = name == "MemTotal" ? &total
                           : name == "MemAvailable" ? &available
                           : name == "MemFree" ? &free
                                               : nullptr;
        if (!field) continue;
        std::string rest(line.substr(colon + 1));
        char* end = nullptr;
        long long v = std::strtoll(rest.c_str(), &end, 10);
        if (end != rest.c_str() && v >= 0) *field = v;
    }
    if (available < 0) available = free;
    if (total <= 0 || available < 0 || available > total) return std::nullopt;
    MemoryStatus m;
    m.totalKb = total;
    m.loadPercent = int((total - available) * 100 / total);
    return m;
}

}  // namespace ostrel
