/*
 * Runs the conversion tool through test::runConvertTool and checks its exit status, standard
 * output and standard error in --dump mode. One test pins the full dump of a two-line job. The
 * others cover file errors, rejected argument lists and the accepted --open-filter values. Each
 * test writes its inputs into its own TempDir, so no case reads a file that another case wrote.
 */
#include "support/convert_run.h"

#include <sstream>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace ostrel {
namespace {

using Outcome = test::ConvertOutcome;
// An alias so each case reads as run({...}). It takes the argument list and yields the status, out
// and err of one tool run.
constexpr auto run = test::runConvertTool;

TEST(Convert, DumpPrintsGridsStateAndProtocol) {
    test::TempDir dir;
    std::string path = dir.write("Job.gsi",
                                 "110001+00000ST1 88..10+00001500\r\n"
                                 "110002+00000002 21.324+12345278 22.324+09012345 31..00+00123456\r\n");
    Outcome r = run({"--dump", path});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The coordinates grid shows as a single row of seven tabs, which is eight empty cells. This
    // job fills only measurements, so that grid reports enabled=0.
    std::string coordRow(7, '\t');
    EXPECT_EQ(r.out,
              "[measurements] rows=2 enabled=1\n"
              "1\tST1\tлево\t\t\t-\t-\t1.500\tпикет\t-\n"
              "2\t2\tлево\t123.45278\t90.12345\t123.456\t-\t-\tпикет\t-\n"
              "[coordinates] rows=1 enabled=0\n" +
                  coordRow +
                  "\n[state]\n"
                  "Caption=Ostrel -> job.gsi\n"
                  "InstrumentName=Leica series\n"
                  "JobName=\n"
                  "Stations= Всего станций: 0\n"
                  "Measurements= Измерений: 2\n"
                  "Coordinates=\n"
                  "StationIndex=\n"
                  "[protocol] caption= visible=0\n");
}

TEST(Convert, ErrorsAndUsage) {
    test::TempDir dir;
    std::string missing = (dir.path() / "none.gsi").string();
    Outcome r = run({"--dump", missing});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(" Файл [ " + missing + " ] не найден или занят другой программой !"),
              std::string::npos);
    EXPECT_EQ(r.out, "");

    // A .bak extension is refused with status 1, the same as a missing file, and the message names
    // the extension.
    r = run({"--dump", dir.write("x.bak", "data")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(".bak"), std::string::npos);

    // Status 2 marks a usage error, apart from the status 1 of a file that cannot be read. The
    // lists cover no arguments, a mode without a file, an unknown option, two inputs, the filters
    // nosuch and 11, and a trailing --open-filter with no value.
    for (std::vector<std::string> bad : std::vector<std::vector<std::string>>{
             {}, {"--dump"}, {"--bogus", "x.gsi"}, {"--dump", "a.gsi", "b.gsi"},
             {"--dump", "--open-filter", "nosuch", "a.gsi"}, {"--dump", "--open-filter", "11", "a.gsi"},
             {"--dump", "a.gsi", "--open-filter"}}) {
        Outcome u = run(bad);
        EXPECT_EQ(u.status, 2) << testing::PrintToString(bad);
        EXPECT_NE(u.err.find("Usage:"), std::string::npos);
    }

    // --help succeeds with status 0 and writes to standard output, unlike the usage text of the
    // failing lists.
    r = run({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("--open-filter"), std::string::npos);
}

TEST(Convert, OpenFilterNamesAndNumbersAreAccepted) {
    test::TempDir dir;
    std::string path = dir.write("a.gsi", "110001+00000001\r\n");
    // Filter names are matched whatever their case, as SOKKIA shows, and a bare number also
    // selects a filter. Each must load the one-line file with status 0.
    for (std::string f : {"leica", "SOKKIA", "coords", "3ta5", "8", "1"})
        EXPECT_EQ(run({"--dump", "--open-filter", f, path}).status, 0) << f;
}

}  // namespace
}  // namespace ostrel
