// load_once [--expect-rows N] FILE: loads FILE once through SelectLoad in this
// fresh process and prints the wall and CPU time of the load and the process's
// peak resident memory, so each file size gets its own peak figure. With
// --expect-rows it fails unless the grid got that many rows.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/editor.h"
#include "core/numbers.h"
#include "null_ui.h"

namespace {

double cpuSeconds(const rusage& u) {
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    long long expectRows = -1;
    const char* file = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--expect-rows") == 0 && i + 1 < argc) {
            auto n = ostrel::parseInt(argv[++i]);
            if (!n) {
                std::fprintf(stderr, "load_once: --expect-rows needs a number\n");
                return 2;
            }
            expectRows = *n;
        } else if (!file) {
            file = argv[i];
        } else {
            file = nullptr;
            break;
        }
    }
    if (!file) {
        std::fprintf(stderr, "usage: load_once [--expect-rows N] FILE\n");
        return 2;
    }

    ostrel::bench::NullUi ui;
    ostrel::Editor editor(ui);
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    auto start = std::chrono::steady_clock::now();
    bool opened = editor.SelectLoad(file);
    auto stop = std::chrono::steady_clock::now();
    if (!opened || ui.messages) {
        std::fprintf(stderr, "load_once: %s was not loaded\n", file);
        return 1;
    }

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    long long rows = editor.StringGrid.rowCount() - 1;
    double seconds = std::chrono::duration<double>(stop - start).count();
    // CPU time as well: on a busy machine the wall time also counts waiting.
    double cpu = cpuSeconds(usage) - cpuSeconds(before);
    std::printf("file=%s rows=%lld load_s=%.3f cpu_s=%.3f peak_rss_mb=%.1f\n", file, rows, seconds,
                cpu, double(usage.ru_maxrss) / 1024.0);  // ru_maxrss is in KiB on Linux
    if (expectRows >= 0 && rows != expectRows) {
        std::fprintf(stderr, "load_once: expected %lld rows, got %lld\n", expectRows, rows);
        return 1;
    }
    return 0;
}
