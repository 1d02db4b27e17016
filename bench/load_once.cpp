// load_once: one load and/or one save in this fresh process, printing the
// wall and CPU time of each and the process's peak resident memory, so each
// file size gets its own peak figure.
//
//   load_once [--open-filter N] [--expect-rows N] FILE
//   load_once [--open-filter N] FILE --save WRITER OUTPUT [--reduced]
//   load_once --grid ROWS [--seed S] --save WRITER OUTPUT [--reduced]
//
// FILE is read through SelectLoad under open filter N (default: the editor's
// start filter). --grid fills the measurement grid with a generated job of
// ROWS observations instead (not timed). --save writes the grid through the
// writer of filter index WRITER of the normal view (1 to 9) or, with
// --reduced, of the reduced view (1 to 4) after the grid was turned into
// horizontal distances and height differences (not timed). With
// --expect-rows it fails unless the loaded grid got that many rows (the
// coordinate grid's when the file was a coordinate list).
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "core/numbers.h"
#include "core/unattended_ui.h"
#include "edit/editor.h"
#include "edit/reduced.h"
#include "formats/writers.h"
#include "job_generator.h"

namespace {

double seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

// User and system CPU seconds of the process so far.
std::pair<double, double> cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return {seconds(u.ru_utime), seconds(u.ru_stime)};
}

double peakRssMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB on Linux
}

// Wall and CPU seconds of one call, the CPU time also split into the
// program's own (user) and the kernel's (sys: page faults, copying into the
// page cache, fsync); on a busy machine the wall time also counts waiting for
// a core.
struct Timing {
    double wall = 0, cpu = 0, user = 0, sys = 0;
};

template <class F>
Timing timed(F&& f) {
    auto [user0, sys0] = cpuSeconds();
    auto start = std::chrono::steady_clock::now();
    f();
    auto stop = std::chrono::steady_clock::now();
    auto [user1, sys1] = cpuSeconds();
    return {std::chrono::duration<double>(stop - start).count(), user1 - user0 + sys1 - sys0, user1 - user0,
            sys1 - sys0};
}

int usage() {
    std::fprintf(stderr,
                 "usage: load_once [--open-filter N] [--expect-rows N] FILE\n"
                 "       load_once [--open-filter N] FILE --save WRITER OUTPUT [--reduced]\n"
                 "       load_once --grid ROWS [--seed S] --save WRITER OUTPUT [--reduced]\n");
    return 2;
}

bool number(const char* text, long long& value) {
    auto n = ostrel::parseInt(text);
    if (!n) return false;
    value = *n;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    long long expectRows = -1, openFilter = -1, gridRows = -1, writer = -1;
    long long seed = (long long)ostrel::bench::kDefaultSeed;
    bool reduced = false;
    const char* file = nullptr;
    const char* output = nullptr;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        bool more = i + 1 < argc;
        if (a == "--expect-rows" && more) {
            if (!number(argv[++i], expectRows)) return usage();
        } else if (a == "--open-filter" && more) {
            if (!number(argv[++i], openFilter)) return usage();
        } else if (a == "--grid" && more) {
            if (!number(argv[++i], gridRows) || gridRows < 0) return usage();
        } else if (a == "--seed" && more) {
            if (!number(argv[++i], seed)) return usage();
        } else if (a == "--save" && i + 2 < argc) {
            if (!number(argv[++i], writer)) return usage();
            output = argv[++i];
        } else if (a == "--reduced") {
            reduced = true;
        } else if (!file && a.rfind("--", 0) != 0) {
            file = argv[i];
        } else {
            return usage();
        }
    }
    if ((file != nullptr) == (gridRows >= 0) || (gridRows >= 0 && !output)) return usage();
    const ostrel::WriterEntry* entry = output ? ostrel::findWriter(reduced, int(writer)) : nullptr;
    if (output && (!entry || !entry->save)) {
        std::fprintf(stderr, "load_once: no writer %lld in the %s view\n", writer,
                     reduced ? "reduced" : "normal");
        return 2;
    }

    ostrel::UnattendedUi ui;
    ostrel::Editor editor(ui);
    if (file) {
        if (openFilter > 0) editor.OpenFilterIndex = int(openFilter);
        bool opened = false;
        Timing t = timed([&] { opened = editor.SelectLoad(file); });
        if (!opened || ui.messages()) {
            std::fprintf(stderr, "load_once: %s was not loaded\n", file);
            return 1;
        }
        // A coordinate list fills the coordinate grid and leaves the measurements alone.
        bool coordinates = !editor.StringGrid.enabled && editor.CoordGrid.enabled;
        long long rows = (coordinates ? editor.CoordGrid : editor.StringGrid).rowCount() - 1;
        std::printf("file=%s rows=%lld load_s=%.3f cpu_s=%.3f user_s=%.3f sys_s=%.3f peak_rss_mb=%.1f\n",
                    file, rows, t.wall, t.cpu, t.user, t.sys, peakRssMb());
        if (expectRows >= 0 && rows != expectRows) {
            std::fprintf(stderr, "load_once: expected %lld rows, got %lld\n", expectRows, rows);
            return 1;
        }
    } else {
        ostrel::bench::fillJob(editor, gridRows, uint64_t(seed));
    }
    if (!output) return 0;

    if (reduced) ostrel::toReducedViewZenith(editor);
    editor.SaveFilterIndex = int(writer);
    editor.SaveFileName = output;
    int before = ui.messages();
    bool written = false;
    Timing t = timed([&] { written = editor.Save_EDITED(); });
    if (!written || ui.messages() != before) {
        std::fprintf(stderr, "load_once: %s was not written\n", output);
        return 1;
    }
    struct stat st {};
    ::stat(output, &st);
    std::printf("writer=%s%s rows=%d save_s=%.3f cpu_s=%.3f user_s=%.3f sys_s=%.3f bytes=%lld peak_rss_mb=%.1f\n",
                std::string(entry->name).c_str(), reduced ? "/reduced" : "", editor.StringGrid.rowCount() - 1,
                t.wall, t.cpu, t.user, t.sys, (long long)st.st_size, peakRssMb());
    return 0;
}
