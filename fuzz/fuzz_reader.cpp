// One reader under libFuzzer, the way the editor meets a file: the input is
// written to a file with the reader's extension in a private folder, the open
// filter is set as the user would have chosen it, SelectLoad runs, and the
// loaded job is saved with every writer of the normal view; when the job has
// observations it is then switched to the reduced view (zenith, back, and
// from the horizon) and saved with every writer of that view too.
//
// Each executable is this file built with its own reader:
//   OSTREL_FUZZ_EXTENSION   the file's extension, with the dot (".gsi")
//   OSTREL_FUZZ_OPEN_FILTER the open dialog's filter index (1 to 8)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include <unistd.h>

#include "core/unattended_ui.h"
#include "edit/editor.h"
#include "edit/reduced.h"
#include "formats/writers.h"

#ifndef OSTREL_FUZZ_EXTENSION
#error "OSTREL_FUZZ_EXTENSION must name the reader's extension"
#endif
#ifndef OSTREL_FUZZ_OPEN_FILTER
#error "OSTREL_FUZZ_OPEN_FILTER must give the open filter index"
#endif

namespace {

namespace fs = std::filesystem;

// The folder every run writes into, made once per process and removed when
// the process ends normally (a crash leaves it for the reproducer's sake).
class Workspace {
public:
    Workspace() {
        std::string pattern = (fs::temp_directory_path() / "ostrel-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        m_path = pattern;
    }
    ~Workspace() {
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    std::string file(std::string_view name) const { return (m_path / name).string(); }

private:
    fs::path m_path;
};

Workspace& workspace() {
    static Workspace w;
    return w;
}

// A fixed stamp, so a finding reproduces whatever the hour.
std::tm fixedClock() {
    std::tm t{};
    t.tm_year = 2024 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 14;
    t.tm_hour = 9;
    t.tm_min = 30;
    t.tm_sec = 5;
    return t;
}

void saveWithEveryWriter(ostrel::Editor& editor) {
    for (const auto& writer : ostrel::writerTable(editor.ReducedView)) {
        if (!writer.save) continue;
        editor.SaveFilterIndex = writer.filterIndex;
        editor.SaveFileName = workspace().file(std::string("out") + std::string(writer.extension));
        // Renaming over an existing file makes the file system write the old
        // one out first; the previous run's output is of no further use.
        std::error_code ec;
        fs::remove(editor.SaveFileName, ec);
        editor.Save_EDITED();
    }
}

}  // namespace

// Every save ends with fsync so a saved job survives a power cut; the fuzzer's
// scratch files need no such care, and seventeen disk flushes per input would
// make it crawl. The executable's own definition wins over the C library's.
extern "C" int fsync(int) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input = workspace().file(std::string("input") + OSTREL_FUZZ_EXTENSION);
    {
        std::error_code ec;
        fs::remove(input, ec);  // a truncated file is flushed on close, a new one is not
        std::ofstream f(input, std::ios::binary);
        f.write(reinterpret_cast<const char*>(data), std::streamsize(size));
        if (!f) std::abort();
    }

    ostrel::UnattendedUi ui;
    ostrel::Editor editor(ui);
    editor.clock = fixedClock;
    editor.OpenFilterIndex = OSTREL_FUZZ_OPEN_FILTER;
    if (!editor.SelectLoad(input)) return 0;

    saveWithEveryWriter(editor);
    ostrel::toggleReducedViewZenith(editor);
    if (!editor.ReducedView) return 0;  // nothing to reduce
    saveWithEveryWriter(editor);
    ostrel::toggleReducedViewZenith(editor);  // back to the normal view
    ostrel::toggleReducedViewHorizon(editor);
    if (editor.ReducedView) saveWithEveryWriter(editor);
    return 0;
}
