#include "convert.h"

#include <ostream>
#include <string_view>

#include "core/codec.h"
#include "core/dump.h"
#include "core/editor.h"
#include "core/files.h"
#include "core/numbers.h"
#include "formats/loaders.h"

namespace ostrel {

namespace {

constexpr const char* kUsage =
    "Usage:\n"
    "  ostrel-convert --dump [--open-filter NAME] INPUT\n"
    "  ostrel-convert --help\n"
    "\n"
    "Reads a total-station file exactly as the editor opens it and prints what\n"
    "the editor would hold.\n"
    "\n"
    "  --dump              print both grids, the editor state and the import\n"
    "                      protocol as UTF-8 text with tab-separated cells:\n"
    "                        [measurements] rows=N enabled=0|1, one line per row\n"
    "                        [coordinates] rows=N enabled=0|1, one line per row\n"
    "                        [state] Caption, InstrumentName, JobName, Stations,\n"
    "                        Measurements, Coordinates, StationIndex (joined by |)\n"
    "                        [protocol] caption=... visible=0|1, one line per message\n"
    "  --open-filter NAME  the open dialog's file type, which decides how .txt\n"
    "                      and .dat files are read: leica, sokkia, nikon,\n"
    "                      geodimeter, topcon, trimble, 3ta5, coords, or its\n"
    "                      number 1 to 8 (default 2, as the editor starts)\n"
    "  --help              print this text\n"
    "\n"
    "The reader is chosen by the extension of INPUT, in any case: .gsi.\n"
    "Messages the editor would show in a box are printed on stderr.\n"
    "\n"
    "Exit status: 0 done; 1 INPUT could not be read or has no reader; 2 usage error.\n";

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

std::optional<int> filterIndex(std::string_view name) {
    std::string lower = lowerCase(name);
    for (size_t i = 0; i < std::size(kFilterNames); ++i)
        if (lower == kFilterNames[i]) return int(i + 1);
    if (auto n = parseInt(name); n && *n >= 1 && *n <= 8) return int(*n);
    return std::nullopt;
}

int usageError(std::ostream& err, const std::string& what) {
    err << "ostrel-convert: " << what << "\n\n" << kUsage;
    return 2;
}

}  // namespace

int runConvert(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    bool dump = false;
    int filter = kStartOpenFilterIndex;
    std::string input;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            out << kUsage;
            return 0;
        } else if (a == "--dump") {
            dump = true;
        } else if (a == "--open-filter") {
            if (i + 1 >= args.size()) return usageError(err, "--open-filter needs a NAME");
            auto index = filterIndex(args[++i]);
            if (!index) return usageError(err, "unknown open filter \"" + args[i] + "\"");
            filter = *index;
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            return usageError(err, "unknown option \"" + a + "\"");
        } else if (input.empty()) {
            input = a;
        } else {
            return usageError(err, "more than one INPUT: \"" + input + "\" and \"" + a + "\"");
        }
    }
    if (!dump) return usageError(err, "nothing to do: give --dump");
    if (input.empty()) return usageError(err, "no INPUT file given");

    std::string ext = lowerCase(extensionOf(input));
    if (!findLoader(ext)) {
        err << "ostrel-convert: no reader for files with the extension \"" << ext << "\"\n";
        return 1;
    }

    ConsoleUi ui(err);
    Editor editor(ui);
    editor.OpenFilterIndex = filter;
    editor.SelectLoad(input);
    if (!editor.lastLoadOpened() || ui.errorShown()) return 1;
    out << dumpText(editor);
    return 0;
}

}  // namespace ostrel
