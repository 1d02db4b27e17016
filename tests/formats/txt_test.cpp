// LoadTXT: which dialect reads a ".txt" or ".dat" file under which open
// filter, and what each choice sets besides the grid.
#include "formats/txt.h"

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

#include "edit/editor.h"
#include "support/format_fixture.h"
#include "support/scripted_ui.h"

namespace ostrel {
namespace {

// One short file of each dialect.
const std::string k3ta5Station =
    "        0010     ST1                                                         1.500\r\n";
// One M5-style line whose fields are separated by '|'. The table expects it read as the Trimble
// dialect with point 101 and a progress maximum of 1 under every filter except Leica on a ".txt"
// name.
const std::string kM5Point =
    "For M5|Adr     1|PI1 101            TREE        |SD         45.678 m   |Hz      123.45300 DMS "
    "|V1       90.12340 DMS |\r\n";
const std::string kGts = "GTS-6\r\nSTN     ST1,1.500,SS\r\nSS      101,1.600,TREE\r\nSD      1.00000,90.00000,5.000\r\n";

// Each test starts from a prepared editor `ed`, which `previousJob` fills so that tests can tell a
// cleared grid from an untouched one.
class TxtTest : public test::FormatTest {
protected:
    // A previous job, so that a load that reads nothing shows it emptied.
    void previousJob() {
        // Three rows plus "OLD" in cell (1,1) and an enabled grid: a load that empties the job
        // shows 41 numbered rows, a blank cell and a disabled grid instead.
        ed.StringGrid.setRowCount(3);
        ed.StringGrid.setCell(1, 1, "OLD");
        ed.StringGrid.enabled = true;
        ed.InstrumentName = "before";
    }
};

TEST_F(TxtTest, TheFilterAndTheExtensionChooseTheDialect) {
    // Filter indices are computed at compile time from the open entries, so the cases follow any
    // reordering of the open dialog's filters.
    constexpr int kLeica = openFilterIndex(OpenEntry::Leica), kSokkia = openFilterIndex(OpenEntry::Sokkia),
                  kGeodimeter = openFilterIndex(OpenEntry::Geodimeter),
                  kTopcon = openFilterIndex(OpenEntry::Topcon), kTrimble = openFilterIndex(OpenEntry::Trimble),
                  kTa5 = openFilterIndex(OpenEntry::Ta5);
    // `kStart` is the save dialog's preset. A case expects it where the chosen dialect leaves
    // `SaveFilterIndex` alone or no dialect ran.
    constexpr int kStart = kStartSaveFilterIndex, kM5 = saveFilterIndex(FormatId::M5),
                  kGts7 = saveFilterIndex(FormatId::Gts);
    struct Case {
        const char* name;
        const std::string* content;
        int filter;
        const char* instrument;  // "before" when no dialect ran
        int savePreset;          // the dialog's start when unchanged
        const char* firstPoint;  // column 1 of row 1
        long long progressMax;
    } cases[] = {
        {"a.txt", &k3ta5Station, kTa5, "3Та5", kStart, "ST1", 1},
        {"a.dat", &k3ta5Station, kTa5, "3Та5", kStart, "ST1", 1},  // 3ТА5 wins over ".dat"
        {"a.txt", &kM5Point, kTrimble, "Trimble series", kM5, "101", 1},
        // The line is name first: it reads so under ".dat" too.
        {"a.dat", &kM5Point, kTopcon, "Trimble series", kM5, "101", 1},
        {"a.dat", &kM5Point, kLeica, "Trimble series", kM5, "101", 1},
        {"A.DAT", &kM5Point, kSokkia, "Trimble series", kM5, "101", 1},
        {"a.txt", &kGts, kTopcon, "Topcon GTS", kGts7, "ST1", 2},  // four lines, two per observation
        {"a.txt", &kM5Point, kLeica, "before", kStart, "", 1},
        {"a.txt", &kGts, kGeodimeter, "before", kStart, "", 4},
    };
    // The 3ТА5 line must be exactly one 84-byte record; its progress maximum of 1 is 84 / 84.
    ASSERT_EQ(k3ta5Station.size(), 84u);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " under filter " + std::to_string(c.filter));
        // A new UI and editor for each case, so progress captions and maxima hold only this one
        // load.
        test::ScriptedUi fresh;
        Editor e{fresh};
        // "OLD" is expected to read as "" in the cases where no dialect ran: the grid is emptied
        // even though `InstrumentName` stays "before".
        e.StringGrid.setCell(1, 1, "OLD");
        e.InstrumentName = "before";
        e.OpenFilterIndex = c.filter;
        // `SelectLoad` returns true here even when no dialect reads the file.
        EXPECT_TRUE(e.SelectLoad(dir.write(c.name, *c.content)));
        EXPECT_EQ(e.InstrumentName, c.instrument);
        EXPECT_EQ(e.SaveFilterIndex, c.savePreset);
        EXPECT_EQ(e.StringGrid.cell(1, 1), c.firstPoint);
        EXPECT_EQ(fresh.progressCaptions, std::vector<std::string>{"Загрузка измерений ..."});
        // The maximum depends on what was read. For example, the GTS text gives 2 under the Topcon
        // filter but 4 under Geodimeter.
        EXPECT_EQ(fresh.progressMaxima.back(), c.progressMax);
        // The expected caption for the "A.DAT" case is the lower-case "a.dat"; the other cases
        // show the name as written.
        EXPECT_EQ(e.Caption, "Ostrel -> " + std::string(c.name == std::string("A.DAT") ? "a.dat" : c.name));
        // After each load the progress display is hidden again and the busy count is back to zero.
        EXPECT_FALSE(fresh.progressVisible);
        EXPECT_EQ(fresh.busy, 0);
    }
}

// `startUp` with a ".txt" path while the open filter is still at its start value: the job is
// cleared to a header plus 40 numbered rows and disabled, but the instrument name is kept.
TEST_F(TxtTest, ATxtFileFromTheCommandLineUnderTheStartFilterLoadsNothing) {
    previousJob();
    std::string path = dir.write("job.txt", kM5Point);
    ed.startUp({path});
    EXPECT_FALSE(ed.StringGrid.enabled);
    EXPECT_EQ(ed.StringGrid.rowCount(), 41);
    EXPECT_EQ(ed.StringGrid.cell(1, 1), "");
    EXPECT_EQ(ed.StringGrid.cell(0, 40), "40");
    EXPECT_EQ(ed.MeasurementCounter, " Измерений: 0");
    EXPECT_EQ(ed.InstrumentName, "before");
    // The path is remembered as the open name, while `LoadFileName` stays empty since nothing was
    // loaded.
    EXPECT_EQ(ed.OpenFileName, path);
    EXPECT_EQ(ed.LoadFileName, "");
}

// Under the coordinate filter a semicolon-separated line goes to `CoordGrid`; the measurement
// grid, instrument name and progress display are not touched.
TEST_F(TxtTest, TheCoordinateFilterHandsTheFileToTheCoordinateList) {
    previousJob();
    ASSERT_TRUE(openBytes("points.txt", "101;2000.12;3000.34;150.5;KR\r\n", OpenEntry::Coordinates));
    EXPECT_EQ(ed.CoordGrid.cell(1, 1), "101");
    EXPECT_EQ(ed.StringGrid.cell(1, 1), "OLD");  // the measurements stay
    EXPECT_EQ(ed.InstrumentName, "before");
    EXPECT_TRUE(ui.progressCaptions.empty());
}

// A missing file gives one error message ending in the system's text for ENOENT. The old grid,
// instrument name and save preset stay, yet `LoadFileName` already holds the path.
TEST_F(TxtTest, AFileThatCannotBeReadKeepsTheGrid) {
    previousJob();
    std::string missing = (dir.path() / "none.dat").string();
    EXPECT_FALSE(openFile(missing, OpenEntry::Trimble));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Ошибка...");
    EXPECT_EQ(ui.messages[0].text, " Файл [ " + missing + " ] не найден или занят другой программой !\n" +
                                       std::strerror(ENOENT));
    EXPECT_EQ(ed.StringGrid.cell(1, 1), "OLD");
    EXPECT_EQ(ed.InstrumentName, "before");
    EXPECT_EQ(ed.SaveFilterIndex, kStartSaveFilterIndex);
    EXPECT_EQ(ed.LoadFileName, missing);
}

}  // namespace
}  // namespace ostrel
