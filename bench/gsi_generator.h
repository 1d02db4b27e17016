// Large GSI8 files for the loading benchmark: realistic observation lines from
// a fixed seed, so every run and every machine gets the same bytes.
#pragma once

#include <cstdint>
#include <string>

namespace ostrel::bench {

// `lines` GSI8 lines with CR LF line ends, about 83 bytes a line on average.
std::string generateGsi8(long long lines, uint64_t seed = 20240611);

// Writes generateGsi8(lines, seed) to `path`; false (and errno set) on failure.
bool writeGsi8File(const std::string& path, long long lines, uint64_t seed = 20240611);

}  // namespace ostrel::bench
