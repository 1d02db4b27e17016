// gen_job FORMAT OBSERVATIONS OUTPUT [SEED]: writes a job of OBSERVATIONS rows
// in FORMAT. gen_job --list prints each format's name, file extension and the
// open filter that reads it back.
#include <cstdio>
#include <string>

#include "core/numbers.h"
#include "job_generator.h"

// Reads the command line in order. With --list alone, it prints one line per job format (name,
// extension, open filter number) and exits. Otherwise it looks the format up by name, requires a
// whole row count of at least 0, and lets an optional seed replace kDefaultSeed. Usage and
// argument errors exit with 2; a failed write exits with 1 and prints the text writeJob left in
// error.
int main(int argc, char** argv) {
    using namespace ostrel::bench;
    // This is checked before the argument-count test, because two arguments would otherwise fail
    // that test.
    if (argc == 2 && std::string(argv[1]) == "--list") {
        for (const auto& f : jobFormats())
            std::printf("%s %s %d\n", std::string(f.name).c_str(), std::string(f.extension).c_str(),
                        f.openFilter);
        return 0;
    }
    if (argc < 4 || argc > 5) {
        std::fprintf(stderr, "usage: gen_job FORMAT OBSERVATIONS OUTPUT [SEED]\n       gen_job --list\n");
        return 2;
    }
    const JobFormat* format = findJobFormat(argv[1]);
    if (!format) {
        std::fprintf(stderr, "gen_job: unknown format \"%s\" (gen_job --list names them)\n", argv[1]);
        return 2;
    }
    auto rows = ostrel::parseInt(argv[2]);
    if (!rows || *rows < 0) {
        std::fprintf(stderr, "gen_job: OBSERVATIONS must be a whole number >= 0, not \"%s\"\n", argv[2]);
        return 2;
    }
    uint64_t seed = kDefaultSeed;
    if (argc == 5) {
        auto s = ostrel::parseInt(argv[4]);
        if (!s) {
            std::fprintf(stderr, "gen_job: SEED must be a whole number, not \"%s\"\n", argv[4]);
            return 2;
        }
        seed = uint64_t(*s);
    }
    std::string error;
    if (!writeJob(*format, argv[3], *rows, seed, error)) {
        std::fprintf(stderr, "gen_job: cannot write %s: %s\n", argv[3], error.c_str());
        return 1;
    }
    return 0;
}
