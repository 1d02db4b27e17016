#include "convert.h"

#include <ostream>
#include <string_view>

#include "core/codec.h"
#include "core/dump.h"
#include "core/editor.h"
#include "core/files.h"
#include "core/numbers.h"
#include "edit/check.h"
#include "edit/reduced.h"
#include "formats/loaders.h"
#include "formats/writers.h"

namespace ostrel {

namespace {

constexpr const char* kUsage =
    "Usage:\n"
    "  ostrel-convert --dump [--open-filter NAME] [--reduced zenith|horizon] INPUT\n"
    "  ostrel-convert [--open-filter NAME] [--reduced zenith|horizon] INPUT\n"
    "                 --to FORMAT OUTPUT\n"
    "  ostrel-convert --check [--open-filter NAME] INPUT\n"
    "  ostrel-convert --help\n"
    "\n"
    "Reads a total-station file exactly as the editor opens it, then prints what\n"
    "the editor would hold, checks the measurements as the editor's\n"
    "\"Проверка измерений\" does, or saves it in another format as the editor's\n"
    "\"Сохранить файл как...\" does.\n"
    "\n"
    "  --dump              print both grids, the editor state and the import\n"
    "                      protocol as UTF-8 text with tab-separated cells:\n"
    "                        [measurements] rows=N enabled=0|1, one line per row\n"
    "                        [coordinates] rows=N enabled=0|1, one line per row\n"
    "                        [state] Caption, InstrumentName, JobName, Stations,\n"
    "                        Measurements, Coordinates, StationIndex (joined by |)\n"
    "                        [protocol] caption=... visible=0|1, one line per message\n"
    "  --to FORMAT OUTPUT  write the measurements to OUTPUT in FORMAT, the save\n"
    "                      dialog's file type (or its number 1 to 9):\n"
    "                        gre-dos  Leica GRE for CredoDat DOS\n"
    "                        gre-3x   Leica GRE for CredoDat 3.x\n"
    "                        sdr      Sokkia SDR33/31\n"
    "                        rdf      Nikon RAW v2.0\n"
    "                        m5       Trimble M5\n"
    "                        gts7     Topcon GTS-7\n"
    "                        fbk      AutoCAD Civil 3D field book\n"
    "                        html     HTML table (written to OUTPUT with its\n"
    "                                 extension replaced by .htm)\n"
    "                        xls      XLS table\n"
    "                      An existing OUTPUT is replaced only once the new file\n"
    "                      is complete. The import and export protocols (cells\n"
    "                      that were unreadable and got a default) go to stderr.\n"
    "  --reduced VARIANT   before --dump or --to, replace the vertical angle and\n"
    "                      slope distance of every observation by horizontal\n"
    "                      distance and height difference, reading the angle as\n"
    "                      a zenith angle (zenith) or from the horizon (horizon),\n"
    "                      as the editor's reduced view does; --to then accepts\n"
    "                      only m5, gts7, html and xls\n"
    "  --check             check the measurements for missing and doubtful values\n"
    "                      and print the findings to stdout, one line each\n"
    "                      (\"№ п/п 12 - высота вешки\"), then the count line, or\n"
    "                      \"Ошибок не найдено !\" when there is nothing to report.\n"
    "                      A file without measurements has nothing to check.\n"
    "  --open-filter NAME  the open dialog's file type, which decides how .txt\n"
    "                      and .dat files are read: leica, sokkia, nikon,\n"
    "                      geodimeter, topcon, trimble, 3ta5, coords, or its\n"
    "                      number 1 to 8 (default 2, as the editor starts)\n"
    "  --help              print this text\n"
    "\n"
    "The reader is chosen by the extension of INPUT, in any case: .gsi, .gre and\n"
    "the others the editor opens. Messages the editor would show in a box are\n"
    "printed on stderr.\n"
    "\n"
    "Exit status: 0 done (also when a protocol was printed; for --check: nothing\n"
    "found); 1 INPUT could not be read or has no reader, FORMAT has no writer\n"
    "yet, or OUTPUT could not be written (it is then left as it was); 2 usage\n"
    "error; 3 --check found something.\n";

// Open filter names, by filter index from 1.
constexpr std::string_view kFilterNames[] = {"leica",  "sokkia",  "nikon", "geodimeter",
                                             "topcon", "trimble", "3ta5",  "coords"};

// Answers the editor's questions without a person: boxes go to stderr,
// dialogs are cancelled, questions are answered Yes.
class ConsoleUi : public Ui {
public:
    explicit ConsoleUi(std::ostream& err) : m_err(err) {}

    MsgAnswer messageBox(const std::string& title, const std::string& text, MsgIcon icon,
                         MsgButtons buttons) override {
        m_err << title << ": " << text << '\n';
        if (icon == MsgIcon::Error) m_errorShown = true;
        return buttons == MsgButtons::Ok ? MsgAnswer::Ok : MsgAnswer::Yes;
    }
    std::optional<std::string> inputBox(const std::string&, const std::string&,
                                        const std::string&) override {
        return std::nullopt;
    }
    FileDialogResult openDialog(const FileDialogRequest&) override { return {}; }
    FileDialogResult saveDialog(const FileDialogRequest&) override { return {}; }
    void progressShow(const std::string&) override {}
    void progressSetMax(long long) override {}
    void progressSetPosition(long long) override {}
    void progressHide() override {}
    void progressCentre(bool) override {}
    void busyCursor(bool) override {}

    bool errorShown() const { return m_errorShown; }

private:
    std::ostream& m_err;
    bool m_errorShown = false;
};

// Save formats of the normal view, by filter index from 1.
constexpr std::string_view kFormatNames[] = {"gre-dos", "gre-3x", "sdr",  "rdf", "m5",
                                             "gts7",    "fbk",    "html", "xls"};

std::optional<int> formatIndex(std::string_view name) {
    std::string lower = lowerCase(name);
    for (size_t i = 0; i < std::size(kFormatNames); ++i)
        if (lower == kFormatNames[i]) return int(i + 1);
    if (auto n = parseInt(name); n && *n >= 1 && *n <= int(std::size(kFormatNames))) return int(*n);
    return std::nullopt;
}

// The reduced-view variants of --reduced.
enum class Reduced { None, Zenith, Horizon };

// The filter index of a normal-list format in the list of the current view;
// nothing when that view does not offer it.
std::optional<int> indexInView(bool reducedView, int normalIndex) {
    const WriterEntry* normal = findWriter(false, normalIndex);
    if (!normal || !reducedView) return normal ? std::optional<int>(normalIndex) : std::nullopt;
    for (const auto& e : writerTable(reducedView))
        if (e.name == normal->name) return e.filterIndex;
    return std::nullopt;
}

// The protocol window's content, for a person reading stderr.
void printProtocol(std::ostream& err, const Protocol& protocol) {
    if (protocol.lines.empty()) return;
    err << protocol.caption << '\n';
    for (const auto& line : protocol.lines) err << line << '\n';
}

std::optional<int> filterIndex(std::string_view name) {
    std::string lower = lowerCase(name);
    for (size_t i = 0; i < std::size(kFilterNames); ++i)
        if (lower == kFilterNames[i]) return int(i + 1);
    if (auto n = parseInt(name); n && *n >= 1 && *n <= 8) return int(*n);
    return std::nullopt;
}

// Exit status of --check when it found something.
constexpr int kCheckFound = 3;

// The measurement check on a loaded file: the findings (without the window's
// caption) on stdout.
int runCheck(Editor& editor, const std::string& input, std::ostream& out, std::ostream& err) {
    printProtocol(err, editor.protocol);  // the import protocol, if the reader wrote one
    if (!editor.StringGrid.enabled) {
        err << "ostrel-convert: \"" << input << "\" holds no measurements to check\n";
        return 0;
    }
    int findings = CheckButtonClick(editor);
    for (const auto& line : editor.protocol.lines) out << line << '\n';
    return findings == 0 ? 0 : kCheckFound;
}

int usageError(std::ostream& err, const std::string& what) {
    err << "ostrel-convert: " << what << "\n\n" << kUsage;
    return 2;
}

}  // namespace

int runConvert(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    bool dump = false;
    bool check = false;
    Reduced reduced = Reduced::None;
    int filter = kStartOpenFilterIndex;
    std::optional<int> format;
    std::string formatName;
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            out << kUsage;
            return 0;
        } else if (a == "--dump") {
            dump = true;
        } else if (a == "--check") {
            check = true;
        } else if (a == "--open-filter") {
            if (i + 1 >= args.size()) return usageError(err, "--open-filter needs a NAME");
            auto index = filterIndex(args[++i]);
            if (!index) return usageError(err, "unknown open filter \"" + args[i] + "\"");
            filter = *index;
        } else if (a == "--reduced") {
            if (i + 1 >= args.size()) return usageError(err, "--reduced needs zenith or horizon");
            std::string variant = lowerCase(args[++i]);
            if (variant == "zenith") reduced = Reduced::Zenith;
            else if (variant == "horizon") reduced = Reduced::Horizon;
            else return usageError(err, "unknown --reduced variant \"" + args[i] + "\"");
        } else if (a == "--to") {
            if (i + 1 >= args.size()) return usageError(err, "--to needs a FORMAT and an OUTPUT");
            formatName = args[++i];
            format = formatIndex(formatName);
            if (!format) return usageError(err, "unknown format \"" + formatName + "\"");
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            return usageError(err, "unknown option \"" + a + "\"");
        } else {
            files.push_back(a);
        }
    }
    if (int(dump) + int(check) + int(bool(format)) > 1)
        return usageError(err, "give one of --dump, --check and --to");
    if (!dump && !check && !format)
        return usageError(err, "nothing to do: give --dump, --check or --to FORMAT OUTPUT");
    if (reduced != Reduced::None && check) return usageError(err, "--reduced goes with --dump or --to");
    if (reduced != Reduced::None && format && !indexInView(true, *format))
        return usageError(err, "the reduced view cannot be saved as \"" + formatName +
                                   "\"; use m5, gts7, html or xls");
    if (files.empty()) return usageError(err, "no INPUT file given");
    size_t wanted = format ? 2 : 1;
    if (format && files.size() < 2) return usageError(err, "--to needs an OUTPUT file");
    if (files.size() > wanted) {
        return usageError(err, format ? "more than INPUT and OUTPUT: \"" + files[2] + "\""
                                      : "more than one INPUT: \"" + files[0] + "\" and \"" +
                                            files[1] + "\"");
    }
    const std::string& input = files[0];

    std::string ext = lowerCase(extensionOf(input));
    if (!findLoader(ext)) {
        err << "ostrel-convert: no reader for files with the extension \"" << ext << "\"\n";
        return 1;
    }
    const WriterEntry* writer = format ? findWriter(false, *format) : nullptr;
    if (format && (!writer || !writer->save)) {
        err << "ostrel-convert: writing the format \"" << formatName << "\" ("
            << (writer ? writer->name : std::string_view("?")) << ") is not available yet; nothing written\n";
        return 1;
    }

    ConsoleUi ui(err);
    Editor editor(ui);
    editor.OpenFilterIndex = filter;
    editor.SelectLoad(input);
    if (!editor.lastLoadOpened() || ui.errorShown()) return 1;
    if (reduced == Reduced::Zenith) N48Click(editor);
    if (reduced == Reduced::Horizon) N49Click(editor);
    if (dump) {
        out << dumpText(editor);
        return 0;
    }
    if (check) return runCheck(editor, input, out, err);

    printProtocol(err, editor.protocol);
    // A file without observations stays in the normal view.
    editor.SaveFilterIndex = *indexInView(editor.ReducedView, *format);
    editor.SaveFileName = files[1];
    bool written = editor.Save_EDITED();
    editor.SaveFileName.clear();
    if (!written) return 1;
    printProtocol(err, editor.protocol);
    return 0;
}

}  // namespace ostrel
