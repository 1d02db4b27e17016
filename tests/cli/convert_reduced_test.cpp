// ostrel-convert --reduced and the table and field-book formats of --to.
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

// One picket at zenith 90.12340 and 45.678 m.
constexpr const char* kGsi = "110001+00000101 21.324+12345300 22.324+09012340 31..00+00045678 87..10+00001600\r\n";

TEST(ConvertReduced, SwitchesTheViewBeforeDumpAndSave) {
    test::TempDir dir;
    std::string input = dir.write("job.gsi", kGsi);
    // 45.678 × sin 0°12'34" ≈ 0.167, the -0.167 expected in the zenith view, so the reduction is
    // applied before the rows are dumped.
    Outcome r = run({"--reduced", "zenith", "--dump", input});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\t45.678\t-0.167\t"), std::string::npos) << r.out;

    // The view is named in capitals here and lower case above, and both are accepted. In this view
    // the same two values appear in the other order, 0.167 then 45.678.
    r = run({"--reduced", "HORIZON", "--dump", input});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\t0.167\t45.678\t"), std::string::npos) << r.out;

    // The reduced list's tables: what the grid holds, under its headers.
    std::string xls = (dir.path() / "job.xls").string();
    r = run({input, "--reduced", "zenith", "--to", "xls", xls});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(dir.read("job.xls").find("-0.167"), std::string::npos);
    // The file is asked for as job.html but read back as job.htm, so the HTML writer gives the
    // output the .htm extension.
    r = run({input, "--reduced", "zenith", "--to", "html", (dir.path() / "job.html").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(dir.read("job.htm").find(">-0.167</td>"), std::string::npos);
    // And the M5 writer of the reduced view (by the normal list's number too).
    r = run({input, "--reduced", "zenith", "--to", "5", (dir.path() / "job.dat").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir.path() / "job.dat"));
}

TEST(ConvertReduced, OnlyTheReducedListsFormats) {
    // Rejected in turn: gre-3x, fbk and format number 1 with the reduced view, "nadir" as a view
    // name, --reduced with no value after it, and --reduced together with --check.
    for (std::vector<std::string> bad : std::vector<std::vector<std::string>>{
             {"a.gsi", "--reduced", "zenith", "--to", "gre-3x", "b.gre"},
             {"a.gsi", "--reduced", "zenith", "--to", "fbk", "b.fbk"},
             {"a.gsi", "--reduced", "zenith", "--to", "1", "b.gre"},
             {"a.gsi", "--reduced", "nadir", "--to", "xls", "b.xls"},
             {"a.gsi", "--to", "xls", "b.xls", "--reduced"},
             {"--check", "--reduced", "zenith", "a.gsi"}}) {
        Outcome u = run(bad);
        EXPECT_EQ(u.status, 2) << testing::PrintToString(bad);
        EXPECT_NE(u.err.find("Usage:"), std::string::npos);
    }
    EXPECT_NE(run({"--help"}).out.find("--reduced"), std::string::npos);
}

TEST(ConvertReduced, FieldBookAndTablesInTheNormalView) {
    test::TempDir dir;
    std::string input = dir.write("job.gsi", kGsi);
    // The expected field book takes its job name from the output file, in capitals. PRISM 1.600
    // matches the input's 87..10 word, and the single F1 VA line carries the horizontal angle, the
    // distance, the zenith and the quoted point name 101. An empty standard error shows that the
    // normal view writes no protocol messages for this job.
    Outcome r = run({input, "--to", "fbk", (dir.path() / "out.fbk").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(dir.read("out.fbk"),
              "JOB OUT.FBK\r\nUNIT METER DMS\r\nEDM OFFSET 0.0000\r\nSCALE FACTOR 1.0000000\r\n"
              "VERT ANGLE ZENITH\r\nPRISM  1.600\r\nHORIZ ANGLE RIGHT\r\n"
              "F1 VA 1 123.45300 45.678 90.12340 \"101\"\r\n");
    r = run({input, "--to", "html", (dir.path() / "out.html").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(dir.read("out.htm").find(">90.12340</td>"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir.path() / "out.html"));
}

}  // namespace
}  // namespace ostrel
