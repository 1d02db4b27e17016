// Saving: the dialog and its filter lists, "Save" and the names it derives,
// the dispatch, the saving frame, the close prompt, and saves that fail.
#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/saveframe.h"
#include "edit/dump.h"
#include "edit/editor.h"
#include "formats/writers.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;

// Two lines of GSI input with CRLF endings. After loading, they become grid rows 1 and 2, under
// the header row 0. The later expected outputs and the edits to row 2 rely on this.
constexpr const char* kGsi =
    "110001+00000ST1 88..10+00001520\r\n"
    "110002+00000012 21.324+12345278 22.324+09012345 31..00+00123456 87..10+00001800\r\n";

// Each test gets a fresh scripted UI, an editor bound to it and its own temporary folder. ui must
// be declared before ed, because members are built in declaration order and ed{ui} takes the
// already constructed object.
class SavingTest : public ::testing::Test {
protected:
    test::ScriptedUi ui;
    Editor ed{ui};
    test::TempDir dir;

    // This only joins the name onto the temporary folder. It neither checks nor creates anything.
    std::string path(const std::string& name) const { return (dir.path() / name).string(); }

    // Loads a small GSI file, marks its first row as the station and the data
    // as edited.
    void loadEdited(const std::string& name = "work.gsi") {
        // ASSERT_TRUE returns from this helper only, so a failed load stops the helper but the
        // calling test keeps running and fails on later checks.
        ASSERT_TRUE(ed.SelectLoad(dir.write(name, kGsi)));
        // Row 1 is the first data row. Row 0 holds the column captions that SetSaveMask rewrites.
        ed.StringGrid.setCell(ColStatus, 1, kStation);
        // Modified true with Saved false is the state that both save() and the close prompt treat
        // as unsaved work.
        ed.Modified = true;
        ed.Saved = false;
    }

    // This queues one result for the next save dialog: confirmed, a full path and a filter index.
    // With none queued, saveWithDialog returns false, as the first Save-as test relies on.
    void confirmSaveDialog(const std::string& name, int filterIndex) {
        ui.saveResults.push_back({true, path(name), filterIndex});
    }

    // The listing is not recursive, so files in subfolders do not appear. It does include dot
    // files, so a leftover temporary file would show up. Sorting makes the comparisons independent
    // of directory order.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// SetSaveMask is checked once for each view: the header captions, the filter text, the captions of
// the two reduce commands, and that "Save" is turned off while the chosen filter index stays.
TEST_F(SavingTest, SaveMaskFollowsTheView) {
    struct Case {
        bool reduced;
        const char* v;
        const char* dist;
        const char* zenith;
        const char* horizon;
    } cases[] = {
        {true, "Пролож.", "Превыш.",
         "проложение, превышение -> вертикальный угол (от зенита)",
         "проложение, превышение -> вертикальный угол (от горизонта)"},
        {false, "Верт. угол", "Расстояние",
         "вертикальный угол (от зенита) -> проложение, превышение",
         "вертикальный угол (от горизонта) -> проложение, превышение"},
    };
    for (const auto& c : cases) {
        ed.ReducedView = c.reduced;
        ed.SaveFilterIndex = saveFilterIndex(FormatId::Fbk);
        // "Save" is switched on first so that the expectations below prove SetSaveMask turns it
        // off.
        ed.commands.toolEnabled[TbSave] = ed.commands.menuSave = true;
        ed.SetSaveMask();
        EXPECT_EQ(ed.StringGrid.cell(ColV, 0), c.v);
        EXPECT_EQ(ed.StringGrid.cell(ColDist, 0), c.dist);
        // The lists themselves are pinned byte for byte by the format table's test.
        EXPECT_EQ(ed.SaveFilter, saveFilterText(c.reduced));
        EXPECT_EQ(ed.commands.reducedZenithCaption, c.zenith);
        EXPECT_EQ(ed.commands.reducedHorizonCaption, c.horizon);
        EXPECT_FALSE(ed.commands.toolEnabled[TbSave]);
        EXPECT_FALSE(ed.commands.menuSave);
        EXPECT_EQ(ed.SaveFilterIndex, saveFilterIndex(FormatId::Fbk));
    }
}

// The loaded name "Job.2024.gsi" proposes "Job". It is cut at the first dot, not the last, so
// "2024" is dropped as well.
TEST_F(SavingTest, SaveAsProposesTheLoadedNameAndCancelChangesNothing) {
    loadEdited("Job.2024.gsi");
    ed.commands.toolEnabled[TbSave] = true;
    // No dialog result is queued, so the dialog counts as cancelled and the call returns false.
    EXPECT_FALSE(ed.saveWithDialog());
    ASSERT_EQ(ui.saveRequests.size(), 1u);
    const FileDialogRequest& r = ui.saveRequests[0];
    EXPECT_EQ(r.fileName, "Job");
    EXPECT_EQ(r.initialDir, dir.path().string());
    EXPECT_EQ(r.filter, saveFilterText(false));
    EXPECT_EQ(r.filterIndex, kStartSaveFilterIndex);
    EXPECT_EQ(r.defaultExt, ".gre");
    // Only the loaded file exists, so the cancelled dialog wrote nothing, not even a temporary
    // file.
    EXPECT_EQ(files(), std::vector<std::string>{"Job.2024.gsi"});
    EXPECT_TRUE(ed.Modified);
    EXPECT_FALSE(ed.Saved);
    EXPECT_FALSE(ed.commands.toolEnabled[TbSave]);  // every Save-as dialog disables "Save"
    // LastSaveName stays empty, so a later "Save" still derives its target from the loaded file.
    EXPECT_EQ(ed.LastSaveName, "");

    // A loaded name without a dot proposes nothing.
    ed.OpenFileName = path("notes");
    ed.saveWithDialog();
    EXPECT_EQ(ui.saveRequests.back().fileName, "");
}

TEST_F(SavingTest, SaveAsWritesWithTheChosenFilterAndFinishesTheFrame) {
    loadEdited();
    // A visible protocol from an earlier check is set up here, so the save can be shown to replace
    // and hide it.
    ed.protocol = {"Проверка измерений", {"№ п/п 1 - высота вешки", "Всего сообщений : 1"}, true};
    confirmSaveDialog("out.gre", saveFilterIndex(FormatId::Gre3x));
    ASSERT_TRUE(ed.saveWithDialog());

    // The station row comes out as a separate first line and the measurement row as the second,
    // both ending in CRLF.
    EXPECT_EQ(dir.read("out.gre"),
              "41....+00000001 42....+00000ST1 43....+00001520 44....+00000000\r\n"
              "110001+00000012 21.004+12345278 22.004+09012345 31..00+00123456 87..10+00001800\r\n");
    EXPECT_EQ(ed.SaveFilterIndex, saveFilterIndex(FormatId::Gre3x));
    EXPECT_EQ(ed.LastSaveName, path("out.gre"));
    // After the save, SaveFileName is cleared and LastSaveName keeps the target for the next
    // "Save".
    EXPECT_EQ(ed.SaveFileName, "");
    EXPECT_EQ(ed.Caption, "Ostrel -> out.gre");
    EXPECT_FALSE(ed.Modified);
    EXPECT_TRUE(ed.Saved);
    EXPECT_TRUE(ed.commands.toolEnabled[TbSave]);
    EXPECT_TRUE(ed.commands.menuSave);
    EXPECT_TRUE(ed.commands.measurementPageTools[TbSave]);
    // Only the measurement page gets "Save" back, because no coordinates were loaded.
    EXPECT_FALSE(ed.commands.coordPageTools[TbSave]);  // no coordinates loaded
    // A save without problems hides the window the check had left open.
    EXPECT_EQ(ed.protocol.caption, "Протокол экспорта");
    EXPECT_TRUE(ed.protocol.lines.empty());
    EXPECT_FALSE(ed.protocol.visible);
    // Progress over the grid's rows, with the saving caption.
    EXPECT_EQ(ui.progressCaptions.back(), "Сохранение файла ...");
    // The progress maximum is the grid's row count, header included. The last reported position is
    // 2, the index of the last data row.
    EXPECT_EQ(ui.progressMaxima.back(), ed.StringGrid.rowCount());
    EXPECT_EQ(ui.lastPosition, 2);
    EXPECT_FALSE(ui.progressVisible);
    // busy returning to zero shows that every busy start during the save was matched by an end.
    EXPECT_EQ(ui.busy, 0);
    EXPECT_EQ(files(), (std::vector<std::string>{"out.gre", "work.gsi"}));  // no temporary left
}

// The first save goes through the dialog and records LastSaveName. A later save() reuses that name
// and asks before replacing the existing file.
TEST_F(SavingTest, SaveRepeatsTheLastTargetAfterTheReplaceQuestion) {
    loadEdited();
    confirmSaveDialog("out.gre", saveFilterIndex(FormatId::GreDos));
    ASSERT_TRUE(ed.saveWithDialog());
    std::string first = dir.read("out.gre");

    ed.StringGrid.setCell(ColPoint, 2, "99");
    ed.Modified = true;
    ed.Saved = false;
    // Answering No leaves the file byte for byte as before. save() returns false, SaveFileName is
    // cleared and the data stays modified.
    ui.answers = {MsgAnswer::No};
    EXPECT_FALSE(ed.save());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Сохранение");
    EXPECT_EQ(ui.messages[0].text, "Файл " + path("out.gre") + " уже существует.\nЗаменить его?");
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Warning);
    EXPECT_EQ(ui.messages[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(dir.read("out.gre"), first);
    EXPECT_EQ(ed.SaveFileName, "");
    EXPECT_TRUE(ed.Modified);

    // Answering Yes rewrites the file, and the point renamed to 99 appears in it.
    ui.answers = {MsgAnswer::Yes};
    EXPECT_TRUE(ed.save());
    EXPECT_NE(dir.read("out.gre").find("+00000099 21.004+"), std::string::npos);
    EXPECT_FALSE(ed.Modified);
    EXPECT_EQ(ed.LastSaveName, path("out.gre"));
}

// derivedSaveName swaps only the last extension of OpenFileName for the current filter's. The dot
// in the folder "site.v2" is left alone. Both GRE filters give ".gre", and the reduced view has
// its own index numbering.
TEST_F(SavingTest, SaveDerivesTheNameFromTheLoadedFileByTheCurrentFilter) {
    ed.OpenFileName = "/data/site.v2/work.gsi";
    struct Case {
        bool reduced;
        int index;
        const char* name;
    } cases[] = {
        {false, saveFilterIndex(FormatId::GreDos), "/data/site.v2/work.gre"}, {false, saveFilterIndex(FormatId::Gre3x), "/data/site.v2/work.gre"},
        {false, saveFilterIndex(FormatId::Sdr), "/data/site.v2/work.sdr"}, {false, saveFilterIndex(FormatId::Rdf), "/data/site.v2/work.raw"},
        {false, saveFilterIndex(FormatId::M5), "/data/site.v2/work.dat"}, {false, saveFilterIndex(FormatId::Gts), "/data/site.v2/work.txt"},
        {false, saveFilterIndex(FormatId::Fbk), "/data/site.v2/work.fbk"}, {false, saveFilterIndex(FormatId::Html), "/data/site.v2/work.htm"},
        {false, saveFilterIndex(FormatId::Xls), "/data/site.v2/work.xls"},
        {false, saveFilterIndex(FormatId::LandXml), "/data/site.v2/work.xml"},
        {false, saveFilterIndex(FormatId::PointsCsv), "/data/site.v2/work.csv"},
        {false, saveFilterIndex(FormatId::Dxf), "/data/site.v2/work.dxf"},
        {false, saveFilterIndex(FormatId::GeoJson), "/data/site.v2/work.geojson"},
        {false, int(writerTable(false).size()) + 1, ""},
        {true, saveFilterIndex(FormatId::M5, true), "/data/site.v2/work.dat"},  {true, saveFilterIndex(FormatId::Gts, true), "/data/site.v2/work.txt"},
        {true, saveFilterIndex(FormatId::Html, true), "/data/site.v2/work.htm"},  {true, saveFilterIndex(FormatId::Xls, true), "/data/site.v2/work.xls"},
        {true, saveFilterIndex(FormatId::LandXml, true), "/data/site.v2/work.xml"},
        {true, saveFilterIndex(FormatId::Dxf, true), "/data/site.v2/work.dxf"},
        {true, int(writerTable(true).size()) + 1, ""},
    };
    for (const auto& c : cases) {
        ed.ReducedView = c.reduced;
        ed.SaveFilterIndex = c.index;
        EXPECT_EQ(ed.derivedSaveName(), c.name) << c.reduced << ' ' << c.index;
    }
    ed.ReducedView = false;
    ed.SaveFilterIndex = saveFilterIndex(FormatId::GreDos);
    // A loaded name without an extension just gets the filter's extension appended.
    ed.OpenFileName = "/data/site.v2/work";
    EXPECT_EQ(ed.derivedSaveName(), "/data/site.v2/work.gre");
}

TEST_F(SavingTest, FirstSaveAfterALoadWritesBesideTheLoadedFileWithoutAsking) {
    loadEdited();
    ed.SaveFilterIndex = saveFilterIndex(FormatId::Gre3x);
    ASSERT_TRUE(ed.save());
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(files(), (std::vector<std::string>{"work.gre", "work.gsi"}));
    EXPECT_EQ(ed.LastSaveName, path("work.gre"));
}

TEST_F(SavingTest, AFilterWithoutAWriterWritesNothingAndKeepsTheFlags) {
    loadEdited();
    // An index beyond the writer table selects no writer. Save_EDITED then returns false before
    // anything is created or any flag changes.
    ed.SaveFilterIndex = int(writerTable(false).size()) + 1;
    ed.SaveFileName = path("out.gre");
    EXPECT_FALSE(ed.Save_EDITED());
    EXPECT_EQ(files(), std::vector<std::string>{"work.gsi"});
    EXPECT_TRUE(ed.Modified);
    EXPECT_FALSE(ed.Saved);
    EXPECT_FALSE(ed.commands.toolEnabled[TbSave]);
}

// Saved is true in every case, yet a prompt appears exactly when Modified is set. So the prompt
// follows Modified, and closing is refused on Cancel or when the dialog after Yes is cancelled.
TEST_F(SavingTest, ClosePromptAnswers) {
    struct Case {
        const char* what;
        bool modified;
        std::vector<MsgAnswer> answers;
        bool dialogConfirms;
        bool mayClose;
        bool written;
    } cases[] = {
        {"unchanged data", false, {}, false, true, false},
        {"cancel", true, {MsgAnswer::Cancel}, false, false, false},
        {"no", true, {MsgAnswer::No}, false, true, false},
        {"yes, dialog cancelled", true, {MsgAnswer::Yes}, false, false, false},
        {"yes, saved", true, {MsgAnswer::Yes}, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The local ui and ed shadow the fixture members, so each case starts from a fresh editor.
        // The temporary folder is shared, which is why closing.gre is removed at the end of each
        // case.
        test::ScriptedUi ui;
        Editor ed(ui);
        ASSERT_TRUE(ed.SelectLoad(dir.write("work.gsi", kGsi)));
        ed.Modified = c.modified;
        // As after "Сбросить координаты": changed data that still counts as saved.
        ed.Saved = true;
        ui.answers.assign(c.answers.begin(), c.answers.end());
        // Filter index 2 is given as a raw number here, not through saveFilterIndex.
        if (c.dialogConfirms) ui.saveResults.push_back({true, path("closing.gre"), 2});

        EXPECT_EQ(ed.mayCloseWindow(), c.mayClose);
        if (c.modified) {
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].title, "Ostrel");
            EXPECT_EQ(ui.messages[0].text, "Данные изменены, сохранить измерения ? ");
            EXPECT_EQ(ui.messages[0].icon, MsgIcon::Question);
            EXPECT_EQ(ui.messages[0].buttons, MsgButtons::YesNoCancel);
        } else {
            EXPECT_TRUE(ui.messages.empty());
        }
        EXPECT_EQ(fs::exists(path("closing.gre")), c.written);
        fs::remove(path("closing.gre"));
    }
}

// Lowers the largest file this process may write, so a save runs out of room
// half way as on a full disk.
class FileSizeLimit {
public:
    // SIGXFSZ is ignored so that writing past the limit makes write fail with EFBIG instead of
    // ending the process. Only the soft limit is lowered and the hard limit is kept, so the
    // destructor can raise it again without privilege.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The old limit is restored first, then the previous SIGXFSZ handler.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    // This holds the limits as they were before the constructor ran, and is restored on
    // destruction.
    rlimit m_old{};
    // This holds the SIGXFSZ handler that std::signal returned, put back by the destructor.
    void (*m_handler)(int) = nullptr;
};

TEST_F(SavingTest, ASaveThatFailsHalfWayLeavesTheOldFileAndTheState) {
    loadEdited();
    // The "-" distance produces one protocol line. The protocol then holds two lines, which the
    // failed save must leave as they are.
    ed.StringGrid.setCell(ColDist, 2, "-");  // one protocol line in the first save
    confirmSaveDialog("job.gre", saveFilterIndex(FormatId::Gre3x));
    ASSERT_TRUE(ed.saveWithDialog());
    const std::string old = dir.read("job.gre");
    ASSERT_EQ(ed.protocol.lines.size(), 2u);

    // Much more data than the limit lets through.
    ed.StringGrid.setRowCount(201);
    for (int r = 3; r <= 200; ++r)
        ed.StringGrid.setRow(r, {std::to_string(r), "P", "лево", "1", "90", "10", "1.5", "-", "пикет", "-"});
    ed.Modified = true;
    ed.Saved = false;
    ed.Caption = "Ostrel -> edited";
    // Caption and "Save" are set to values that a successful save would change, so the comparison
    // below proves the failed save touched neither.
    ed.commands.toolEnabled[TbSave] = false;
    // The dump is taken after all edits, so any change made by the failed save shows in the
    // comparison.
    const std::string before = dumpText(ed);

    ui.answers = {MsgAnswer::Yes};
    {
        // The limit lives only inside this block, so it is lifted before the file is read back.
        FileSizeLimit limit(4096);
        EXPECT_FALSE(ed.save());
    }
    // The replace question was answered Yes, yet the old content is still there, because the write
    // failed before the old file was replaced.
    EXPECT_EQ(dir.read("job.gre"), old);
    EXPECT_EQ(files(), (std::vector<std::string>{"job.gre", "work.gsi"}));
    EXPECT_EQ(dumpText(ed), before);  // grids, caption, protocol
    EXPECT_EQ(ed.LastSaveName, path("job.gre"));
    EXPECT_TRUE(ed.Modified);
    EXPECT_FALSE(ed.Saved);
    EXPECT_FALSE(ed.commands.toolEnabled[TbSave]);
    ASSERT_EQ(ui.messages.size(), 2u);  // the replace question, then the error
    EXPECT_EQ(ui.messages[1].title, "Ошибка...");
    EXPECT_EQ(ui.messages[1].icon, MsgIcon::Error);
    EXPECT_EQ(ui.messages[1].text,
              "Не удалось сохранить файл " + path("job.gre") + " : " + std::strerror(EFBIG));
    EXPECT_FALSE(ui.progressVisible);
    EXPECT_EQ(ui.busy, 0);
}

// A file of many megabytes goes out in pieces while the next ones are put
// together; every piece must land once and in order, and a failure or an
// abandoned save must leave the old file as it was.
TEST_F(SavingTest, ALargeFileIsWrittenWholeOrNotAtAll) {
    // About 6 MB of numbered lines, no two alike.
    const int rows = 200000;
    // Each expected line is the text passed to frame.line plus CRLF, which the frame appends, as
    // the signal test's "x\r\n" also shows.
    std::string expected;
    for (int r = 0; r < rows; ++r) expected += "row " + std::to_string(r) + " of a large file ...\r\n";
    // This guards the premise that the text is large enough to be written in several pieces.
    ASSERT_GT(expected.size(), size_t(5) << 20);

    struct Case {
        const char* name;
        rlim_t sizeLimit;  // 0: none
        // When false, the frame is destroyed without finish(), which abandons the save.
        bool finish;
        bool written;
    } cases[] = {
        {"whole", 0, true, true},
        {"room runs out after some pieces", rlim_t(2) << 20, true, false},
        {"writer gives up after some pieces", 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.messages.clear();
        // Each case starts from the same three-byte old file, so a partial write or a missing
        // replacement shows.
        dir.write("large.txt", "old");
        ed.SaveFileName = path("large.txt");
        std::optional<FileSizeLimit> limit;
        // The limit is applied only in its own case and lifted by reset() before the file is read.
        if (c.sizeLimit) limit.emplace(c.sizeLimit);
        {
            // saveTarget() supplies the path in SaveFileName. ok() reports whether the temporary
            // file could be opened.
            SaveFrame frame(ed.saveTarget(), SaveOptions{.reports = false});
            ASSERT_TRUE(frame.ok());
            for (int r = 0; r < rows; ++r) {
                frame.line("row " + std::to_string(r) + " of a large file ...");
                // rowDone feeds the progress with each row index as its line is added.
                frame.rowDone(r);
            }
            if (c.finish) {
                // With a 2 MB limit, finish() returns false and the old file must stay.
                EXPECT_EQ(frame.finish(), c.written);
            }
        }
        limit.reset();
        EXPECT_EQ(dir.read("large.txt") == expected, c.written);
        if (!c.written) {
            EXPECT_EQ(dir.read("large.txt"), "old");
        }
        EXPECT_EQ(files(), std::vector<std::string>{"large.txt"});  // no temporary file left
        // Even with reports off, the failed write still shows one error with EFBIG, while the
        // abandoned save shows nothing.
        if (c.sizeLimit) {
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].text,
                      "Не удалось сохранить файл " + path("large.txt") + " : " + std::strerror(EFBIG));
        } else {
            EXPECT_TRUE(ui.messages.empty());
        }
        EXPECT_FALSE(ui.progressVisible);
        EXPECT_EQ(ui.busy, 0);
    }
}

// When the target cannot be created, Save_EDITED fails before any writing or progress: it shows
// one error naming the path and errno text, and leaves the state and LastSaveName as they were.
TEST_F(SavingTest, AFileThatCannotBeCreatedStopsTheSaveBeforeAnything) {
    loadEdited();
    dir.write("plain.txt", "not a folder");
    fs::create_directory(dir.path() / "folder");
    ed.LastSaveName = path("earlier.gre");
    const std::string before = dumpText(ed);
    struct Case {
        std::string target;
        int error;
    } cases[] = {
        {path("plain.txt/out.gre"), ENOTDIR},
        {path("missing/out.gre"), ENOENT},
        {path(std::string(300, 'a') + ".gre"), ENAMETOOLONG},
        {path("folder"), EISDIR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        ui.messages.clear();
        ed.SaveFilterIndex = saveFilterIndex(FormatId::GreDos);
        ed.SaveFileName = c.target;
        EXPECT_FALSE(ed.Save_EDITED());
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text,
                  "Не удалось сохранить файл " + c.target + " : " + std::strerror(c.error));
        EXPECT_EQ(dumpText(ed), before);
        EXPECT_EQ(ed.LastSaveName, path("earlier.gre"));
        EXPECT_TRUE(ed.Modified);
        EXPECT_FALSE(ed.Saved);
        // The single progress caption comes from the load, so the failed saves never started a
        // progress display.
        EXPECT_TRUE(ui.progressCaptions.size() == 1u);  // only the load's
    }
    EXPECT_EQ(files(), (std::vector<std::string>{"folder", "plain.txt", "work.gsi"}));
    // Even the folder given as the target was left without a temporary file.
    EXPECT_TRUE(fs::is_empty(dir.path() / "folder"));
}

// The target is a symlink. The save replaces the file the link points to and keeps the link
// itself.
TEST_F(SavingTest, ALinkedTargetIsReplacedThroughTheLink) {
    loadEdited();
    fs::create_directory(dir.path() / "real");
    dir.write("real/job.gre", "old");
    fs::create_symlink(dir.path() / "real/job.gre", dir.path() / "link.gre");
    ed.SaveFilterIndex = saveFilterIndex(FormatId::Gre3x);
    ed.SaveFileName = path("link.gre");
    ASSERT_TRUE(ed.Save_EDITED());
    EXPECT_TRUE(fs::is_symlink(dir.path() / "link.gre"));
    EXPECT_EQ(dir.read("real/job.gre").substr(0, 7), "41....+");
}

// A job in which no row holds anything of its own is never written: it would
// come out as rows of defaults that look like observations. "Save" stays
// disabled for it, and "Save as" (also from the close prompt) refuses it with
// a message. Known points alone go to the writers that carry them.
TEST_F(SavingTest, AJobWithoutMeasurementsIsNotWritten) {
    struct Case {
        const char* what;
        std::vector<std::vector<std::string>> rows;  // columns 0 to 9; none: the grid is disabled
        // This is true when the coordinate grid holds a known point.
        bool points;                                 // the coordinate grid holds a known point
        int filter;
        bool written;
    } cases[] = {
        {"empty load", {}, false, saveFilterIndex(FormatId::Gre3x), false},
        {"empty load, field book", {}, false, saveFilterIndex(FormatId::Fbk), false},
        {"rows of face and kind only", {{"1", "", "лево", "", "", "", "", "-", "пикет", "-"}}, false, saveFilterIndex(FormatId::Gre3x), false},
        {"a name is something", {{"1", "P1", "лево", "", "", "", "", "-", "пикет", "-"}}, false, saveFilterIndex(FormatId::Gre3x), true},
        {"points alone, GRE", {}, true, saveFilterIndex(FormatId::Gre3x), false},
        {"points alone, table", {}, true, saveFilterIndex(FormatId::Xls), false},
        {"points alone, SDR", {}, true, saveFilterIndex(FormatId::Sdr), true},
        {"points alone, RAW", {}, true, saveFilterIndex(FormatId::Rdf), true},
        {"points alone, field book", {}, true, saveFilterIndex(FormatId::Fbk), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Loading an empty file must either fail or leave the measurement grid disabled.
        ASSERT_FALSE(ed.SelectLoad(dir.write("empty.gsi", "")) && ed.StringGrid.enabled);
        EXPECT_FALSE(ed.commands.toolEnabled[TbSave]);
        EXPECT_FALSE(ed.commands.toolEnabled[TbSaveAs]);
        if (!c.rows.empty()) {
            // One extra row is allowed for the header in row 0.
            ed.StringGrid.setRowCount(int(c.rows.size()) + 1);
            for (size_t r = 0; r < c.rows.size(); ++r)
                for (size_t col = 0; col < c.rows[r].size(); ++col) ed.StringGrid.setCell(int(col), int(r) + 1, c.rows[r][col]);
            ed.StringGrid.enabled = true;
        }
        if (c.points) {
            ed.CoordGrid.setRowCount(2);
            ed.CoordGrid.setRow(1, {"1", "K1", "100.000", "200.000", "рабочий", "-", "", ""});
            ed.CoordGrid.enabled = true;
            // SetEnableButton re-evaluates the commands. A known point alone is enough to offer
            // "Save as".
            ed.SetEnableButton();
            EXPECT_TRUE(ed.commands.menuSaveAs);
        }
        ed.Modified = true;
        ed.Saved = false;
        ui.messages.clear();
        // The file from an earlier written case is removed, so existence below reflects this case
        // only.
        fs::remove(dir.path() / "out");
        // The name "out" has no extension, so the checks do not depend on any extension added by
        // the dialog.
        confirmSaveDialog("out", c.filter);
        EXPECT_EQ(ed.saveWithDialog(), c.written);
        EXPECT_EQ(fs::exists(dir.path() / "out"), c.written);
        // Modified is cleared only when the file was written.
        EXPECT_EQ(ed.Modified, !c.written);
        if (!c.written) {
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].title, "Ошибка...");
            EXPECT_EQ(ui.messages[0].text, "Файл " + path("out") + " не записан: в задании нет измерений.");
            EXPECT_FALSE(ed.commands.toolEnabled[TbSave]);
        }
        // The coordinate grid is disabled again so the next case starts without points.
        ed.CoordGrid.enabled = false;
    }
    // "out" remains because the last case writes it.
    EXPECT_EQ(files(), (std::vector<std::string>{"empty.gsi", "out"}));
}

// The replacement is the old file's in every respect but its content: mode,
// owner and group (only root can give a file to another user).
TEST_F(SavingTest, AReplacedFileKeepsItsModeOwnerAndGroup) {
    // chown to another user needs root, so the test is skipped otherwise.
    if (::geteuid() != 0) GTEST_SKIP() << "only root can make a file of another owner";
    loadEdited();
    std::string target = dir.write("job.gre", "old");
    // The user and group ids need not exist. chown accepts plain numbers.
    ASSERT_EQ(::chown(target.c_str(), 4321, 8765), 0);
    // 02640 is setgid plus rw-r-----. Comparing the low twelve bits below also checks the setgid
    // bit.
    ASSERT_EQ(::chmod(target.c_str(), 02640), 0);
    ed.SaveFilterIndex = saveFilterIndex(FormatId::Gre3x);
    ed.SaveFileName = target;
    ASSERT_TRUE(ed.Save_EDITED());
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 8765u);
    EXPECT_EQ(st.st_mode & 07777, 02640u);
    EXPECT_EQ(dir.read("job.gre").substr(0, 7), "41....+");
}

// Temporary files of a save whose process was killed outright are removed by
// the next save into their folder; nothing else is touched.
TEST_F(SavingTest, TheNextSaveRemovesTemporaryFilesOfEndedProcessesOnly) {
    loadEdited();
    // The child exits at once. Reaping it with waitpid leaves a pid whose process has ended.
    pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ASSERT_GT(gone, 0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const std::string dead = std::to_string(gone);
    // The parent process is still running, so its pid stands for a living process.
    const std::string alive = std::to_string(::getppid());
    const std::string self = std::to_string(::getpid());
    fs::create_directory(dir.path() / "keep");
    dir.write("keep/target", "target of a link");
    // Only names of the form ".ostrel-<pid>-<number>.tmp" whose pid has ended count as leftovers.
    const std::vector<std::string> removed = {".ostrel-" + dead + "-1.tmp", ".ostrel-" + dead + "-22.tmp"};
    // Every kept name breaks that form somewhere, belongs to a running process, or belongs to this
    // process.
    std::vector<std::string> kept = {
        ".ostrel-" + alive + "-1.tmp",  // its process runs
        ".ostrel-" + self + "-999.tmp",  // this process's own
        ".ostrel-" + dead + "-1.tmp.bak", ".ostrel-" + dead + ".tmp", ".ostrel-" + dead + "-x.tmp",
        ".ostrel--1.tmp", ".ostrel-0-1.tmp", "ostrel-" + dead + "-1.tmp", "job.tmp",
    };
    for (const auto& name : removed) dir.write(name, "left over");
    for (const auto& name : kept) dir.write(name, "someone else's");
    // A link or a folder of that name is not a file this program left.
    fs::create_symlink(dir.path() / "keep/target", dir.path() / (".ostrel-" + dead + "-2.tmp"));
    fs::create_directory(dir.path() / (".ostrel-" + dead + "-3.tmp"));
    kept.push_back(".ostrel-" + dead + "-2.tmp");
    kept.push_back(".ostrel-" + dead + "-3.tmp");

    // A save into another folder leaves this one alone.
    fs::create_directory(dir.path() / "other");
    // A save into "other" must not clean this folder.
    ed.SaveFilterIndex = saveFilterIndex(FormatId::Gre3x);
    ed.SaveFileName = path("other/job.gre");
    ASSERT_TRUE(ed.Save_EDITED());
    for (const auto& name : removed) EXPECT_TRUE(fs::exists(dir.path() / name)) << name;

    ed.SaveFileName = path("job.gre");
    ASSERT_TRUE(ed.Save_EDITED());
    for (const auto& name : removed) EXPECT_FALSE(fs::exists(dir.path() / name)) << name;
    // symlink_status makes the link count as existing in itself, whatever its target.
    for (const auto& name : kept) EXPECT_TRUE(fs::exists(fs::symlink_status(dir.path() / name))) << name;
    // The link's target is unchanged, so the cleanup did not follow the link.
    EXPECT_EQ(dir.read("keep/target"), "target of a link");
    EXPECT_EQ(dir.read(".ostrel-" + alive + "-1.tmp"), "someone else's");
    EXPECT_EQ(dir.read("job.gre").substr(0, 7), "41....+");
}

// While a temporary file exists, SIGINT, SIGTERM and SIGHUP remove it before
// they end the process; before and after, they are as the program had them.
TEST_F(SavingTest, TheEndingSignalsKnowTheTemporaryFileOnlyDuringTheSave) {
    // sigaction with no new action only reads the current handler; it changes nothing.
    auto handler = [](int signal) {
        struct sigaction current {};
        ::sigaction(signal, nullptr, &current);
        return current.sa_handler;
    };
    // A captureless lambda converts to a plain function pointer, so it can serve as the program's
    // own handler.
    void (*own)(int) = [](int) {};
    // The handler found before is kept so that SIGHUP can be restored at the end.
    void (*before)(int) = std::signal(SIGHUP, own);
    // This precondition makes the inequality checks below meaningful.
    ASSERT_EQ(handler(SIGTERM), SIG_DFL);
    ed.SaveFileName = path("out.txt");
    {
        // The frame installs handlers for SIGTERM and SIGINT while it exists, but leaves the
        // program's own SIGHUP handler in place.
        SaveFrame frame(ed.saveTarget(), SaveOptions{.reports = false});
        ASSERT_TRUE(frame.ok());
        EXPECT_NE(handler(SIGTERM), SIG_DFL);
        EXPECT_NE(handler(SIGINT), SIG_DFL);
        EXPECT_EQ(handler(SIGHUP), own);  // the program's own handler stays
        frame.line("x");
        EXPECT_TRUE(frame.finish());
    }
    // After the frame is destroyed, each handler is exactly as it was before the save.
    EXPECT_EQ(handler(SIGTERM), SIG_DFL);
    EXPECT_EQ(handler(SIGINT), SIG_DFL);
    EXPECT_EQ(handler(SIGHUP), own);
    std::signal(SIGHUP, before);
    // The frame ends each line with CRLF.
    EXPECT_EQ(dir.read("out.txt"), "x\r\n");
}

}  // namespace
}  // namespace ostrel
