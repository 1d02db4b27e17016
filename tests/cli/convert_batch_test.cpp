// ostrel-convert --to FORMAT --out-dir DIR INPUT...: many files in one run.
#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

#include "support/convert_run.h"
#include "support/temp_dir.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;

using Outcome = test::ConvertOutcome;
constexpr auto run = test::runConvertTool;

// The second line has no distance: one line in the export protocol.
constexpr const char* kGsi =
    "110001+00000012 21.324+12345278 22.324+09012345 31..00+00123456 87..10+00001800\r\n"
    "110002+00000013 21.324+20000000 22.324+08930000 87..10+00001600\r\n";

std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

TEST(ConvertBatch, ReportsBrokenFilesAndStillConvertsTheOthers) {
    test::TempDir dir;
    std::string good = dir.write("job.gsi", kGsi);
    std::string missing = (dir.path() / "missing.gsi").string();
    std::string unknown = dir.write("notes.xyz", "hello\r\n");
    std::string damaged = dir.write("other.sdr", "00NMSDR20\r\n");
    std::string gre = test::fixture("gre/station_two_pickets_3x.gre");
    fs::path outDir = dir.path() / "out" / "sdr";  // made by the run

    Outcome r = run({"--to", "sdr", "--out-dir", outDir.string(), good, missing, unknown, damaged, gre});
    EXPECT_EQ(r.status, 1);

    // One line per input, in order: converted ones on stdout, failed ones on stderr.
    EXPECT_EQ(r.out, good + ": 2 measurements, 0 coordinates, 1 protocol messages -> " +
                         (outDir / "job.sdr").string() + "\n" + gre +
                         ": 3 measurements, 0 coordinates, 0 protocol messages -> " +
                         (outDir / "station_two_pickets_3x.sdr").string() + "\n");
    std::istringstream failures(r.err);
    std::vector<std::string> lines;
    for (std::string line; std::getline(failures, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 3u) << r.err;
    EXPECT_EQ(lines[0].rfind("ostrel-convert: " + missing + ": FAILED: ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], "ostrel-convert: " + unknown +
                            ": FAILED: no reader for files with the extension \".xyz\"");
    EXPECT_EQ(lines[2].rfind("ostrel-convert: " + damaged + ": FAILED: ", 0), 0u) << lines[2];
    EXPECT_NE(lines[2].find("Формат файла SDR20"), std::string::npos) << lines[2];

    // Each output is what the one-file form writes, and nothing else is made.
    for (const std::string& input : {good, gre}) {
        fs::path name = fs::path(input).filename().replace_extension(".sdr");
        std::string single = (dir.path() / ("single-" + name.string())).string();
        ASSERT_EQ(run({input, "--to", "sdr", single}).status, 0);
        EXPECT_EQ(slurp(outDir / name), slurp(single)) << name;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(outDir), fs::directory_iterator()), 2);
}

TEST(ConvertBatch, NeverReplacesAnInputOrAnEarlierOutput) {
    test::TempDir dir;
    fs::create_directories(dir.path() / "a");
    fs::create_directories(dir.path() / "b");
    std::string first = dir.write("a/job.gsi", kGsi);
    std::string second = dir.write("b/job.gsi", "110007+00000077 87..10+00001600\r\n");
    std::string sdr = dir.write("keep.sdr", "00NMSDR33 V04-04.02\r\n");

    // Into the inputs' own folder: keep.sdr would become keep.sdr.
    Outcome r = run({"--quiet", "--to", "sdr", "--out-dir", dir.path().string(), first, second, sdr});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");  // --quiet: failures only
    EXPECT_NE(r.err.find(second + ": FAILED: the output " + (dir.path() / "job.sdr").string() +
                         " was already written from another input of this run"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(sdr + ": FAILED: the output " + sdr + " would replace an input"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(dir.read("keep.sdr"), "00NMSDR33 V04-04.02\r\n");
    // The first input's output: its point 12 and its distance.
    EXPECT_NE(dir.read("job.sdr").find("12123.456"), std::string::npos) << dir.read("job.sdr");
}

TEST(ConvertBatch, UsageErrors) {
    test::TempDir dir;
    std::string good = dir.write("job.gsi", kGsi);
    const std::vector<std::vector<std::string>> cases = {
        {"--out-dir", dir.path().string(), good},                   // no --to
        {"--quiet", "--to", "sdr", good, "x.sdr"},                  // --quiet alone
        {"--to", "sdr", "--out-dir"},                               // no DIR
        {"--to", "sdr", "--out-dir", dir.path().string()},          // no INPUT
        {"--reduced", "zenith", "--to", "sdr", "--out-dir", "d", good},  // not in the reduced list
    };
    for (const auto& args : cases) {
        Outcome r = run(args);
        EXPECT_EQ(r.status, 2) << args.front() << r.err;
        EXPECT_NE(r.err.find("Usage:"), std::string::npos);
    }
    // A folder that cannot be made fails before any input is read.
    Outcome r = run({"--to", "sdr", "--out-dir", good + "/sub", good});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot use"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace ostrel
