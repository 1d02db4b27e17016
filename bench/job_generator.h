// Large jobs in every format the editor reads, for the reader and writer
// benchmarks: N observations from a fixed seed, so every run and every
// machine gets the same bytes. A station every 15 to 25 rows, pickets
// between, point names that vary (numbers, letter prefixes, Cyrillic where
// the format carries it), a missing value now and then.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ostrel {
class Editor;
}

namespace ostrel::bench {

inline constexpr uint64_t kDefaultSeed = 20240611;

// Fills the measurement grid with `rows` observations as a reader leaves them
// (numbered, station index built, grid enabled); the normal view.
void fillJob(Editor& editor, long long rows, uint64_t seed = kDefaultSeed);

// A job format: how a file of N observations is made and which open filter
// reads it back into N rows (of the coordinate grid for "coords").
struct JobFormat {
    std::string_view name;       // gen_job's name for it
    std::string_view extension;  // of the file, with the dot; the reader follows it
    int openFilter;              // the open dialog's filter index (from 1)
    int writer;                  // normal-view writer that makes it from fillJob's grid, or 0
    std::string (*text)(long long observations, uint64_t seed);  // its own generator, or null
    bool coordinates;            // read into the coordinate grid
};

// Every reader's format, one entry per file kind.
std::span<const JobFormat> jobFormats();
const JobFormat* findJobFormat(std::string_view name);

// Writes a job of `observations` rows in `format` to `path`; false with a
// reason in `error` when it could not.
bool writeJob(const JobFormat& format, const std::string& path, long long observations,
              uint64_t seed, std::string& error);

// The generators of the formats no writer makes; each returns the file's bytes.
std::string generateIdx(long long observations, uint64_t seed);
std::string generateGdt(long long observations, uint64_t seed);
std::string generateRsv(long long observations, uint64_t seed);
std::string generateCoordinates(long long points, uint64_t seed);
std::string generate3ta5(long long observations, uint64_t seed);
std::string generateTrimbleR4(long long observations, uint64_t seed);
std::string generateGtsRaw(long long observations, uint64_t seed);
std::string generateRw5(long long observations, uint64_t seed);

}  // namespace ostrel::bench
