// Opening files: the dispatch by extension and the loading frame around every reader.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/editor.h"
#include "core/files.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"

namespace ostrel {
namespace {

// One GSI measurement line. Its point-name word yields the ST012 cell the tests look for after a
// load.
const char* kLine = "110012+000ST012 21.324+12345278 22.324+09012345 31..00+00123456\r\n";

// Builds a file of n identical lines, so the grid holds n plus one rows after loading.
std::string lines(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += kLine;
    return s;
}

// Each test gets a fresh scripted UI, an Editor bound to it and a temporary folder. The UI records
// progress, messages and dialog requests.
class LoadingTest : public ::testing::Test {
protected:
    test::ScriptedUi ui;
    Editor ed{ui};
    test::TempDir dir;
};

TEST_F(LoadingTest, LoadSetsRowsCountersCaptionAndNames) {
    std::string path = dir.write("Work.GSI", lines(250));
    // Modified and an old save name are set first, so the test sees that a successful load clears
    // them.
    ed.Modified = true;
    ed.LastSaveName = "/old/save.gre";
    ASSERT_TRUE(ed.SelectLoad(path));
    EXPECT_TRUE(ed.StringGrid.enabled);
    EXPECT_EQ(ed.StringGrid.rowCount(), 251);
    EXPECT_EQ(ed.StringGrid.cell(0, 250), "250");
    EXPECT_EQ(ed.MeasurementCounter, " Измерений: 250");
    EXPECT_EQ(ed.StationCounter, " Всего станций: 0");
    // The caption shows only the file name, lowercased.
    EXPECT_EQ(ed.Caption, "Ostrel -> work.gsi");
    // The path keeps its case: this file system would not find it otherwise.
    EXPECT_EQ(ed.OpenFileName, path);
    EXPECT_EQ(ed.LoadFileName, "");
    EXPECT_EQ(ed.LastSaveName, "");
    EXPECT_FALSE(ed.Modified);
    EXPECT_TRUE(ed.Saved);
    EXPECT_TRUE(ed.commands.toolEnabled[TbSaveAs]);
    // Progress: caption, maximum = lines, position on every row, hidden at the end.
    EXPECT_EQ(ui.progressCaptions, std::vector<std::string>{"Загрузка измерений ..."});
    // With 250 lines that means 250 position calls ending at 250, and busy is back to 0 once
    // loading is done.
    EXPECT_EQ(ui.progressMaxima, std::vector<long long>{250});
    EXPECT_EQ(ui.progressCalls, 250);
    EXPECT_EQ(ui.lastPosition, 250);
    EXPECT_FALSE(ui.progressVisible);
    EXPECT_EQ(ui.busy, 0);
}

TEST_F(LoadingTest, AnEmptyFileLeavesTheEmptyGrid) {
    ASSERT_TRUE(ed.SelectLoad(dir.write("full.gsi", lines(50))));
    ed.InstrumentName = "kept";
    // An empty file still counts as opened and replaces the grid with an empty one of 41 rows,
    // numbered up to 40. Fields the reader never sets, such as InstrumentName, keep their values.
    ASSERT_TRUE(ed.SelectLoad(dir.write("empty.gsi", "")));
    EXPECT_FALSE(ed.StringGrid.enabled);
    EXPECT_EQ(ed.StringGrid.rowCount(), 41);
    EXPECT_EQ(ed.StringGrid.cell(0, 40), "40");
    EXPECT_EQ(ed.StringGrid.cell(1, 1), "");
    EXPECT_EQ(ed.MeasurementCounter, " Измерений: 0");
    EXPECT_EQ(ed.Caption, "Ostrel -> empty.gsi");
    EXPECT_EQ(ed.OpenFileName, (dir.path() / "empty.gsi").string());
    EXPECT_EQ(ed.InstrumentName, "kept");
    // With no rows to save, Save As is disabled.
    EXPECT_FALSE(ed.commands.toolEnabled[TbSaveAs]);
}

TEST_F(LoadingTest, AMissingFileShowsTheMessageAndKeepsTheData) {
    ASSERT_TRUE(ed.SelectLoad(dir.write("a.gsi", lines(3))));
    std::string missing = (dir.path() / "gone.gsi").string();
    ed.Modified = true;
    // The message is the not-found line followed by the system's text for ENOENT.
    EXPECT_FALSE(ed.SelectLoad(missing));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Ошибка...");
    EXPECT_EQ(ui.messages[0].text, " Файл [ " + missing + " ] не найден или занят другой программой !\n" +
                                       std::strerror(ENOENT));
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Error);
    // The previous job stays in the grid, 3 rows plus the header, and the caption still names it.
    EXPECT_EQ(ed.StringGrid.rowCount(), 4);
    EXPECT_EQ(ed.StringGrid.cell(1, 3), "ST012");
    EXPECT_EQ(ed.Caption, "Ostrel -> a.gsi");
    EXPECT_EQ(ed.LoadFileName, missing);  // kept, so the next open tries it again
    // Modified is false and Saved is true even though this load failed.
    EXPECT_FALSE(ed.Modified);
    EXPECT_TRUE(ed.Saved);

    // Cancelling the open dialog now repeats the failed load and its message.
    ui.openResults.push_back({});
    // The empty entry pushed into openResults is what this UI returns for the cancelled dialog.
    ed.OpenButtonClick();
    EXPECT_EQ(ui.messages.size(), 2u);
}

TEST_F(LoadingTest, ExtensionChoosesTheReader) {
    struct Case {
        const char* name;
        bool reads;
    } cases[] = {{"survey.gsi.bak", false}, {"survey.tar.gsi", true}, {"UPPER.GSI", true},
                 {"plain.csv", false}, {"noext", false}};
    // Only the text after the last dot decides, and its case is ignored. Each case uses its own
    // Editor so that a failed open cannot see the previous case's grid.
    for (auto c : cases) {
        test::ScriptedUi u;
        Editor e(u);
        bool opened = e.SelectLoad(dir.write(c.name, lines(2)));
        EXPECT_EQ(opened, c.reads) << c.name;
        EXPECT_EQ(e.StringGrid.enabled, c.reads) << c.name;
        EXPECT_TRUE(e.Saved) << c.name;  // set whether or not a reader ran
    }
}

TEST_F(LoadingTest, OpenDialogConfirmsOnlyExistingFilesAndKeepsTheFilter) {
    std::string path = dir.write("x.gsi", lines(1));
    // The first dialog returns a path that does not exist, with filter 5. No load happens and
    // LoadFileName stays empty, but the chosen filter index is remembered.
    ui.openResults.push_back({true, (dir.path() / "nothere.gsi").string(), 5});
    ed.OpenButtonClick();
    EXPECT_EQ(ed.LoadFileName, "");
    EXPECT_EQ(ed.OpenFilterIndex, 5);
    // The first request offers filter 2 and .gsi as its defaults.
    EXPECT_EQ(ui.openRequests[0].filterIndex, 2);
    EXPECT_EQ(ui.openRequests[0].defaultExt, ".gsi");
    EXPECT_NE(ui.openRequests[0].filter.find("Файл 3ТА5 (*.txt; *.rsv)|*.txt;*.rsv|"), std::string::npos);

    ui.openResults.push_back({true, path, 1});
    ed.OpenButtonClick();
    // The second request opens on the remembered filter 5, and the file chosen under filter 1
    // loads.
    EXPECT_EQ(ui.openRequests[1].filterIndex, 5);
    EXPECT_EQ(ed.OpenFileName, path);
    EXPECT_TRUE(ed.StringGrid.enabled);
}

TEST_F(LoadingTest, CommandLineArgumentsAreJoinedWithBlanks) {
    std::filesystem::create_directory(dir.path() / "My Data");
    std::string path = dir.write("My Data/a b.gsi", lines(2));
    std::string first = (dir.path() / "My").string();
    // The path is split into three arguments at its blanks. startUp joins them with single blanks
    // to reach "My Data/a b.gsi".
    ed.startUp({first, "Data/a", "b.gsi"});
    EXPECT_EQ(ed.OpenFileName, path);
    EXPECT_EQ(ed.StringGrid.rowCount(), 3);
    EXPECT_EQ(ed.Caption, "Ostrel -> a b.gsi");
    // The scripted UI records one centring during the show, and centred is false afterwards.
    ASSERT_EQ(ui.centredDuringShow.size(), 1u);
    EXPECT_TRUE(ui.centredDuringShow[0]);
    EXPECT_FALSE(ui.centred);
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)  // their shadow memory needs the address space
// Pages of the process's address space, from /proc/self/statm.
unsigned long long addressSpaceBytes() {
    // statm starts with the total program size in pages, and stoull reads up to the first blank.
    // Multiplying by the page size gives bytes.
    std::string statm;
    readWholeFile("/proc/self/statm", statm);
    return std::stoull(statm) * (unsigned long long)sysconf(_SC_PAGESIZE);
}

// In a child process whose address space is limited: a file whose rows would
// not fit in what is left is refused before the grids are emptied.
void loadUnderAMemoryLimit() {
    // Failures exit with status 1 and print a reason on stderr. This runs in EXPECT_EXIT's child
    // process, where only the exit code is judged.
    auto fail = [](const std::string& why) {
        std::fprintf(stderr, "%s\n", why.c_str());
        std::exit(1);
    };
    test::ScriptedUi ui;
    Editor ed(ui);
    test::TempDir dir;
    // A small job is loaded first so the test can later check that it was left untouched.
    if (!ed.SelectLoad(dir.write("a.gsi", lines(3)))) fail("the first job did not load");
    const std::string big = dir.write("big.gsi", lines(400000));  // 26 MB, 400,000 rows
    const unsigned long long bytes = std::filesystem::file_size(big);
    // Room for the file and its line index and a little more, but not for the rows.
    const unsigned long long room = bytes + bytes / 3 + (8ull << 20);
    struct rlimit limit {};
    // Both the soft and the hard limit are set, so the process cannot raise the limit back.
    limit.rlim_cur = limit.rlim_max = addressSpaceBytes() + room;
    if (setrlimit(RLIMIT_AS, &limit) != 0) fail("setrlimit");
    auto available = availableMemory();
    // availableMemory must report no more than the room left; otherwise the refusal below would
    // not be exercised.
    if (!available || *available > room) fail("availableMemory does not follow the limit");
    if (ed.SelectLoad(big)) fail("the file loaded");
    if (ui.messages.size() != 1) fail("messages: " + std::to_string(ui.messages.size()));
    const std::string& text = ui.messages[0].text;
    // rfind at position 0 checks that the message starts with this text. The amount that follows
    // is not compared.
    if (text.rfind("Недостаточно памяти для загрузки файла [ " + big + " ] !\nДанные не изменены.\nНужно около ", 0) != 0)
        fail(text);
    // The small job must still be shown: 3 rows plus the header, its ST012 cell and its caption.
    if (ed.StringGrid.rowCount() != 4 || ed.StringGrid.cell(1, 3) != "ST012" || ed.Caption != "Ostrel -> a.gsi")
        fail("the job changed");
    std::exit(0);
}

TEST(LoadingMemory, AFileTooLargeForTheMemoryLeftIsRefusedBeforeTheGridsAreEmptied) {
    // Runs in a death-test child, so the address-space limit does not reach the rest of the test
    // binary. Success is exit code 0, with any stderr output.
    EXPECT_EXIT(loadUnderAMemoryLimit(), ::testing::ExitedWithCode(0), "");
}
#endif

}  // namespace
}  // namespace ostrel
