#include "edit/shell.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

std::string mimeTypeOf(std::string_view ext) {
    if (!ext.empty() && ext.front() == '.') ext.remove_prefix(1);
    return "application/x-ostrel-" + std::string(ext);
}

std::string mimePackageText() {
    std::string package =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    for (auto ext : kAssociatedExtensions) {
        package += "  <mime-type type=\"" + mimeTypeOf(ext) + "\">\n";
        package += "    <comment>Total station file</comment>\n";
        package += "    <comment xml:lang=\"ru\">" + std::string(kFileTypeName) + "</comment>\n";
        // Every one of them is text: a text editor is offered too, and a file
        // the magic below does not recognise still reads as text rather than
        // as the camera image its extension might also mean.
        package += "    <sub-class-of type=\"text/plain\"/>\n";
        package += "    <glob pattern=\"*" + std::string(ext) + "\"/>\n";
        // A Nikon file starts with a comment record; camera images (.raw) and
        // RDF documents (.rdf) never do.
        if (ext == ".raw" || ext == ".rdf")
            package += "    <magic priority=\"60\">\n"
                       "      <match type=\"string\" offset=\"0\" value=\"CO,\"/>\n"
                       "    </magic>\n";
        package += "  </mime-type>\n";
    }
    package += "</mime-info>\n";
    return package;
}

namespace {

constexpr std::string_view kDefaultsSection = "[Default Applications]";
// The mark of a desktop entry the association wrote (and may take away again).
constexpr std::string_view kMadeByAssociation = "X-Ostrel-Association=true";

std::string desktopPath(const AssociationPlaces& p) {
    return p.dataHome + "/applications/" + std::string(kDesktopFileName);
}
std::string packagePath(const AssociationPlaces& p) {
    return p.dataHome + "/mime/packages/" + std::string(kMimePackageFileName);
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
    out.close();
    return bool(out);
}

bool isFile(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isDir(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The names in a folder, without "." and ".."; none when it cannot be read.
std::vector<std::string> folderNames(const std::string& path) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(path.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..") names.push_back(n);
        }
        ::closedir(d);
    }
    return names;
}

bool endsWith(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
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

bool hasLine(const std::vector<std::string>& lines, std::string_view line) {
    for (auto& l : lines)
        if (l == line) return true;
    return false;
}

// The person's own desktop entry under our name was written by the
// association (now with its mark; before the mark, by its two texts), not by
// the person or a menu editor.
bool entryIsOurs(const std::vector<std::string>& lines) {
    return hasLine(lines, kMadeByAssociation) ||
           (hasLine(lines, "GenericName=" + std::string(kFileTypeName)) &&
            hasLine(lines, "Comment=" + std::string(kFileTypeName)));
}

bool isOurDefault(const std::string& line) {
    for (auto ext : kAssociatedExtensions)
        if (line.rfind(mimeTypeOf(ext) + "=", 0) == 0) return true;
    return false;
}

// mimeapps.list with our defaults put in (or taken out); every other line stays.
bool updateMimeapps(const AssociationPlaces& p, bool add) {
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
        return true;
    }
    if (!add && kept.size() == lines.size()) return true;  // nothing of ours was there
    std::string text;
    for (auto& l : kept) text += l + "\n";
    return writeText(path, text);
}

bool allDefaultsOurs(const AssociationPlaces& p) {
    auto lines = readLines(mimeappsPath(p));
    for (auto ext : kAssociatedExtensions)
        if (!hasLine(lines, mimeTypeOf(ext) + "=" + std::string(kDesktopFileName))) return false;
    return true;
}

// Runs a program with its arguments, the standard input empty, and collects
// its standard output and error. Not started: nullopt (`missing` says
// whether for want of the program).
struct ToolRun {
    int status = 0;  // the exit status; 128 + the signal when one ended it
    std::string output;
};
std::optional<ToolRun> runTool(const std::vector<std::string>& args, bool& missing) {
    missing = false;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    int rc = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        missing = rc == ENOENT;
        return std::nullopt;
    }
    ToolRun run;
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n > 0) run.output.append(buffer, size_t(n));
        else if (n == 0 || errno != EINTR) break;
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return std::nullopt;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

// Runs a database tool on `folder`; what went wrong goes to `problems`. A
// tool that is not installed is no failure: nothing on the desktop reads a
// database that tool would make.
void runDatabaseTool(const std::string& tool, const std::string& folder, std::string& problems) {
    bool missing = false;
    auto run = runTool({tool, folder}, missing);
    if (missing) return;
    std::string what;
    if (!run) what = std::strerror(errno ? errno : EIO);
    else if (run->status != 0) {
        what = "код завершения " + std::to_string(run->status);
        std::string out = run->output;
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
        if (!out.empty()) what += ": " + out;
    } else return;
    problems += tool + " " + folder + ": " + what + "\n";
}

// The files update-mime-database makes from the packages.
constexpr const char* kMimeDatabaseFiles[] = {
    "aliases", "generic-icons", "globs", "globs2", "icons", "magic", "mime.cache",
    "subclasses", "treemagic", "types", "version", "XMLnamespaces"};

// Brings the person's MIME database in line with its packages. With no
// package left the database describes nothing: its files go, and the
// folders with them when nothing else is in them.
void refreshMimeDatabase(const AssociationPlaces& p, std::string& problems) {
    std::string mime = p.dataHome + "/mime";
    std::string packages = mime + "/packages";
    if (!folderNames(packages).empty()) {
        if (p.updateDatabases) runDatabaseTool("update-mime-database", mime, problems);
        return;
    }
    if (!isDir(mime)) return;
    for (const char* f : kMimeDatabaseFiles) ::unlink((mime + "/" + f).c_str());
    // One folder per media type, holding one generated file per type.
    for (auto& media : folderNames(mime)) {
        std::string folder = mime + "/" + media;
        if (media == "packages" || !isDir(folder)) continue;
        for (auto& name : folderNames(folder))
            if (endsWith(name, ".xml")) ::unlink((folder + "/" + name).c_str());
        ::rmdir(folder.c_str());
    }
    ::rmdir(packages.c_str());
    ::rmdir(mime.c_str());
}

// The same for the desktop entries' cache of types.
void refreshDesktopDatabase(const AssociationPlaces& p, std::string& problems) {
    std::string apps = p.dataHome + "/applications";
    auto names = folderNames(apps);
    bool entries = false;
    for (auto& n : names)
        if (n != "mimeinfo.cache") entries = true;
    if (entries) {
        if (p.updateDatabases) runDatabaseTool("update-desktop-database", apps, problems);
        return;
    }
    if (!isDir(apps)) return;
    ::unlink((apps + "/mimeinfo.cache").c_str());
    ::rmdir(apps.c_str());
}

std::string notWritten(const std::string& path) {
    return "Не удалось записать " + path + ": " + std::strerror(errno ? errno : EIO) + "\n";
}

// Takes away the person's entry and package of ours; true when something went.
bool removeOwnEntries(const AssociationPlaces& p) {
    bool removed = ::unlink(packagePath(p).c_str()) == 0;
    if (isFile(desktopPath(p)) && entryIsOurs(readLines(desktopPath(p))))
        removed = ::unlink(desktopPath(p).c_str()) == 0 || removed;
    return removed;
}

std::string associate(const AssociationPlaces& p) {
    std::string problems;
    if (!p.installedDataDir.empty()) {
        // The installation's entry and types serve; copies of the person's
        // own (from a copy of the program run before) would hide them.
        if (removeOwnEntries(p)) {
            refreshMimeDatabase(p, problems);
            refreshDesktopDatabase(p, problems);
        }
        errno = 0;
        if (!updateMimeapps(p, true)) problems += notWritten(mimeappsPath(p));
        return problems;
    }
    std::string types;
    for (auto ext : kAssociatedExtensions) types += mimeTypeOf(ext) + ";";
    std::string entry = "[Desktop Entry]\n"
                        "Type=Application\n"
                        "Name=Ostrel\n"
                        "GenericName=" + std::string(kFileTypeName) + "\n"
                        "Comment=" + std::string(kFileTypeName) + "\n"
                        "Exec=" + execLine(p.program) + "\n"
                        "Terminal=false\n"
                        "MimeType=" + types + "\n" +
                        std::string(kMadeByAssociation) + "\n";
    errno = 0;
    if (!writeText(packagePath(p), mimePackageText())) problems += notWritten(packagePath(p));
    errno = 0;
    if (!writeText(desktopPath(p), entry)) problems += notWritten(desktopPath(p));
    errno = 0;
    if (!updateMimeapps(p, true)) problems += notWritten(mimeappsPath(p));
    refreshMimeDatabase(p, problems);
    refreshDesktopDatabase(p, problems);
    return problems;
}

std::string unassociate(const AssociationPlaces& p) {
    std::string problems;
    removeOwnEntries(p);
    errno = 0;
    if (!updateMimeapps(p, false)) problems += notWritten(mimeappsPath(p));
    refreshMimeDatabase(p, problems);
    refreshDesktopDatabase(p, problems);
    return problems;
}

std::string envOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : fallback;
}

std::string parentOf(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}

}  // namespace

std::string installedDataDirOf(const std::string& program) {
    std::string folder = parentOf(program);               // <prefix>/libexec/ostrel
    if (folder.empty() || folder.substr(folder.rfind('/') + 1) != "ostrel") return {};
    std::string lib = parentOf(folder);                   // <prefix>/libexec
    if (lib.empty() || lib.substr(lib.rfind('/') + 1) != "libexec") return {};
    std::string share = parentOf(lib) + "/share";
    if (isFile(share + "/applications/" + std::string(kDesktopFileName)) &&
        isFile(share + "/mime/packages/" + std::string(kMimePackageFileName)))
        return share;
    return {};
}

AssociationPlaces associationPlacesFromEnvironment(const std::string& program) {
    std::string home = envOr("HOME", ".");
    return {envOr("XDG_DATA_HOME", home + "/.local/share"),
            envOr("XDG_CONFIG_HOME", home + "/.config"), program, installedDataDirOf(program)};
}

bool isAssociated(const AssociationPlaces& p) {
    auto entry = readLines(desktopPath(p));
    if (!p.installedDataDir.empty())
        return allDefaultsOurs(p) && !(isFile(desktopPath(p)) && entryIsOurs(entry));
    std::string expected = lower("Exec=" + execLine(p.program));
    for (auto& l : entry)
        if (lower(l) == expected) return true;
    return false;
}

std::string toggleFileAssociation(ShellState& shell, const AssociationPlaces& places) {
    std::string problems = shell.Associated ? unassociate(places) : associate(places);
    shell.Associated = !shell.Associated;
    return problems;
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
