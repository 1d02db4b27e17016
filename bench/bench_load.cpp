// Loading a GSI8 file through SelectLoad, as the editor's open command does,
// for files of 100,000 and 1,000,000 lines ended by CR LF or by CR alone, and
// a LandXML file of as many observations as the LandXML writer writes it. The
// files are generated once into a temporary folder and removed at the end.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <system_error>

#include "core/unattended_ui.h"
#include "edit/editor.h"
#include "formats/format_table.h"
#include "gsi_generator.h"
#include "job_generator.h"

namespace {

namespace fs = std::filesystem;

class Files {
public:
    ~Files() {
        std::error_code ec;
        if (!m_dir.empty()) fs::remove_all(m_dir, ec);
    }
    // The generated file of `lines` lines, ended by CR LF or (`crOnly`) by
    // CR alone; empty when it cannot be written.
    const std::string& path(long long lines, bool crOnly = false) {
        const long long key = crOnly ? -lines : lines;
        auto it = m_paths.find(key);
        if (it != m_paths.end()) return it->second;
        std::string& p = m_paths[key];
        if (!ensureDir()) return p;
        std::string candidate = m_dir + "/lines" + std::to_string(lines) + (crOnly ? "-cr" : "") + ".gsi";
        if (ostrel::bench::writeGsi8File(candidate, lines, 20240611, crOnly ? "\r" : "\r\n")) p = candidate;
        return p;
    }
    // The generated LandXML job of `observations` rows; empty when it cannot be written.
    const std::string& landXml(long long observations) {
        std::string& p = m_landXml[observations];
        if (!p.empty() || !ensureDir()) return p;
        std::string candidate = m_dir + "/job" + std::to_string(observations) + ".xml";
        std::string error;
        const auto* format = ostrel::bench::findJobFormat("landxml");
        if (format && ostrel::bench::writeJob(*format, candidate, observations, ostrel::bench::kDefaultSeed, error))
            p = candidate;
        return p;
    }

private:
    bool ensureDir() {
        if (m_dir.empty()) {
            std::string pattern = (fs::temp_directory_path() / "ostrel-bench-XXXXXX").string();
            if (mkdtemp(pattern.data())) m_dir = pattern;
        }
        return !m_dir.empty();
    }

    std::string m_dir;
    std::map<long long, std::string> m_paths;
    std::map<long long, std::string> m_landXml;
};

Files& files() {
    static Files f;
    return f;
}

// Times SelectLoad of `path`, which must give `lines` rows, under the open
// dialog's filter `openFilter` (0 keeps the editor's).
void loadFile(benchmark::State& state, const std::string& path, long long lines, int openFilter) {
    if (path.empty()) {
        state.SkipWithError("cannot write the generated file");
        return;
    }
    const auto bytes = std::filesystem::file_size(path);
    ostrel::UnattendedUi ui;
    for (auto _ : state) {
        // A fresh editor each time, as a user's first open of the file.
        state.PauseTiming();
        auto editor = std::make_unique<ostrel::Editor>(ui);
        if (openFilter > 0) editor->OpenFilterIndex = openFilter;
        state.ResumeTiming();
        bool opened = editor->SelectLoad(path);
        benchmark::DoNotOptimize(opened);
        if (!opened || editor->StringGrid.rowCount() - 1 != lines) {
            state.SkipWithError("the file did not load in full");
            break;
        }
        state.PauseTiming();
        editor.reset();  // freeing a million rows is not part of the load
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * lines);
    state.SetBytesProcessed(state.iterations() * int64_t(bytes));
    state.counters["file_MB"] = double(bytes) / 1e6;
}

void loadGsi8(benchmark::State& state, bool crOnly) {
    const long long lines = state.range(0);
    loadFile(state, files().path(lines, crOnly), lines, 0);
}

void BM_LoadGsi8(benchmark::State& state) { loadGsi8(state, false); }
// The same lines ended by CR alone: the line splitter must stay linear.
void BM_LoadGsi8CrOnly(benchmark::State& state) { loadGsi8(state, true); }

BENCHMARK(BM_LoadGsi8)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);
// A station every 15 to 25 rows, about 200 bytes an observation.
void BM_LoadLandXml(benchmark::State& state) {
    const long long rows = state.range(0);
    loadFile(state, files().landXml(rows), rows, ostrel::openFilterIndex(ostrel::OpenEntry::LandXml));
}

BENCHMARK(BM_LoadLandXml)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);
BENCHMARK(BM_LoadGsi8CrOnly)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
