// Opening files: the dispatch by extension and the loading frame around every reader.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <sys/resource.h>
#include <unistd.h>

#include <memory>

#include <gtest/gtest.h>

#include "core/files.h"
#include "edit/editor.h"
#include "edit/linkcall.h"
#include "edit/rowops.h"
#include "support/grid_rows.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"

namespace ostrel {
namespace {

const char* kLine = "110012+000ST012 21.324+12345278 22.324+09012345 31..00+00123456\r\n";

std::string lines(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += kLine;
    return s;
}

class LoadingTest : public ::testing::Test {
protected:
    test::ScriptedUi ui;
    Editor ed{ui};
    test::TempDir dir;
};

TEST_F(LoadingTest, LoadSetsRowsCountersCaptionAndNames) {
    std::string path = dir.write("Work.GSI", lines(250));
    ed.Modified = true;
    ed.LastSaveName = "/old/save.gre";
    ASSERT_TRUE(ed.SelectLoad(path));
    EXPECT_TRUE(ed.StringGrid.enabled);
    EXPECT_EQ(ed.StringGrid.rowCount(), 251);
    EXPECT_EQ(ed.StringGrid.cell(0, 250), "250");
    EXPECT_EQ(ed.MeasurementCounter, " Измерений: 250");
    EXPECT_EQ(ed.StationCounter, " Всего станций: 0");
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
    EXPECT_EQ(ui.progressMaxima, std::vector<long long>{250});
    EXPECT_EQ(ui.progressCalls, 250);
    EXPECT_EQ(ui.lastPosition, 250);
    EXPECT_FALSE(ui.progressVisible);
    EXPECT_EQ(ui.busy, 0);
}

TEST_F(LoadingTest, AnEmptyFileLeavesTheEmptyGrid) {
    ASSERT_TRUE(ed.SelectLoad(dir.write("full.gsi", lines(50))));
    ed.InstrumentName = "kept";
    ASSERT_TRUE(ed.SelectLoad(dir.write("empty.gsi", "")));
    EXPECT_FALSE(ed.StringGrid.enabled);
    EXPECT_EQ(ed.StringGrid.rowCount(), 41);
    EXPECT_EQ(ed.StringGrid.cell(0, 40), "40");
    EXPECT_EQ(ed.StringGrid.cell(1, 1), "");
    EXPECT_EQ(ed.MeasurementCounter, " Измерений: 0");
    EXPECT_EQ(ed.Caption, "Ostrel -> empty.gsi");
    EXPECT_EQ(ed.OpenFileName, (dir.path() / "empty.gsi").string());
    EXPECT_EQ(ed.InstrumentName, "kept");
    EXPECT_FALSE(ed.commands.toolEnabled[TbSaveAs]);
}

TEST_F(LoadingTest, AMissingFileShowsTheMessageAndKeepsTheData) {
    ASSERT_TRUE(ed.SelectLoad(dir.write("a.gsi", lines(3))));
    std::string missing = (dir.path() / "gone.gsi").string();
    ed.Modified = true;
    EXPECT_FALSE(ed.SelectLoad(missing));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Ошибка...");
    EXPECT_EQ(ui.messages[0].text, " Файл [ " + missing + " ] не найден или занят другой программой !\n" +
                                       std::strerror(ENOENT));
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Error);
    EXPECT_EQ(ed.StringGrid.rowCount(), 4);
    EXPECT_EQ(ed.StringGrid.cell(1, 3), "ST012");
    EXPECT_EQ(ed.Caption, "Ostrel -> a.gsi");
    EXPECT_EQ(ed.LoadFileName, missing);  // kept, so the next open tries it again
    // Nothing was read, so the changes are still unsaved and the close asks.
    EXPECT_TRUE(ed.Modified);
    EXPECT_TRUE(ed.Saved);

    // Cancelling the open dialog now repeats the failed load and its message.
    ui.openResults.push_back({});
    ed.openWithDialog();
    EXPECT_EQ(ui.messages.size(), 2u);
}

TEST_F(LoadingTest, ExtensionChoosesTheReader) {
    struct Case {
        const char* name;
        bool reads;
        bool measurements;  // read as a job rather than as a coordinate list
    } cases[] = {{"survey.gsi.bak", false, false}, {"survey.tar.gsi", true, true},
                 {"UPPER.GSI", true, true},        {"plain.csv", true, false},
                 {"noext", false, false}};
    for (auto c : cases) {
        test::ScriptedUi u;
        Editor e(u);
        bool opened = e.SelectLoad(dir.write(c.name, lines(2)));
        EXPECT_EQ(opened, c.reads) << c.name;
        EXPECT_EQ(e.StringGrid.enabled, c.measurements) << c.name;
        EXPECT_EQ(e.CoordGrid.enabled, c.reads && !c.measurements) << c.name;
        // Only a job read in place of the old one counts as saved.
        EXPECT_EQ(e.Saved, c.measurements) << c.name;
    }
}

TEST_F(LoadingTest, OpenDialogConfirmsOnlyExistingFilesAndKeepsTheFilter) {
    std::string path = dir.write("x.gsi", lines(1));
    ui.openResults.push_back({true, (dir.path() / "nothere.gsi").string(), openFilterIndex(OpenEntry::Topcon)});
    ed.openWithDialog();
    EXPECT_EQ(ed.LoadFileName, "");
    EXPECT_EQ(ed.OpenFilterIndex, openFilterIndex(OpenEntry::Topcon));
    EXPECT_EQ(ui.openRequests[0].filterIndex, kStartOpenFilterIndex);
    EXPECT_EQ(ui.openRequests[0].defaultExt, ".gsi");
    EXPECT_NE(ui.openRequests[0].filter.find("Файл 3ТА5 (*.txt; *.rsv)|*.txt;*.rsv|"), std::string::npos);

    ui.openResults.push_back({true, path, openFilterIndex(OpenEntry::Leica)});
    ed.openWithDialog();
    EXPECT_EQ(ui.openRequests[1].filterIndex, openFilterIndex(OpenEntry::Topcon));
    EXPECT_EQ(ed.OpenFileName, path);
    EXPECT_TRUE(ed.StringGrid.enabled);
}

TEST_F(LoadingTest, CommandLineArgumentsAreJoinedWithBlanks) {
    std::filesystem::create_directory(dir.path() / "My Data");
    std::string path = dir.write("My Data/a b.gsi", lines(2));
    std::string first = (dir.path() / "My").string();
    ed.startUp({first, "Data/a", "b.gsi"});
    EXPECT_EQ(ed.OpenFileName, path);
    EXPECT_EQ(ed.StringGrid.rowCount(), 3);
    EXPECT_EQ(ed.Caption, "Ostrel -> a b.gsi");
    ASSERT_EQ(ui.centredDuringShow.size(), 1u);
    EXPECT_TRUE(ui.centredDuringShow[0]);
    EXPECT_FALSE(ui.centred);
}

// A job without coordinates after one with them: the coordinate page goes
// back to its empty state and the job panel shows no stale job name.
TEST_F(LoadingTest, AJobWithoutCoordinatesLeavesTheCoordinatePageEmpty) {
    ASSERT_TRUE(ed.SelectLoad(test::fixture("sdr/every_record_kind.sdr")));
    ASSERT_EQ(ed.JobName, "SITE 7");
    std::string list;
    for (int i = 1; i <= 6; ++i) list += "Q" + std::to_string(i) + " 1 2 3\r\n";
    const int points = ed.CoordGrid.rowCount() - 1;
    ASSERT_GE(points, 1);
    ASSERT_TRUE(ed.SelectLoad(dir.write("more.csv", list)));
    ASSERT_EQ(ed.CoordCounter, " Координат: " + std::to_string(points + 6));
    ed.ActivePage = 1;

    ASSERT_TRUE(ed.SelectLoad(dir.write("plain.gsi", lines(2))));
    EXPECT_FALSE(ed.CoordGrid.enabled);
    EXPECT_EQ(ed.CoordGrid.rowCount(), 2);
    EXPECT_EQ(ed.CoordGrid.cell(ColPoint, 1), "");
    EXPECT_FALSE(ed.PageControlEnabled);
    EXPECT_EQ(ed.ActivePage, 0);
    EXPECT_EQ(ed.CoordCounter, " Координат: 0");
    EXPECT_EQ(ed.JobName, "");
    EXPECT_FALSE(ed.commands.clearCoordinates);
    // The next list starts at the top again.
    ASSERT_TRUE(ed.SelectLoad(dir.write("again.csv", "R1 1 2 3\r\n")));
    EXPECT_EQ(ed.CoordGrid.rowCount(), 2);
    EXPECT_EQ(ed.CoordGrid.cell(ColPoint, 1), "R1");
}

constexpr const char* kQuestion = "Данные изменены, сохранить измерения ? ";

int questionsAsked(const test::ScriptedUi& u) {
    int n = 0;
    for (const auto& m : u.messages)
        if (m.text == kQuestion) ++n;
    return n;
}

// An editor of its own for each case.
struct Session {
    test::ScriptedUi ui;
    Editor ed{ui};
};

// The window repaints whenever the progress lets its events run. What it
// paints, the job's grids, holds still while a file is read, also while two
// threads read a large GSI file: the rows appear at once when it is read.
class GridWatchingUi : public test::ScriptedUi {
public:
    const Editor* ed = nullptr;
    int rowsBefore = 0;
    int watchedSteps = 0;
    std::vector<std::string> changes;

    void progressSetPosition(long long p) override {
        ScriptedUi::progressSetPosition(p);
        if (!ed) return;
        ++watchedSteps;
        const TextGrid& g = ed->StringGrid;
        if (g.rowCount() != rowsBefore || !g.cell(ColPoint, 1).empty() ||
            !g.cell(ColPoint, g.rowCount() - 1).empty() || ed->CoordGrid.rowCount() != 2)
            changes.push_back("at " + std::to_string(p) + ": " + std::to_string(g.rowCount()) +
                              " rows");
    }
};

TEST(LoadingGrids, TheJobsGridsHoldStillWhileAFileIsRead) {
    for (int rows : {250, 120000}) {  // one thread, then two
        SCOPED_TRACE(rows);
        GridWatchingUi ui;
        Editor ed(ui);
        test::TempDir dir;
        ASSERT_TRUE(ed.SelectLoad(dir.write("old.gsi", lines(5))));
        ui.rowsBefore = ed.StringGrid.rowCount();
        ui.ed = &ed;
        ASSERT_TRUE(ed.SelectLoad(dir.write("new.gsi", lines(rows))));
        ui.ed = nullptr;
        EXPECT_GT(ui.watchedSteps, 0);
        EXPECT_EQ(ui.changes, std::vector<std::string>{});
        ASSERT_EQ(ed.StringGrid.rowCount(), rows + 1);
        EXPECT_EQ(ed.StringGrid.cell(ColPoint, 1), "ST012");
        EXPECT_EQ(ed.StringGrid.cell(0, rows), std::to_string(rows));
        EXPECT_EQ(ed.StringGrid.cell(ColPoint, rows), "ST012");
    }
}

class OpenOverJobTest : public ::testing::Test {
protected:
    test::TempDir dir;
    std::string jobPath;

    // A job of three rows with one of them deleted into the buffer: unsaved,
    // or saved since (the buffer keeps the row either way).
    std::unique_ptr<Session> startJob(bool modified) {
        auto s = std::make_unique<Session>();
        Editor& ed = s->ed;
        jobPath = dir.write("job.gsi", lines(3));
        EXPECT_TRUE(ed.SelectLoad(jobPath));
        ed.FocusedGrid = GridFocus::Measurements;
        ed.SelRow = 2;
        deleteCurrentRow(ed);
        EXPECT_TRUE(ed.Modified);
        EXPECT_EQ(ed.SurBuffer.count(), 1);
        if (!modified) {
            ed.SaveFilterIndex = saveFilterIndex(FormatId::GreDos);
            ed.SaveFileName = (dir.path() / "saved.gre").string();
            EXPECT_TRUE(ed.Save_EDITED());
            ed.SaveFileName.clear();
            EXPECT_FALSE(ed.Modified);
        }
        s->ui.messages.clear();
        return s;
    }
};

// Every kind of file opened over a job (as the open command, the command line
// and a download open it): what the person is asked and what is left of the
// job, its flags and its deleted rows afterwards.
TEST_F(OpenOverJobTest, AsksBeforeReplacingUnsavedWorkAndKeepsTheJobWhenNothingIsRead) {
    enum class File { Job, EmptyJob, Missing, Folder, NoReader, Points, EmptyList };
    enum class After { Kept, Replaced, PointsAdded };
    struct Case {
        const char* what;
        bool modified;
        File file;
        std::deque<MsgAnswer> answers;
        bool saveChosen;  // a file is picked in the Save-as dialog
        bool asked;
        After after;
        bool modifiedAfter, savedAfter;
    } cases[] = {
        {"saved job, another job", false, File::Job, {}, false, false, After::Replaced, false, true},
        {"unsaved, another job, Отмена", true, File::Job, {MsgAnswer::Cancel}, false, true,
         After::Kept, true, false},
        {"unsaved, another job, Нет", true, File::Job, {MsgAnswer::No}, false, true,
         After::Replaced, false, true},
        {"unsaved, another job, Да, Save-as cancelled", true, File::Job, {MsgAnswer::Yes}, false,
         true, After::Kept, true, false},
        {"unsaved, another job, Да, saved", true, File::Job, {MsgAnswer::Yes}, true, true,
         After::Replaced, false, true},
        {"unsaved, an empty job file, Нет", true, File::EmptyJob, {MsgAnswer::No}, false, true,
         After::Replaced, false, true},
        {"unsaved, a missing file", true, File::Missing, {}, false, false, After::Kept, true, false},
        {"saved job, a missing file", false, File::Missing, {}, false, false, After::Kept, false,
         true},
        {"unsaved, a folder", true, File::Folder, {}, false, false, After::Kept, true, false},
        {"unsaved, no reader for the extension", true, File::NoReader, {}, false, false,
         After::Kept, true, false},
        {"unsaved, a coordinate list", true, File::Points, {}, false, false, After::PointsAdded,
         true, false},
        {"saved job, a coordinate list", false, File::Points, {}, false, false,
         After::PointsAdded, true, false},
        {"unsaved, an empty coordinate list", true, File::EmptyList, {}, false, false, After::Kept,
         true, false},
        {"saved job, an empty coordinate list", false, File::EmptyList, {}, false, false,
         After::Kept, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto session = startJob(c.modified);
        test::ScriptedUi& ui = session->ui;
        Editor& ed = session->ed;
        const auto gridBefore = test::rowsOf(ed.StringGrid);
        const auto coordsBefore = test::rowsOf(ed.CoordGrid);
        const std::string captionBefore = ed.Caption, lastSaveBefore = ed.LastSaveName;

        std::string path;
        switch (c.file) {
        case File::Job: path = dir.write("other.gsi", lines(5)); break;
        case File::EmptyJob: path = dir.write("empty.gsi", ""); break;
        case File::Missing: path = (dir.path() / "gone.gsi").string(); break;
        case File::Folder:
            path = (dir.path() / "folder.gsi").string();
            std::filesystem::create_directories(path);
            break;
        case File::NoReader: path = dir.write("other.bak", lines(5)); break;
        case File::Points: path = dir.write("points.csv", "P1 1 2 3\r\nP2 4 5 6\r\n"); break;
        case File::EmptyList: path = dir.write("nothing.csv", ""); break;
        }
        ui.answers = c.answers;
        if (c.saveChosen) ui.saveResults.push_back({true, (dir.path() / "before.gre").string(), 1});
        ed.openFile(path);

        EXPECT_EQ(questionsAsked(ui), c.asked ? 1 : 0);
        if (c.asked) {
            EXPECT_EQ(ui.messages[0].title, "Ostrel");
            EXPECT_EQ(ui.messages[0].icon, MsgIcon::Question);
            EXPECT_EQ(ui.messages[0].buttons, MsgButtons::YesNoCancel);
        }
        EXPECT_EQ(ed.Modified, c.modifiedAfter);
        EXPECT_EQ(ed.Saved, c.savedAfter);
        switch (c.after) {
        case After::Kept:
            EXPECT_EQ(test::rowsOf(ed.StringGrid), gridBefore);
            EXPECT_EQ(test::rowsOf(ed.CoordGrid), coordsBefore);
            EXPECT_EQ(ed.SurBuffer.count(), 1);
            EXPECT_EQ(ed.Caption, captionBefore);
            EXPECT_EQ(ed.OpenFileName, jobPath);
            EXPECT_EQ(ed.LastSaveName, lastSaveBefore);
            break;
        case After::Replaced:
            EXPECT_EQ(ed.OpenFileName, path);
            EXPECT_EQ(ed.StringGrid.rowCount(), c.file == File::Job ? 6 : 41);
            EXPECT_EQ(ed.SurBuffer.count(), 0);
            EXPECT_EQ(ed.LastSaveName, "");
            break;
        case After::PointsAdded:
            EXPECT_EQ(test::rowsOf(ed.StringGrid), gridBefore);
            EXPECT_EQ(ed.CoordGrid.rowCount(), 3);
            EXPECT_EQ(ed.CoordGrid.cell(ColPoint, 2), "P2");
            EXPECT_EQ(ed.CoordCounter, " Координат: 2");
            break;
        }
        if (c.saveChosen) {
            EXPECT_TRUE(std::filesystem::exists(dir.path() / "before.gre"));
        }
        // A file that could not be read says so; the others say nothing more.
        bool failed = c.file == File::Missing || c.file == File::Folder;
        EXPECT_EQ(int(ui.messages.size()) - questionsAsked(ui), failed ? 1 : 0);
    }
}

// The command line and the download of the link reach the same question; a
// declined file is not tried again by the next cancelled open dialog.
TEST_F(OpenOverJobTest, EveryWayOfOpeningAsksFirst) {
    struct Way {
        const char* what;
        void (*open)(Editor&, const std::string&);
    } ways[] = {
        {"open command",
         [](Editor& e, const std::string& p) {
             static_cast<test::ScriptedUi&>(e.ui()).openResults.push_back({true, p, 1});
             e.openWithDialog();
         }},
        {"command line", [](Editor& e, const std::string& p) { e.startUp({p}); }},
        {"download", [](Editor& e, const std::string& p) { OfferDownloadedFile(e, p, 1); }},
    };
    const std::string other = dir.write("other.gsi", lines(5));
    std::unique_ptr<Session> session;
    for (const Way& w : ways) {
        for (MsgAnswer answer : {MsgAnswer::Cancel, MsgAnswer::No}) {
            SCOPED_TRACE(std::string(w.what) + (answer == MsgAnswer::No ? ", Нет" : ", Отмена"));
            session = startJob(true);
            test::ScriptedUi& ui = session->ui;
            Editor& ed = session->ed;
            // The download asks its own question first.
            if (std::string_view(w.what) == "download") ui.answers.push_back(MsgAnswer::Yes);
            ui.answers.push_back(answer);
            w.open(ed, other);
            EXPECT_EQ(questionsAsked(ui), 1);
            bool replaced = answer == MsgAnswer::No;
            EXPECT_EQ(ed.StringGrid.rowCount(), replaced ? 6 : 3);
            EXPECT_EQ(ed.Modified, !replaced);
            EXPECT_EQ(ed.OpenFileName, replaced ? other : jobPath);
            EXPECT_EQ(ed.LoadFileName, "");
        }
    }
    // The file declined last is not pending: a cancelled dialog loads nothing.
    session = startJob(true);
    session->ui.answers.push_back(MsgAnswer::Cancel);
    session->ui.openResults.push_back({true, other, 1});
    session->ed.openWithDialog();
    session->ui.openResults.push_back({});
    session->ed.openWithDialog();
    EXPECT_EQ(questionsAsked(session->ui), 1);
    EXPECT_EQ(session->ed.OpenFileName, jobPath);
}
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)  // their shadow memory needs the address space
// Pages of the process's address space, from /proc/self/statm.
unsigned long long addressSpaceBytes() {
    std::string statm;
    readWholeFile("/proc/self/statm", statm);
    return std::stoull(statm) * (unsigned long long)sysconf(_SC_PAGESIZE);
}

// In a child process whose address space is limited: a file whose rows would
// not fit in what is left is refused before the grids are emptied.
void loadUnderAMemoryLimit() {
    auto fail = [](const std::string& why) {
        std::fprintf(stderr, "%s\n", why.c_str());
        std::exit(1);
    };
    test::ScriptedUi ui;
    Editor ed(ui);
    test::TempDir dir;
    if (!ed.SelectLoad(dir.write("a.gsi", lines(3)))) fail("the first job did not load");
    const std::string big = dir.write("big.gsi", lines(400000));  // 26 MB, 400,000 rows
    const unsigned long long bytes = std::filesystem::file_size(big);
    // Room for the file and its line index and a little more, but not for the rows.
    const unsigned long long room = bytes + bytes / 3 + (8ull << 20);
    struct rlimit limit {};
    limit.rlim_cur = limit.rlim_max = addressSpaceBytes() + room;
    if (setrlimit(RLIMIT_AS, &limit) != 0) fail("setrlimit");
    auto available = availableMemory();
    if (!available || *available > room) fail("availableMemory does not follow the limit");
    if (ed.SelectLoad(big)) fail("the file loaded");
    if (ui.messages.size() != 1) fail("messages: " + std::to_string(ui.messages.size()));
    const std::string& text = ui.messages[0].text;
    if (text.rfind("Недостаточно памяти для загрузки файла [ " + big + " ] !\nДанные не изменены.\nНужно около ", 0) != 0)
        fail(text);
    if (ed.StringGrid.rowCount() != 4 || ed.StringGrid.cell(1, 3) != "ST012" || ed.Caption != "Ostrel -> a.gsi")
        fail("the job changed");
    std::exit(0);
}

TEST(LoadingMemory, AFileTooLargeForTheMemoryLeftIsRefusedBeforeTheGridsAreEmptied) {
    EXPECT_EXIT(loadUnderAMemoryLimit(), ::testing::ExitedWithCode(0), "");
}
#endif

}  // namespace
}  // namespace ostrel
