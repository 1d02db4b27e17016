#include "convert.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string_view>
#include <utility>

#include <sys/stat.h>

#include "core/codec.h"
#include "core/files.h"
#include "core/numbers.h"
#include "core/unattended_ui.h"
#include "edit/check.h"
#include "edit/dump.h"
#include "edit/editor.h"
#include "edit/reduced.h"
#include "formats/format_table.h"
#include "formats/html.h"
#include "formats/loaders.h"
#include "formats/writers.h"
#include "formats/xls.h"

namespace ostrel {

namespace {

// Option texts start in this column of the usage text.
const std::string kHelpIndent(22, ' ');

// Words after `first`, wrapped at 76 columns under the option texts' column.
std::string wrapped(std::string_view first, std::string_view words) {
    std::string text(first), line(first);
    bool lineEmpty = true;
    while (!words.empty()) {
        size_t blank = words.find(' ');
        std::string_view word = words.substr(0, blank);
        words.remove_prefix(blank == std::string_view::npos ? words.size() : blank + 1);
        if (!lineEmpty && line.size() + 1 + word.size() > 76) {
            text += '\n';
            line = kHelpIndent;
            text += kHelpIndent;
            lineEmpty = true;
        }
        if (!lineEmpty) {
            line += ' ';
            text += ' ';
        }
        line += word;
        text += word;
        lineEmpty = false;
    }
    return text + '\n';
}

// The names of the formats the reduced view saves: "m5, gts7, html" `last` "xls".
std::string reducedFormatNames(std::string_view last) {
    std::string names;
    auto table = writerTable(true);
    for (size_t i = 0; i < table.size(); ++i) {
        if (i > 0) names += i + 1 == table.size() ? std::string(last) : std::string(", ");
        names += formatAtSavePosition(true, table[i].filterIndex)->name;
    }
    return names;
}

// The usage text: its lists of formats and open filters come from the
// format table.
const std::string& usageText() {
    static const std::string text = [] {
        std::string t =
            "Usage:\n"
            "  ostrel-convert --dump [--open-filter NAME] [--reduced zenith|horizon] INPUT\n"
            "  ostrel-convert [--open-filter NAME] [--reduced zenith|horizon] INPUT\n"
            "                 --to FORMAT OUTPUT\n"
            "  ostrel-convert --check [--open-filter NAME] INPUT\n"
            "  ostrel-convert [--open-filter NAME] [--reduced zenith|horizon] [--quiet]\n"
            "                 --to FORMAT --out-dir DIR INPUT...\n"
            "  ostrel-convert --help\n"
            "  ostrel-convert --version\n"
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
            "                      A tab, line end or backslash inside a value is shown\n"
            "                      as \\t, \\n (\\r) or \\\\, so each row stays one line.\n"
            "  --to FORMAT OUTPUT  write the measurements to OUTPUT in FORMAT, the save\n"
            "                      dialog's file type (or its number 1 to ";
        t += std::to_string(writerTable(false).size()) + "):\n";
        // "  gre-dos  Leica GRE for CredoDat DOS"; a long text goes on under itself.
        const std::string textColumn(kHelpIndent.size() + 11, ' ');
        for (const auto& e : writerTable(false)) {
            const Format& f = *formatAtSavePosition(false, e.filterIndex);
            std::string line = kHelpIndent + "  " + std::string(f.name);
            // A name too long for its column puts its text under the column.
            if (line.size() >= textColumn.size()) line += "\n" + textColumn;
            else line.resize(textColumn.size(), ' ');
            t += line;
            for (char c : f.help) t += c == '\n' ? "\n" + textColumn : std::string(1, c);
            t += '\n';
        }
        t +=
            "                      An existing OUTPUT is replaced only once the new file\n"
            "                      is complete, keeping its mode, owner and group; one\n"
            "                      that is not a regular file (a device such as\n"
            "                      /dev/null, a FIFO, a socket, /dev/stdout) is written\n"
            "                      in place. OUTPUT \"-\" is the standard output. OUTPUT\n"
            "                      naming INPUT itself (also through a link) is refused.\n"
            "                      A job without a single measurement is not written,\n"
            "                      nor an xls table of more than 65535 rows (use html).\n"
            "                      The import and export protocols (cells that were\n"
            "                      unreadable and got a default) go to stderr.\n"
            "  --out-dir DIR       with --to FORMAT: convert every INPUT into DIR (made if\n"
            "                      missing), each output named after its input with the\n"
            "                      format's extension (job.gsi -> DIR/job.sdr), and print\n"
            "                      one line per input, on stdout when it was converted:\n"
            "                        job.gsi: 120 measurements, 0 coordinates, 2 protocol\n"
            "                        messages -> DIR/job.sdr\n"
            "                      on stderr when it failed:\n"
            "                        ostrel-convert: job.gsi: FAILED: <reason>\n"
            "                      A failure does not stop the run; the exit status is 1\n"
            "                      if any input failed. An output that would replace its\n"
            "                      own input or an earlier output of the same run is\n"
            "                      refused. The protocols are counted, not printed.\n"
            "  --quiet             with --out-dir: print only the failures\n"
            "  --reduced VARIANT   before --dump or --to, replace the vertical angle and\n"
            "                      slope distance of every observation by horizontal\n"
            "                      distance and height difference, reading the angle as\n"
            "                      a zenith angle (zenith) or from the horizon (horizon),\n"
            "                      as the editor's reduced view does; --to then accepts\n";
        t += kHelpIndent + "only " + reducedFormatNames(" and ") + "\n";
        t +=
            "  --check             check the measurements for missing and doubtful values\n"
            "                      and print the findings to stdout, one line each\n"
            "                      (\"№ п/п 12 - высота вешки\"), then the count line, or\n"
            "                      \"Ошибок не найдено !\" when there is nothing to report.\n"
            "                      A file without measurements has nothing to check.\n";
        std::string names;
        for (const auto& e : kOpenEntries) names += std::string(e.name) + ", ";
        t += wrapped("  --open-filter NAME  ",
                     "the open dialog's file type, which decides how .txt and .dat files are "
                     "read: " + names + "or its number 1 to " + std::to_string(std::size(kOpenEntries)) +
                         " (default " + std::to_string(kStartOpenFilterIndex) +
                         ", as the editor starts)");
        t +=
            "  --help              print this text\n"
            "  --version           print the program's name and version\n"
            "  --                  what follows is INPUT and OUTPUT, even when it\n"
            "                      begins with \"-\"\n"
            "\n"
            "The reader is chosen by the extension of INPUT, in any case: .gsi, .gre and\n"
            "the others the editor opens. Messages the editor would show in a box are\n"
            "printed on stderr.\n"
            "\n"
            "Exit status: 0 done (also when a protocol was printed; for --check: nothing\n"
            "found); 1 INPUT could not be read or has no reader, FORMAT has no writer\n"
            "yet, the job holds no measurements, or OUTPUT or the standard output could\n"
            "not be written (a file is then left as it was); with --out-dir: some INPUT\n"
            "failed; 2 usage error (also OUTPUT naming INPUT); 3 --check found\n"
            "something.\n";
        return t;
    }();
    return text;
}

// The position of a save entry of the normal view, by its name or number.
std::optional<int> formatIndex(std::string_view name) {
    const Format* f = formatNamed(lowerCase(name));
    if (f && f->savePosition > 0) return f->savePosition;
    if (auto n = parseInt(name); n && *n >= 1 && *n <= int(writerTable(false).size())) return int(*n);
    return std::nullopt;
}

// The reduced-view variants of --reduced.
enum class Reduced { None, Zenith, Horizon };

// The filter index of a normal-list format in the list of the current view;
// nothing when that view does not offer it.
std::optional<int> indexInView(bool reducedView, int normalIndex) {
    const Format* f = formatAtSavePosition(false, normalIndex);
    if (!f) return std::nullopt;
    int index = reducedView ? f->reducedPosition : f->savePosition;
    return index > 0 ? std::optional<int>(index) : std::nullopt;
}

// The protocol window's content, for a person reading stderr.
void printProtocol(std::ostream& err, const Protocol& protocol) {
    if (protocol.lines.empty()) return;
    // In pieces of some 64 KiB: stderr is unbuffered, so a line at a time
    // would be hundreds of thousands of writes for a million-row job, and
    // the whole text at once another large buffer.
    constexpr size_t kPiece = size_t(64) << 10;
    std::string text;
    text.reserve(kPiece + 256);
    text += protocol.caption;
    text += '\n';
    for (const auto& line : protocol.lines) {
        text += line;
        text += '\n';
        if (text.size() >= kPiece) {
            err << text;
            text.clear();
        }
    }
    err << text;
}

// The position of an open dialog entry, by its name or number.
std::optional<int> filterIndex(std::string_view name) {
    if (OpenEntry entry = openEntryNamed(lowerCase(name)); entry != OpenEntry::None)
        return openFilterIndex(entry);
    if (auto n = parseInt(name); n && *n >= 1 && *n <= int(std::size(kOpenEntries))) return int(*n);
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
    int findings = checkMeasurements(editor);
    for (const auto& line : editor.protocol.lines) out << line << '\n';
    return findings == 0 ? 0 : kCheckFound;
}

int usageError(std::ostream& err, const std::string& what) {
    err << "ostrel-convert: " << what << "\n\n" << usageText();
    return 2;
}

// Protocol messages, without the count line that ends a non-empty protocol.
int messageCount(const Protocol& protocol) {
    return protocol.lines.empty() ? 0 : int(protocol.lines.size()) - 1;
}

// Data rows of a grid the load enabled.
int dataRows(const TextGrid& grid) { return grid.enabled ? grid.rowCount() - 1 : 0; }

// What the command line asked for.
struct Options {
    bool dump = false;
    bool check = false;
    bool quiet = false;
    Reduced reduced = Reduced::None;
    int filter = kStartOpenFilterIndex;
    std::optional<int> format;
    std::string formatName;
    std::optional<std::string> outDir;
    std::vector<std::string> files;
};

// Opens INPUT the way the editor does; false when it could not be read (the
// reason was shown through the Ui).
bool load(Editor& editor, const UnattendedUi& ui, const Options& o, const std::string& input) {
    editor.OpenFilterIndex = o.filter;
    editor.SelectLoad(input);
    if (!editor.lastLoadOpened() || ui.errorShown()) return false;
    if (o.reduced == Reduced::Zenith) toggleReducedViewZenith(editor);
    if (o.reduced == Reduced::Horizon) toggleReducedViewHorizon(editor);
    return true;
}

// Writes the loaded job to `output` with the chosen writer of the editor's
// current view. A file without observations stays in the normal view.
bool save(Editor& editor, const Options& o, const std::string& output) {
    editor.SaveFilterIndex = *indexInView(editor.ReducedView, *o.format);
    editor.SaveFileName = output;
    bool written = editor.Save_EDITED();
    editor.SaveFileName.clear();
    return written;
}

// One line of what the Ui printed, for a failure's summary line.
std::string reasonOf(const std::string& shown, const std::string& fallback) {
    std::string reason;
    std::istringstream lines(shown);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty()) continue;
        if (!reason.empty()) reason += "; ";
        reason += line;
    }
    return reason.empty() ? fallback : reason;
}

// The file a path names, links followed: device and inode; nothing when it
// does not exist. Two names of one file (a link, a hard link, "a/../b") have
// the same identity.
std::optional<std::pair<dev_t, ino_t>> fileIdentity(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return std::pair{st.st_dev, st.st_ino};
}

// Ends a run: whatever was printed on the standard output must have got
// there; a full disk or a closed pipe is a failure, not a success.
int checkedStatus(int status, std::ostream& out, std::ostream& err) {
    errno = 0;
    out.flush();
    if (out) return status;
    int error = errno;
    err << "ostrel-convert: cannot write to the standard output"
        << (error ? std::string(": ") + std::strerror(error) : std::string()) << '\n';
    err.flush();
    return 1;
}

// The same path as a file, whether or not it exists yet.
std::string samePathKey(const std::filesystem::path& p) {
    std::error_code ec;
    auto canonical = std::filesystem::weakly_canonical(p, ec);
    return (ec ? std::filesystem::absolute(p, ec) : canonical).lexically_normal().string();
}

// --to FORMAT --out-dir DIR INPUT...: every input on its own, in a fresh
// editor, so one broken file neither stops the run nor leaves anything in
// the next one's grids.
int runBatch(const Options& o, std::ostream& out, std::ostream& err) {
    namespace fs = std::filesystem;
    fs::path dir(*o.outDir);
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir)) {
        err << "ostrel-convert: cannot use \"" << dir.string() << "\" as the output folder"
            << (ec ? " (" + ec.message() + ")" : std::string()) << '\n';
        return 1;
    }
    std::set<std::string> inputs, outputs;
    std::set<std::pair<dev_t, ino_t>> inputFiles;
    for (const auto& input : o.files) {
        inputs.insert(samePathKey(input));
        if (auto id = fileIdentity(input)) inputFiles.insert(*id);
    }

    int failed = 0;
    for (const auto& input : o.files) {
        auto fail = [&](const std::string& reason) {
            ++failed;
            err << "ostrel-convert: " << input << ": FAILED: " << reason << '\n';
        };
        std::string ext = lowerCase(extensionOf(input));
        if (!findLoader(ext)) {
            fail("no reader for files with the extension \"" + ext + "\"");
            continue;
        }
        std::ostringstream shown;
        UnattendedUi ui(&shown);
        Editor editor(ui);
        if (!load(editor, ui, o, input)) {
            fail(reasonOf(shown.str(), "could not be read"));
            continue;
        }
        int messages = messageCount(editor.protocol);
        const WriterEntry* writer = findWriter(editor.ReducedView,
                                               *indexInView(editor.ReducedView, *o.format));
        fs::path output = dir / fs::path(input).filename().replace_extension(writer->extension);
        std::string key = samePathKey(output);
        auto outputFile = fileIdentity(output.string());
        if (inputs.count(key) || (outputFile && inputFiles.count(*outputFile))) {
            fail("the output " + output.string() + " would replace an input; nothing written");
            continue;
        }
        if (!outputs.insert(key).second) {
            fail("the output " + output.string() +
                 " was already written from another input of this run; nothing written");
            continue;
        }
        if (!save(editor, o, output.string())) {
            fail(reasonOf(shown.str(), "could not write " + output.string()));
            continue;
        }
        messages += messageCount(editor.protocol);
        if (!o.quiet) {
            out << input << ": " << dataRows(editor.StringGrid) << " measurements, "
                << dataRows(editor.CoordGrid) << " coordinates, " << messages
                << " protocol messages -> " << output.string() << '\n';
        }
    }
    return failed == 0 ? 0 : 1;
}

}  // namespace

int runConvert(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               bool exitWhenDone) {
    Options o;
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (optionsEnded) {
            o.files.push_back(a);
        } else if (a == "--") {
            optionsEnded = true;
        } else if (a == "--help" || a == "-h") {
            out << usageText();
            return checkedStatus(0, out, err);
        } else if (a == "--dump") {
            o.dump = true;
        } else if (a == "--check") {
            o.check = true;
        } else if (a == "--quiet" || a == "-q") {
            o.quiet = true;
        } else if (a == "--open-filter") {
            if (i + 1 >= args.size()) return usageError(err, "--open-filter needs a NAME");
            auto index = filterIndex(args[++i]);
            if (!index) return usageError(err, "unknown open filter \"" + args[i] + "\"");
            o.filter = *index;
        } else if (a == "--reduced") {
            if (i + 1 >= args.size()) return usageError(err, "--reduced needs zenith or horizon");
            std::string variant = lowerCase(args[++i]);
            if (variant == "zenith") o.reduced = Reduced::Zenith;
            else if (variant == "horizon") o.reduced = Reduced::Horizon;
            else return usageError(err, "unknown --reduced variant \"" + args[i] + "\"");
        } else if (a == "--to") {
            if (i + 1 >= args.size()) return usageError(err, "--to needs a FORMAT");
            o.formatName = args[++i];
            o.format = formatIndex(o.formatName);
            if (!o.format) return usageError(err, "unknown format \"" + o.formatName + "\"");
        } else if (a == "--out-dir") {
            if (i + 1 >= args.size() || args[i + 1].empty())
                return usageError(err, "--out-dir needs a DIR");
            o.outDir = args[++i];
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            return usageError(err, "unknown option \"" + a + "\"");
        } else {
            o.files.push_back(a);
        }
    }
    if (int(o.dump) + int(o.check) + int(bool(o.format)) > 1)
        return usageError(err, "give one of --dump, --check and --to");
    if (!o.dump && !o.check && !o.format)
        return usageError(err, "nothing to do: give --dump, --check or --to FORMAT OUTPUT");
    if (o.reduced != Reduced::None && o.check)
        return usageError(err, "--reduced goes with --dump or --to");
    if (o.reduced != Reduced::None && o.format && !indexInView(true, *o.format))
        return usageError(err, "the reduced view cannot be saved as \"" + o.formatName +
                                   "\"; use " + reducedFormatNames(" or "));
    if (o.outDir && !o.format) return usageError(err, "--out-dir goes with --to FORMAT");
    if (o.quiet && !o.outDir) return usageError(err, "--quiet goes with --out-dir");
    if (o.files.empty()) return usageError(err, "no INPUT file given");

    const WriterEntry* writer = o.format ? findWriter(false, *o.format) : nullptr;
    if (o.format && (!writer || !writer->save)) {
        err << "ostrel-convert: writing the format \"" << o.formatName << "\" ("
            << (writer ? writer->name : std::string_view("?")) << ") is not available yet; nothing written\n";
        return 1;
    }
    if (o.outDir) return checkedStatus(runBatch(o, out, err), out, err);

    size_t wanted = o.format ? 2 : 1;
    if (o.format && o.files.size() < 2) return usageError(err, "--to needs an OUTPUT file or --out-dir DIR");
    if (o.files.size() > wanted) {
        return usageError(err, o.format ? "more than INPUT and OUTPUT: \"" + o.files[2] + "\""
                                        : "more than one INPUT: \"" + o.files[0] + "\" and \"" +
                                              o.files[1] + "\"");
    }
    const std::string& input = o.files[0];
    // "-" is the standard output, written where it stands like any stream.
    std::string output = o.format ? (o.files[1] == "-" ? std::string("/dev/stdout") : o.files[1]) : std::string();
    if (o.format) {
        std::string target = writer->name == "SaveHTML" ? htmlTarget(output) : output;
        auto inputFile = fileIdentity(input);
        if (inputFile && inputFile == fileIdentity(target)) {
            err << "ostrel-convert: the output \"" << o.files[1]
                << "\" is the input file itself; nothing written\n";
            return 2;
        }
    }
    std::string ext = lowerCase(extensionOf(input));
    if (!findLoader(ext)) {
        err << "ostrel-convert: no reader for files with the extension \"" << ext << "\"\n";
        return 1;
    }

    UnattendedUi ui(&err);
    Editor editor(ui);
    auto work = [&]() -> int {
        if (!load(editor, ui, o, input)) return 1;
        if (o.dump) {
            out << dumpText(editor);
            return 0;
        }
        if (o.check) return runCheck(editor, input, out, err);

        printProtocol(err, editor.protocol);
        out.flush();  // whatever went before comes before the file on a shared stream
        if (!save(editor, o, output)) return 1;
        printProtocol(err, editor.protocol);
        return 0;
    };
    int status = checkedStatus(work(), out, err);
    if (exitWhenDone) {
        // Everything is written; the editor's rows need not be freed before
        // the process ends (static objects still get destroyed by std::exit).
        out.flush();
        err.flush();
        std::exit(status);
    }
    return status;
}

}  // namespace ostrel
