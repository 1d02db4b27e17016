// Large GSI8 files for the loading benchmark: realistic observation lines from
// a fixed seed, so every run and every machine gets the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ostrel::bench {

// `lines` GSI8 lines, about 83 bytes a line on average, each ended by
// `lineEnd`: CR LF as instruments write them, or a lone CR (files that passed
// through old Mac tools), which the line splitter must take in linear time.
std::string generateGsi8(long long lines, uint64_t seed = 20240611, std::string_view lineEnd = "\r\n");

// Writes generateGsi8(lines, seed, lineEnd) to `path`; false (and errno set) on failure.
bool writeGsi8File(const std::string& path, long long lines, uint64_t seed = 20240611,
                   std::string_view lineEnd = "\r\n");

}  // namespace ostrel::bench
