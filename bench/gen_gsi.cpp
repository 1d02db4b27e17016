// gen_gsi LINES OUTPUT [SEED]: writes a GSI8 file of LINES observation lines.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/numbers.h"
#include "gsi_generator.h"

// Checks the arguments, then writes LINES generated lines to OUTPUT using the seed, which is
// 20240611 unless a third argument gives another. Bad arguments exit with 2; a failed write exits
// with 1 and prints the system's error text for errno.
int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: gen_gsi LINES OUTPUT [SEED]\n");
        return 2;
    }
    auto lines = ostrel::parseInt(argv[1]);
    if (!lines || *lines < 0) {
        std::fprintf(stderr, "gen_gsi: LINES must be a whole number >= 0, not \"%s\"\n", argv[1]);
        return 2;
    }
    uint64_t seed = 20240611;
    if (argc == 4) {
        auto s = ostrel::parseInt(argv[3]);
        if (!s) {
            std::fprintf(stderr, "gen_gsi: SEED must be a whole number, not \"%s\"\n", argv[3]);
            return 2;
        }
        // A negative SEED is converted to uint64_t and wraps, so -1 becomes the largest 64-bit
        // value.
        seed = uint64_t(*s);
    }
    if (!ostrel::bench::writeGsi8File(argv[2], *lines, seed)) {
        std::fprintf(stderr, "gen_gsi: cannot write %s: %s\n", argv[2], std::strerror(errno));
        return 1;
    }
    return 0;
}
