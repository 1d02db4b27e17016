// ostrel-convert --to: the editor's writers through the same saving frame.
#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

#include "support/convert_run.h"
#include "formats/writers.h"
#include "support/temp_dir.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;

using Outcome = test::ConvertOutcome;
// Same alias as in the dump tests: one call starts the tool with the given arguments and gives
// back its status and both streams.
constexpr auto run = test::runConvertTool;

// Input for several tests. The expected GRE output differs from it only in the words 21.324 and
// 22.324, which come out as 21.004 and 22.004.
constexpr const char* kGsi =
    "110001+00000012 21.324+12345278 22.324+09012345 31..00+00123456 87..10+00001800\r\n"
    "110002+00000013 21.324+20000000 22.324+08930000 87..10+00001600\r\n";

TEST(ConvertTo, WritesGreAndPrintsTheExportProtocol) {
    test::TempDir dir;
    std::string input = dir.write("job.gsi", kGsi);
    std::string output = (dir.path() / "job.gre").string();
    // The format may be named in any case or given as the number 2. All three spellings must
    // produce byte-identical output.
    for (std::string format : {"gre-3x", "2", "GRE-3X"}) {
        // Removed before each pass, so a file left by the previous spelling cannot pass the
        // content check.
        fs::remove(output);
        Outcome r = run({input, "--to", format, output});
        EXPECT_EQ(r.status, 0) << format << r.err;
        EXPECT_EQ(r.out, "");
        // Nothing goes to standard output. The export protocol with its single message goes to
        // standard error.
        EXPECT_EQ(r.err,
                  "Протокол экспорта\n"
                  "№ п/п 2 - наклонное расстояние\n"
                  "Всего сообщений : 1\n");
        EXPECT_EQ(dir.read("job.gre"),
                  "110001+00000012 21.004+12345278 22.004+09012345 31..00+00123456 87..10+00001800\r\n"
                  "110002+00000013 21.004+20000000 22.004+08930000 87..10+00001600\r\n");
    }

    // GRE in, the DOS variant out; the import protocol is printed too.
    std::string dos = (dir.path() / "job-dos.gre").string();
    // Option order is free: --to comes before the input here, and the GRE written above is read
    // back as the input.
    Outcome r = run({"--to", "gre-dos", output, dos});
    EXPECT_EQ(r.status, 0) << r.err;
    // Reading a GRE file puts its import protocol ahead of the export protocol on standard error.
    EXPECT_EQ(r.err,
              "Протокол импорта\n"
              "№ п/п 2 - наклонное расстояние\n"
              "Всего сообщений : 1\n"
              "Протокол экспорта\n"
              "№ п/п 2 - наклонное расстояние\n"
              "Всего сообщений : 1\n");
    // Only the first 16 characters of the DOS variant are compared; its first word already differs
    // from the input's.
    EXPECT_EQ(dir.read("job-dos.gre").substr(0, 16), "410001+00099999 ");
}

TEST(ConvertTo, DumpShowsTheGreImportProtocol) {
    // With --dump the import protocol goes to standard output, marked visible=1, and this fixture
    // yields nine messages.
    Outcome r = run({"--dump", test::fixture("gre/unreadable_values.gre")});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("[protocol] caption=Протокол импорта visible=1\n"
                         "№ п/п 1 - название точки\n"),
              std::string::npos);
    EXPECT_NE(r.out.find("\nВсего сообщений : 9\n"), std::string::npos);
}

TEST(ConvertTo, EveryFormatEitherWritesOrSaysItCannot) {
    test::TempDir dir;
    std::string input = dir.write("job.gsi", kGsi);
    const char* names[] = {"gre-dos", "gre-3x", "sdr", "rdf", "m5", "gts7", "fbk", "html", "xls"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        // The format's savePosition keys both the output file name and the findWriter lookup
        // below.
        const int index = formatNamed(name)->savePosition;
        std::string output = (dir.path() / ("out" + std::to_string(index))).string();
        Outcome r = run({input, "--to", name, output});
        // A table entry with no save function is a format the tool must decline: status 1, the
        // not-available text and no output file.
        bool hasWriter = findWriter(false, index)->save != nullptr;
        if (hasWriter) {
            EXPECT_EQ(r.status, 0) << r.err;
            // The HTML table always goes to a ".htm" file.
            EXPECT_TRUE(fs::exists(index == saveFilterIndex(FormatId::Html) ? output + ".htm" : output));
        } else {
            EXPECT_EQ(r.status, 1);
            EXPECT_NE(r.err.find("not available yet"), std::string::npos) << r.err;
            EXPECT_FALSE(fs::exists(output));
        }
    }
}

TEST(ConvertTo, ATargetThatCannotBeCreatedFailsAndLeavesTheOldFile) {
    test::TempDir dir;
    std::string input = dir.write("job.gsi", kGsi);
    dir.write("plain", "a file, not a folder");
    // This path runs through an existing regular file as if it were a folder, so the target cannot
    // be created.
    std::string output = (dir.path() / "plain/job.gre").string();
    Outcome r = run({input, "--to", "gre-3x", output});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Не удалось сохранить файл " + output), std::string::npos) << r.err;
    // The file that blocked the path keeps its content.
    EXPECT_EQ(dir.read("plain"), "a file, not a folder");

    // An unreadable input writes nothing either.
    std::string kept = dir.write("kept.gre", "old content");
    // A missing input stops the run before the target is touched, so the existing output keeps its
    // old content.
    r = run({(dir.path() / "missing.gsi").string(), "--to", "gre-3x", kept});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(dir.read("kept.gre"), "old content");
}

// Each list must fail with status 2 and the usage text. The lists are: no output, no format, an
// unknown format, a number one past the writer table, --dump together with --to, an extra output,
// and an output given without --to.
TEST(ConvertTo, UsageErrors) {
    for (std::vector<std::string> bad : std::vector<std::vector<std::string>>{
             {"a.gsi", "--to", "gre-3x"},
             {"a.gsi", "--to"},
             {"a.gsi", "--to", "pdf", "b.pdf"},
             {"a.gsi", "--to", std::to_string(writerTable(false).size() + 1), "b.gre"},
             {"--dump", "a.gsi", "--to", "gre-3x", "b.gre"},
             {"a.gsi", "--to", "gre-3x", "b.gre", "c.gre"},
             {"a.gsi", "b.gre"}}) {
        Outcome u = run(bad);
        EXPECT_EQ(u.status, 2) << testing::PrintToString(bad);
        EXPECT_NE(u.err.find("Usage:"), std::string::npos);
    }
    // The help text shows the --to syntax and the format names.
    Outcome help = run({"--help"});
    EXPECT_NE(help.out.find("--to FORMAT OUTPUT"), std::string::npos);
    EXPECT_NE(help.out.find("gre-dos"), std::string::npos);
}

}  // namespace
}  // namespace ostrel
