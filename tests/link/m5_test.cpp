#include <gtest/gtest.h>

#include <set>

#include "core/download.h"
#include "core/m5convert.h"
#include "support/fake_port.h"
#include "support/memory_store.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"

using namespace tachlink;
using tachlink::test::FakePort;
using tachlink::test::MemoryStore;
using tachlink::test::ScriptedUi;
using tachlink::test::TempFolder;

namespace {

std::string fixture(const char* name) {
    return TempFolder::read(std::string(LINK_FIXTURES) + "/" + name);
}

}  // namespace

// points.txt: the station line, input values and a measurement of the M5
// example, then the point 101 with code TREE and coordinates. points.dat:
// the same in the code-first layout, LF line ends, no line end at the end.
TEST(ConvertM5, KeepsOnlyCoordinateLines) {
    EXPECT_EQ(convertM5(fixture("points.txt"), false),
              "ST1,0.000,0.000,0.000,\r\n"
              "101,5010.123,7020.456,123.400,TREE        \r\n")
        << "a code of blanks only becomes empty; blanks after a code stay";
    EXPECT_EQ(convertM5(fixture("points.dat"), true),
              "ST1,0.000,0.000,0.000,\r\n"
              "101,5010.123,7020.456,123.400,TREE\r\n");
}

TEST(ConvertM5, LinesOutsideTheLayoutAreCutTheSameWayOrDropped) {
    auto left = [](std::string s, std::size_t n) { return s.append(n - s.size(), ' '); };
    auto right = [](std::string s, std::size_t n) { return s.insert(0, n - s.size(), ' '); };
    const std::string blocks = "|X  1.5 m|Y  2.5 m|Z  3.5 m|";
    struct Case {
        std::string line;
        bool dat;
        std::string point;
    } cases[] = {
        {"", false, ""},
        {"garbage", false, ""},
        {"For M5|", false, ""},
        {"For M5|Adr     9|PI1 ", false, ""},
        {"||PI1 P7|X 1.5 m|Y 2.5 m|Z 3.5 m|", false, ""},
        // Short fields: the X block is still found after the separators.
        {"For M5|Adr 9|PI1 " + left("P7", 15) + "C1" + blocks, false, "P7,1.5,2.5,3.5,C1"},
        // No unit: the value cannot be told from the rest.
        {"For M5|Adr 9|PI1 " + left("P7", 15) + "C1|X  1.5|Y  2.5|Z  3.5|", false, "P7,,,,C1"},
        // A name longer than its field is split between code and name.
        {"For M5|Adr 9|PI1 " + right("CODE", 11) + right("LONGPOINTNAME1", 16) + blocks, true,
         "NGPOINTNAME1,1.5,2.5,3.5,CODE  LO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(convertM5Line(c.line, c.dat), c.point);
    }
}

TEST(ConvertM5, OutputNamesCountUpFromZeroBesideTheSource) {
    std::set<std::string> taken;
    auto exists = [&](const std::string& p) { return taken.count(p) > 0; };
    EXPECT_EQ(m5OutputName("/srv/Поле/Job1.DAT", exists), "/srv/Поле/job1_0.txt")
        << "the folder keeps its spelling, the name is lowered";
    taken.insert("/srv/Поле/job1_0.txt");
    taken.insert("/srv/Поле/job1_2.txt");
    EXPECT_EQ(m5OutputName("/srv/Поле/Job1.DAT", exists), "/srv/Поле/job1_1.txt");
    EXPECT_EQ(m5OutputName("/srv/a.b/ТОЧКИ", exists), "/srv/a.b/точки_0.txt");
    EXPECT_EQ(lowerCaseName("ЁЛКА-Ab Яя"), "ёлка-ab яя");
}

namespace {

struct Converter : ::testing::Test {
    LinkState state;
    MemoryStore store;
    FakePort port;
    ScriptedUi ui;
    TempFolder folder;
    DownloadCore core{state, store, port, ui};
};

}  // namespace

TEST_F(Converter, Command1527WritesANewFileEachTimeAndSaysSo) {
    const std::string source = folder.write("job1.dat", fixture("points.dat"));
    state.WorkFolder = folder.path();
    ui.files = {source, source};
    core.LinkMenuCommand(CmdConvertM5);
    core.LinkMenuCommand(CmdConvertM5);

    ASSERT_EQ(ui.openRequests.size(), 2u);
    EXPECT_EQ(ui.openRequests[0].filter, "Trimble M3 (формат M5) (*.txt;*.dat)|*.txt;*.dat");
    EXPECT_EQ(ui.openRequests[0].initialDir, folder.path());
    const std::string points = "ST1,0.000,0.000,0.000,\r\n101,5010.123,7020.456,123.400,TREE\r\n";
    EXPECT_EQ(TempFolder::read(folder.file("job1_0.txt")), points);
    EXPECT_EQ(TempFolder::read(folder.file("job1_1.txt")), points);
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_EQ(ui.shown[0].text, "Файл job1.dat конвертирован в job1_0.txt !");
    EXPECT_EQ(ui.shown[1].text, "Файл job1.dat конвертирован в job1_1.txt !");
    EXPECT_EQ(ui.shown[0].title, "Durvik");
    EXPECT_EQ(ui.shown[0].icon, MsgIcon::Warning);
    EXPECT_EQ(TempFolder::read(source), fixture("points.dat")) << "the source stays as it was";
}

TEST_F(Converter, NothingHappensWithoutAFileAndAFailureIsReported) {
    ui.files = {std::nullopt, folder.file("missing.txt")};
    core.ConvertM5();
    core.ConvertM5();
    EXPECT_TRUE(ui.shown.empty());

    // A file without a single point gives an empty output all the same.
    const std::string empty = folder.write("none.txt", "For M5|Adr 1|TI  MEASURE|\r\n");
    ui.files = {empty};
    core.ConvertM5();
    ASSERT_TRUE(std::filesystem::exists(folder.file("none_0.txt")));
    EXPECT_EQ(TempFolder::read(folder.file("none_0.txt")), "");
    ASSERT_EQ(ui.shown.size(), 1u);

    // A source whose output name is longer than a file name may be.
    ui.shown.clear();
    const std::string source = folder.write(std::string(251, 'j') + ".txt", fixture("points.txt"));
    ui.files = {source};
    core.ConvertM5();
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].icon, MsgIcon::Error);
    const std::string target = folder.file(std::string(251, 'j') + "_0.txt");
    EXPECT_EQ(ui.shown[0].text, "Не удалось создать файл " + target + ":\r\nFile name too long");
}
