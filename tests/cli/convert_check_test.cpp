/*
 * Runs the converter's --check mode through test::runConvertTool and checks its exit status and
 * both output streams. A job with findings prints one line per finding and a total on standard
 * output and exits 3, while a job without findings prints one line and exits 0. A missing input
 * exits 1 with nothing on standard output. A job of coordinates alone exits 0 and says so on
 * standard error. Command lines that misuse --check exit 2 with the usage text.
 */
#include <sstream>

#include <gtest/gtest.h>

#include "support/convert_run.h"
#include "support/temp_dir.h"

namespace ostrel {
namespace {

using Outcome = test::ConvertOutcome;
constexpr auto run = test::runConvertTool;

TEST(ConvertCheck, PrintsTheFindingsAndSaysSoInItsStatus) {
    Outcome found = run({"--check", test::fixture("check/zero_height_zero_distance.gre")});
    // Status 3 keeps a job with findings apart from a failed read (1) and a usage error (2).
    EXPECT_EQ(found.status, 3);
    EXPECT_EQ(found.out,
              "№ п/п 1 - высота инструмента\n"
              "№ п/п 2 - наклонное расстояние\n"
              "№ п/п 2 - высота вешки\n"
              "Всего сообщений : 3\n");
    // The reader's own protocol goes to stderr, the check's caption nowhere.
    EXPECT_NE(found.err.find("Протокол импорта"), std::string::npos);
    EXPECT_EQ(found.err.find("Проверка измерений"), std::string::npos);

    Outcome clean = run({"--check", test::fixture("gre/station_two_pickets_3x.gre")});
    EXPECT_EQ(clean.status, 0);
    EXPECT_EQ(clean.out, "Ошибок не найдено !\n");
}

TEST(ConvertCheck, FailuresAndUsage) {
    test::TempDir dir;
    Outcome missing = run({"--check", (dir.path() / "none.gre").string()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");

    // Coordinates only: nothing to check, and nothing wrong either.
    Outcome coords = run({"--check", test::fixture("csv/two_lines.txt"), "--open-filter", "coords"});
    EXPECT_EQ(coords.status, 0);
    EXPECT_EQ(coords.out, "");
    EXPECT_NE(coords.err.find("no measurements"), std::string::npos);

    std::string gre = test::fixture("gre/station_two_pickets_3x.gre");
    // Rejected in turn: no input, two inputs, --dump as a second mode, an output format, and "x"
    // as a filter name.
    for (std::vector<std::string> bad : std::vector<std::vector<std::string>>{
             {"--check"}, {"--check", gre, gre}, {"--check", "--dump", gre},
             {"--check", gre, "--to", "sdr", "out.sdr"}, {"--check", "--open-filter", "x", gre}}) {
        Outcome u = run(bad);
        EXPECT_EQ(u.status, 2) << testing::PrintToString(bad);
        EXPECT_NE(u.err.find("Usage:"), std::string::npos);
    }
    EXPECT_NE(run({"--help"}).out.find("--check [--open-filter NAME] INPUT"), std::string::npos);
}

}  // namespace
}  // namespace ostrel
