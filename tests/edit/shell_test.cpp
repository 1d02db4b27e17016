/*
 * Tests the editor's shell-level commands against a scripted Ui whose colour and folder dialogs
 * also return preset answers. The tests cover how start settings configure the editor and
 * ShellState, how the command availability follows the loaded grids, and the reset, drag, colour,
 * working-folder and export commands. The association tests register the program for its file
 * types under throwaway data and config folders and then undo that registration, running the
 * desktop database tools when they are installed. The final tests check the packaged desktop
 * entries and types with external validators, and parse memory figures from meminfo-style text.
 */
#include "edit/shell.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "edit/editor.h"
#include "edit/rowops.h"
#include "support/memory_settings.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;

// The scripted Ui with the colour and folder dialogs answered too.
struct ShellUi : test::ScriptedUi {
    // An empty colorAnswer makes colorDialog report a cancelled dialog.
    std::optional<unsigned> colorAnswer;
    std::vector<unsigned> colorPresets;
    std::optional<std::string> folderAnswer;
    std::vector<std::string> folderRequests;  // caption|title|preset
    // Records each colour the dialog was opened with, so tests can check what the command preset.
    std::optional<unsigned> colorDialog(unsigned color) override {
        colorPresets.push_back(color);
        return colorAnswer;
    }
    std::optional<std::string> folderDialog(const std::string& caption, const std::string& title,
                                            const std::string& folder) override {
        // Joining the three strings with "|" lets one string comparison check the caption, the
        // title and the preset folder together.
        folderRequests.push_back(caption + "|" + title + "|" + folder);
        return folderAnswer;
    }
};

// The members are initialised in declaration order, so ui exists before ed is built around it.
class ShellTest : public ::testing::Test {
protected:
    ShellUi ui;
    Editor ed{ui};
    ShellState shell;

    // Row 0 is the header. Rows 1 to rows get points P1, P2 and so on, with row 1 as the only
    // station. renumberRows and Stations fill the numbers and station lists, and SetEnableButton
    // runs last so the commands reflect the loaded state.
    void loadMeasurements(int rows) {
        ed.StringGrid.setRowCount(rows + 1);
        for (int r = 1; r <= rows; ++r)
            ed.StringGrid.setRow(r, {"", "P" + std::to_string(r), kFaceLeft, "1", "2", "3", "1.5", "",
                                     r == 1 ? kStation : kPicket, "-"});
        ed.renumberRows(ed.StringGrid);
        ed.Stations();
        ed.StringGrid.enabled = true;
        ed.InstrumentName = "TC307";
        ed.Caption = "Ostrel - job.gsi";
        ed.SetEnableButton();
    }
    // Every coordinate row is the same point "K". The page control is enabled and the command
    // state is refreshed last, as for the measurements.
    void loadCoordinates(int rows) {
        ed.CoordGrid.setRowCount(rows + 1);
        for (int r = 1; r <= rows; ++r) ed.CoordGrid.setRow(r, {"", "K", "1", "2", "рабочий", "3", "рабочий", "-"});
        ed.renumberRows(ed.CoordGrid);
        ed.CoordGrid.enabled = true;
        ed.PageControlEnabled = true;
        ed.SetEnableButton();
    }
    void deleteOne(GridFocus grid) {
        // The selected-row field depends on which grid has focus, so deleteCurrentRow acts on row
        // 1 of that grid.
        ed.FocusedGrid = grid;
        (grid == GridFocus::Measurements ? ed.SelRow : ed.CoordSelRow) = 1;
        deleteCurrentRow(ed);
    }
};

TEST_F(ShellTest, StartSettingsShowTheLinkOnlyWithItsLibrary) {
    EditorSettings s;
    s.undoCount = 7;
    s.stationsList = false;
    s.colorCur = 42;
    // The last argument decides whether the link command is shown; with false the link is hidden
    // and its tool disabled.
    applyStartSettings(ed, shell, s, false);
    EXPECT_FALSE(ed.commands.linkVisible);
    EXPECT_FALSE(ed.commands.toolEnabled[TbLink]);
    // The undo capacity of 7 sizes both the undo buffer's slots and the gauge's maximum.
    EXPECT_EQ(ed.SurBuffer.slotCount(), 7);
    EXPECT_EQ(ed.UndoGauge.maximum, 7);
    EXPECT_FALSE(shell.StationsListShown);
    EXPECT_EQ(shell.ColorCur, 42u);
    applyStartSettings(ed, shell, s, true);
    EXPECT_TRUE(ed.commands.linkVisible && ed.commands.toolEnabled[TbLink]);

    EditorSettings window;
    window.left = 3;
    // The window bounds come from the argument, and the capacity, colours and station-list choice
    // come back from the editor and shell state set above.
    EditorSettings stored = settingsToStore(ed, shell, window);
    EXPECT_EQ(stored.left, 3);
    EXPECT_EQ(stored.undoCount, 7);
    EXPECT_EQ(stored.colorCur, 42u);
    EXPECT_FALSE(stored.stationsList);
}

TEST_F(ShellTest, SetEnableButtonFollowsWhatIsLoaded) {
    auto& t = ed.commands.toolEnabled;
    ed.SetEnableButton();
    // With nothing loaded, every tool from TbSaveAs through TbMask is off, and only Open and
    // StationList stay on.
    for (int i = TbSaveAs; i <= TbMask; ++i) EXPECT_FALSE(t[size_t(i)]) << i;
    EXPECT_TRUE(t[TbOpen] && t[TbStationList]);
    EXPECT_FALSE(ed.commands.menuEditVisible || ed.commands.menuCheckVisible ||
                 ed.commands.clearAll || ed.commands.clearCoordinates);

    loadCoordinates(3);  // coordinates alone: "Правка" and save-as, no check
    EXPECT_TRUE(ed.commands.menuEditVisible && ed.commands.menuSaveAs && ed.commands.clearCoordinates);
    EXPECT_FALSE(ed.commands.menuCheckVisible || ed.commands.clearMeasurements || ed.commands.clearAll);
    // The toolbar's save-as stays off with coordinates alone, even though the menu's save-as is
    // on.
    EXPECT_FALSE(t[TbSaveAs]);

    loadMeasurements(3);
    EXPECT_TRUE(t[TbSaveAs] && t[TbCheck] && t[TbMask] && t[TbStationList]);
    // Save stays off because loading does not set Modified.
    EXPECT_FALSE(t[TbSave]);
    EXPECT_TRUE(ed.commands.menuCheckVisible && ed.commands.clearAll && ed.commands.clearMeasurements);
    const auto& c = ed.commands.coordPageTools;
    // On the coordinate page only Link, Open, SaveAs and StationList are available.
    for (int i = 0; i < TbCount; ++i)
        EXPECT_EQ(c[size_t(i)], i == TbLink || i == TbOpen || i == TbSaveAs || i == TbStationList) << i;
}

TEST_F(ShellTest, SelectingACellMakesTheRowCommandsAvailable) {
    enableRowCommands(ed);
    auto& c = ed.commands;
    EXPECT_TRUE(c.toolEnabled[TbInsertRow] && c.toolEnabled[TbDeleteRow] && c.toolEnabled[TbDeleteRows]);
    EXPECT_TRUE(c.menuInsertRow && c.menuDeleteRow && c.popupDeleteRow);
    EXPECT_FALSE(c.toolEnabled[TbRestoreRow] || c.menuRestoreRow);
}

TEST_F(ShellTest, ResetCommandsAskAndClear) {
    // Each case gives the command, which grids start filled, the questions expected in order, and
    // which grids and Modified flag should remain afterwards.
    struct Case {
        const char* name;
        void (*command)(Editor&);
        bool measurements, coordinates;
        std::vector<std::string> questions;
        bool measurementsLeft, coordinatesLeft, modified;
    };
    // For example, clearing coordinates while measurements remain leaves Modified true, because
    // the measurements are still unsaved. With no coordinates, the coordinate reset asks nothing
    // and changes nothing, and resetAll asks about coordinates before measurements.
    const Case cases[] = {
        {"coordinates with measurements", resetCoordinates, true, true,
         {std::string(kClearCoordQuestion)}, true, false, true},
        {"coordinates alone", resetCoordinates, false, true, {std::string(kClearCoordQuestion)},
         false, false, false},
        {"coordinates when none", resetCoordinates, true, false, {}, true, false, false},
        {"measurements alone", resetMeasurements, true, false, {std::string(kClearSurQuestion)},
         false, false, false},
        {"measurements with coordinates", resetMeasurements, true, true,
         {std::string(kClearSurQuestion)}, false, true, true},
        {"all", resetAll, true, true,
         {std::string(kClearCoordQuestion), std::string(kClearSurQuestion)}, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds a fresh Ui and Editor, shadowing the fixture's, so neither messages nor
        // state carry over between cases.
        ShellUi ui;
        Editor ed{ui};
        if (c.coordinates) {
            ed.CoordGrid.setRowCount(4);
            ed.CoordGrid.setRow(1, {"1", "K", "1", "2", "рабочий", "3", "рабочий", "-"});
            ed.CoordGrid.enabled = true;
            ed.PageControlEnabled = true;
            ed.ActivePage = 1;
        }
        if (c.measurements) {
            ed.StringGrid.setRowCount(4);
            ed.StringGrid.setRow(1, {"1", "ST", kFaceLeft, "", "", "", "", "1.5", kStation, "-"});
            ed.renumberRows(ed.StringGrid);
            ed.Stations();
            ed.StringGrid.enabled = true;
            ed.InstrumentName = "TC";
        }
        ed.SetEnableButton();
        // The undo buffer, gauge, restore tool and caption are seeded so the checks below can see
        // the reset clear them.
        ed.SurBuffer.push({"1", "x"});
        ed.UndoGauge.position = 1;
        ed.commands.toolEnabled[TbRestoreRow] = true;
        ed.Modified = false;
        ed.Caption = "Ostrel - a.gsi";
        c.command(ed);

        std::vector<std::string> asked;
        for (auto& m : ui.messages) {
            asked.push_back(m.text);
            EXPECT_EQ(m.title, "Ostrel");
            EXPECT_EQ(m.icon, MsgIcon::Warning);
            EXPECT_EQ(m.buttons, MsgButtons::YesNo);
        }
        EXPECT_EQ(asked, c.questions);
        EXPECT_EQ(ed.StringGrid.enabled, c.measurementsLeft);
        EXPECT_EQ(ed.CoordGrid.enabled, c.coordinatesLeft);
        // When nothing was asked nothing was reset, so the remaining checks apply only to cases
        // that asked.
        if (c.questions.empty()) continue;
        EXPECT_EQ(ed.Modified, c.modified);
        EXPECT_EQ(ed.Caption, "Ostrel");
        EXPECT_EQ(ed.ActivePage, 0);
        EXPECT_EQ(ed.SurBuffer.count(), 0);
        EXPECT_EQ(ed.UndoGauge.position, 0);
        EXPECT_FALSE(ed.commands.toolEnabled[TbRestoreRow]);
        EXPECT_EQ(ed.commands.clearMeasurements, c.measurementsLeft);
        EXPECT_EQ(ed.commands.clearCoordinates, c.coordinatesLeft);
        if (!c.coordinatesLeft && c.coordinates) {
            EXPECT_FALSE(ed.PageControlEnabled);
            // A cleared coordinate grid shrinks to the header plus one empty row.
            EXPECT_EQ(ed.CoordGrid.rowCount(), 2);
            EXPECT_EQ(ed.CoordGrid.cell(1, 1), "");
            EXPECT_EQ(ed.CoordCounter, " Координат: 0");
        }
        if (c.measurements && !c.measurementsLeft) {
            // A cleared measurement grid keeps its 4 rows but empties them, row numbers included,
            // while the station counter is left untouched.
            EXPECT_EQ(ed.StringGrid.rowCount(), 4);  // the rows stay, emptied, numbers too
            EXPECT_EQ(ed.StringGrid.cell(0, 1), "");
            EXPECT_EQ(ed.StringGrid.cell(1, 1), "");
            EXPECT_EQ(ed.MeasurementCounter, " Измерений: 0");
            EXPECT_TRUE(ed.StationList.empty());
            EXPECT_FALSE(ed.StationListEnabled);
            EXPECT_EQ(ed.InstrumentName, "");
            EXPECT_EQ(ed.StationCounter, " Всего станций: 1");  // left as it was
        }
    }
}

TEST_F(ShellTest, DraggedRowIsRenumberedAndMarksTheDataChanged) {
    loadMeasurements(4);
    ed.Modified = false;
    // Moving row 4 to row 1 puts P4 on top and renumbers the rows. Station P1 shifts to row 2, so
    // StationIndex becomes "2=P1".
    dragRow(ed, ed.StringGrid, 4, 1);
    EXPECT_EQ(ed.StringGrid.cell(ColPoint, 1), "P4");
    EXPECT_EQ(ed.StringGrid.cell(ColNumber, 1), "1");
    EXPECT_EQ(ed.StringGrid.cell(ColNumber, 2), "2");
    EXPECT_EQ(ed.StationIndex, (std::vector<std::string>{"2=P1"}));
    EXPECT_TRUE(ed.Modified);
    ed.Modified = false;
    // Row 9 lies beyond the last row (4), so the drag is ignored and Modified stays false.
    dragRow(ed, ed.StringGrid, 1, 9);  // beyond the last row: nothing
    EXPECT_FALSE(ed.Modified);
}

TEST_F(ShellTest, ResetAnsweredNoChangesNothing) {
    loadMeasurements(3);
    // The scripted No answer makes the reset keep the rows and the instrument name.
    ui.answers = {MsgAnswer::No};
    resetMeasurements(ed);
    EXPECT_TRUE(ed.StringGrid.enabled);
    EXPECT_EQ(ed.StringGrid.cell(1, 2), "P2");
    EXPECT_EQ(ed.InstrumentName, "TC307");
}

TEST_F(ShellTest, ClearingMeasurementsWithoutCoordinatesLeavesNothingToSave) {
    loadMeasurements(3);
    ed.Modified = true;
    resetMeasurements(ed);
    EXPECT_FALSE(ed.Modified);
    size_t before = ui.messages.size();
    // With both grids cleared nothing is unsaved, so mayCloseWindow allows closing without showing
    // a message.
    EXPECT_TRUE(ed.mayCloseWindow());
    EXPECT_EQ(ui.messages.size(), before);  // closing asks nothing
}

TEST_F(ShellTest, ColourCommandsPresetTheDialogAndTakeAConfirmedChoice) {
    struct Case {
        void (*command)(Editor&, ShellState&);
        // A pointer to a ShellState member lets one loop drive all three colour commands.
        std::uint32_t ShellState::*color;
    };
    const Case cases[] = {{chooseCursorColour, &ShellState::ColorCur},
                          {chooseStationColour, &ShellState::ColorSt},
                          {chooseRowColour, &ShellState::ColorRow}};
    for (const Case& c : cases) {
        ShellState s;
        std::uint32_t before = s.*c.color;
        ui.colorPresets.clear();
        ui.colorAnswer.reset();
        // No colorAnswer is set, so the dialog is cancelled and the colour stays as it was.
        c.command(ed, s);
        EXPECT_EQ(s.*c.color, before);  // cancelled
        ui.colorAnswer = colorValue(1, 2, 3);
        c.command(ed, s);
        EXPECT_EQ(s.*c.color, colorValue(1, 2, 3));
        // Both calls open the dialog preset to the colour held before the change.
        EXPECT_EQ(ui.colorPresets, (std::vector<unsigned>{before, before}));
    }
}

TEST_F(ShellTest, DefaultColoursOnlyOnYes) {
    shell.ColorSt = shell.ColorCur = shell.ColorRow = 1;
    // Answers are used in order: the first call gets No and the second gets Yes.
    ui.answers = {MsgAnswer::No, MsgAnswer::Yes};
    restoreDefaultColours(ed, shell);
    EXPECT_EQ(shell.ColorSt, 1u);
    restoreDefaultColours(ed, shell);
    EXPECT_EQ(shell.ColorSt, kDefaultColorSt);
    EXPECT_EQ(shell.ColorCur, kDefaultColorCur);
    EXPECT_EQ(shell.ColorRow, kDefaultColorRow);
    // Both calls ask the question, but only the Yes answer restores the defaults.
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, "Установить в таблице цвета по умолчанию ?");
    EXPECT_EQ(ui.messages[0].title, "Ostrel");
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Question);
}

TEST_F(ShellTest, WorkingFolderCommandsWriteTheLinkSettings) {
    test::MemorySettings store;
    ui.folderAnswer.reset();
    // A cancelled folder dialog writes no WorkDir.
    chooseWorkDir(ed, store);
    EXPECT_EQ(store.durvik.count("WorkDir"), 0u);
    store.durvik["WorkDir"] = "/data/jobs";
    ui.folderAnswer = "/data/new";
    chooseWorkDir(ed, store);
    EXPECT_EQ(store.durvik["WorkDir"], "/data/new");
    // The dialog is preset with the WorkDir stored before the change.
    EXPECT_EQ(ui.folderRequests.back(),
              "Выберите папку...|Выберите рабочую папку для файлов измерений...|/data/jobs");

    // Nothing is stored yet, so remembering reads as off. Each toggle flips shell.RememberWorkDir
    // and stores it under "Checked", and the second toggle stores "0".
    EXPECT_FALSE(readRememberWorkDir(store));
    toggleRememberWorkDir(shell, store);
    EXPECT_TRUE(shell.RememberWorkDir);
    EXPECT_TRUE(readRememberWorkDir(store));
    toggleRememberWorkDir(shell, store);
    EXPECT_EQ(store.durvik["Checked"], "0");
}

TEST_F(ShellTest, SettingsExportWritesTheRegFileOrSaysWhyNot) {
    test::TempDir dir;
    test::MemorySettings store;
    SaveSize(store, EditorSettings{});
    // The file ostrel.reg is written into the given folder as the BOM-prefixed UTF-16 form of
    // settingsRegText.
    exportSettings(ed, store, dir.path().string());
    std::string bytes = dir.read("ostrel.reg");
    EXPECT_EQ(bytes, utf16leWithBom(settingsRegText(store)));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "   Создан файл [ostrel.reg] c настройками Ostrel !");

    // When the folder does not exist, the command shows an error message with the system's error
    // text instead of the success notice.
    exportSettings(ed, store, (dir.path() / "missing").string());
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].icon, MsgIcon::Error);
    EXPECT_EQ(ui.messages[1].text, "No such file or directory");
}

// --- association

std::string slurp(const fs::path& p) {
    // The file is read in binary so the bytes compare exactly; a file that cannot be opened yields
    // an empty string.
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

TEST(Association, RoundTripLeavesNoTraceAndKeepsOtherDefaults) {
    test::TempDir home;
    // The places are the data home, the config home and the program path; the space in the program
    // path tests the quoting in Exec.
    AssociationPlaces places{(home.path() / "data").string(), (home.path() / "config").string(),
                             "/opt/my tools/ostrel"};
    fs::create_directories(places.configHome);
    const std::string others = "[Default Applications]\ntext/plain=gedit.desktop\n";
    // This existing default must survive both the association and its undo.
    std::ofstream(places.configHome + "/mimeapps.list") << others;

    ShellState shell;
    EXPECT_FALSE(isAssociated(places));
    toggleFileAssociation(shell, places);
    EXPECT_TRUE(shell.Associated);
    EXPECT_TRUE(isAssociated(places));
    std::string entry = slurp(places.dataHome + "/applications/ostrel.desktop");
    // The program path is quoted in Exec because it contains a space.
    EXPECT_NE(entry.find("Exec=\"/opt/my tools/ostrel\" %f\n"), std::string::npos);
    EXPECT_NE(entry.find("Comment=Файл тахеометра\n"), std::string::npos);
    std::string package = slurp(places.dataHome + "/mime/packages/ostrel.xml");
    for (auto ext : kAssociatedExtensions)
        EXPECT_NE(package.find("<glob pattern=\"*" + std::string(ext) + "\"/>"), std::string::npos) << ext;
    std::string mimeapps = slurp(places.configHome + "/mimeapps.list");
    EXPECT_NE(mimeapps.find("text/plain=gedit.desktop"), std::string::npos);
    EXPECT_NE(mimeapps.find("application/x-ostrel-raw=ostrel.desktop"), std::string::npos);

    // Another copy of the program is not "this program".
    AssociationPlaces other = places;
    // isAssociated compares the entry with this exact program path, so another path does not
    // count.
    other.program = "/usr/bin/ostrel";
    EXPECT_FALSE(isAssociated(other));

    toggleFileAssociation(shell, places);
    EXPECT_FALSE(shell.Associated);
    EXPECT_FALSE(isAssociated(places));
    // The undo removes the folders it created and restores mimeapps.list byte for byte.
    EXPECT_FALSE(fs::exists(places.dataHome + "/applications"));
    EXPECT_FALSE(fs::exists(places.dataHome + "/mime"));
    EXPECT_EQ(slurp(places.configHome + "/mimeapps.list"), others);
}

TEST(Association, RoundTripInAnEmptyHomeRemovesTheFilesItMade) {
    test::TempDir home;
    AssociationPlaces places{(home.path() / "d").string(), (home.path() / "c").string(),
                             "/x/ostrel"};
    ShellState shell;
    toggleFileAssociation(shell, places);
    // With no mimeapps.list present, the association creates one, and the undo deletes it again
    // rather than leaving it empty.
    EXPECT_TRUE(fs::exists(places.configHome + "/mimeapps.list"));
    toggleFileAssociation(shell, places);
    EXPECT_FALSE(fs::exists(places.configHome + "/mimeapps.list"));
    EXPECT_FALSE(fs::exists(places.dataHome + "/applications/ostrel.desktop"));
}

// --- the desktop's databases and the installed tool set

const std::string kPackaging = std::string(OSTREL_FIXTURES) + "/../../packaging";

bool onPath(const std::string& tool) {
    // command -v exits with 0 only when the tool is found.
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a shell command; its standard output and error, and its exit status.
std::pair<std::string, int> shell(const std::string& command) {
    std::string out;
    // Standard error is merged into the pipe, so out holds both streams. The status is -1 when
    // popen fails or the child did not exit normally.
    FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p) return {"", -1};
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, p)) out.append(buffer, n);
    int status = ::pclose(p);
    return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

std::string shellQuoted(const std::string& s) { return "'" + s + "'"; }

// An environment variable set for one test.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name) {
        // The old value is kept so the destructor can restore it, or unset the variable if it was
        // absent before.
        if (const char* old = std::getenv(name)) m_old = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (m_old) ::setenv(m_name, m_old->c_str(), 1);
        else ::unsetenv(m_name);
    }
private:
    // Only the pointer is kept, so the name passed in must outlive the object; string literals do.
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST(Association, DatabasesFollowTheAssociationAndItsUndo) {
    // The test needs update-mime-database; update-desktop-database is optional and gates only the
    // mimeinfo.cache checks.
    if (!onPath("update-mime-database")) GTEST_SKIP() << "needs shared-mime-info";
    const bool desktopTool = onPath("update-desktop-database");
    // Each pass runs the association alone and then beside another program's mime package and
    // desktop entry.
    for (bool othersThere : {false, true}) {
        SCOPED_TRACE(othersThere ? "beside another package and entry" : "alone");
        test::TempDir home;
        AssociationPlaces places{(home.path() / "data").string(), (home.path() / "config").string(),
                                 "/x/ostrel"};
        const std::string mime = places.dataHome + "/mime";
        const std::string apps = places.dataHome + "/applications";
        const std::string otherPackage =
            "<?xml version=\"1.0\"?>\n"
            "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
            "  <mime-type type=\"text/x-mine\"><glob pattern=\"*.mine\"/></mime-type>\n"
            "</mime-info>\n";
        const std::string otherEntry =
            "[Desktop Entry]\nType=Application\nName=Mine\nExec=mine %f\nMimeType=text/x-mine;\n";
        if (othersThere) {
            fs::create_directories(mime + "/packages");
            fs::create_directories(apps);
            std::ofstream(mime + "/packages/mine.xml") << otherPackage;
            std::ofstream(apps + "/mine.desktop") << otherEntry;
        }
        ShellState state;
        // An empty result means no problem was reported.
        EXPECT_EQ(toggleFileAssociation(state, places), "");
        // update-mime-database writes globs2, where each extension appears as type:*ext.
        std::string globs = slurp(mime + "/globs2");
        for (auto ext : kAssociatedExtensions)
            EXPECT_NE(globs.find(mimeTypeOf(ext) + ":*" + std::string(ext)), std::string::npos) << ext;
        EXPECT_TRUE(fs::exists(mime + "/mime.cache"));
        if (desktopTool) {
            EXPECT_NE(slurp(apps + "/mimeinfo.cache").find("application/x-ostrel-raw=ostrel.desktop"),
                      std::string::npos);
        }

        // The content decides where an extension means other things too.
        if (onPath("gio") && !othersThere) {
            struct Case {
                const char* name;
                std::string bytes;
                const char* type;
            };
            const Case cases[] = {
                {"job.raw", "CO,Nikon RAW data format V2.00\r\nCO,Job\r\n", "application/x-ostrel-raw"},
                {"job.rdf", "CO,Nikon RAW data format V2.00\r\n", "application/x-ostrel-rdf"},
                {"camera.raw", std::string("IIU\0\x08\0\0\0\x01\x02\xff\xfe", 12), "image/x-panasonic-rw"},
                {"doc.rdf",
                 "<?xml version=\"1.0\"?>\n<rdf:RDF "
                 "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"/>\n",
                 "application/rdf+xml"},
                {"job.GSI", "110001+00000ST1 88..10+00001565\r\n", "application/x-ostrel-gsi"},
            };
            for (const Case& c : cases) {
                std::string file = home.write(c.name, c.bytes);
                // XDG_DATA_HOME points gio at this test's data folder, where the new databases
                // live.
                auto [out, status] =
                    shell("XDG_DATA_HOME=" + shellQuoted(places.dataHome) +
                          " gio info -a standard::content-type " + shellQuoted(file));
                EXPECT_NE(out.find(std::string("content-type: ") + c.type + "\n"), std::string::npos)
                    << c.name << ": " << out;
            }
        }

        EXPECT_EQ(toggleFileAssociation(state, places), "");
        // In the alone pass, the undo must remove the mime and applications folders entirely.
        if (!othersThere) {
            // Nothing is left that would still name the types.
            EXPECT_FALSE(fs::exists(mime));
            EXPECT_FALSE(fs::exists(apps));
            continue;
        }
        // Beside the other files, the undo keeps them unchanged, and the rebuilt databases keep
        // the other type while dropping every ostrel one.
        EXPECT_EQ(slurp(mime + "/packages/mine.xml"), otherPackage);
        EXPECT_EQ(slurp(apps + "/mine.desktop"), otherEntry);
        globs = slurp(mime + "/globs2");
        EXPECT_NE(globs.find("text/x-mine:*.mine"), std::string::npos);
        EXPECT_EQ(globs.find("x-ostrel"), std::string::npos);
        EXPECT_FALSE(fs::exists(mime + "/application/x-ostrel-gsi.xml"));
        if (desktopTool) {
            std::string cache = slurp(apps + "/mimeinfo.cache");
            EXPECT_NE(cache.find("text/x-mine=mine.desktop"), std::string::npos);
            EXPECT_EQ(cache.find("ostrel"), std::string::npos);
        }
    }
}

TEST(Association, AFailingDatabaseToolIsReported) {
    test::TempDir home;
    fs::create_directories(home.path() / "bin");
    // This update-mime-database placed first on PATH writes to standard error and exits with 3.
    std::string tool = home.write("bin/update-mime-database",
                                  "#!/bin/sh\necho \"cannot write the cache\" >&2\nexit 3\n");
    fs::permissions(tool, fs::perms::owner_all);
    ScopedEnv path("PATH", (home.path() / "bin").string() + ":" + std::getenv("PATH"));
    AssociationPlaces places{(home.path() / "d").string(), (home.path() / "c").string(), "/x/ostrel"};
    ShellState state;
    std::string problems = toggleFileAssociation(state, places);
    // Each problem line names the tool and its folder, the exit code, and what the tool wrote.
    EXPECT_NE(problems.find("update-mime-database " + places.dataHome +
                            "/mime: код завершения 3: cannot write the cache\n"),
              std::string::npos)
        << problems;
    // A failing database tool is reported, but the files are still written, so the association
    // counts as made.
    EXPECT_TRUE(state.Associated);  // the files are written all the same
    EXPECT_TRUE(isAssociated(places));
    // The undo leaves no package, so no database is built: nothing to fail.
    EXPECT_EQ(toggleFileAssociation(state, places), "");
    EXPECT_FALSE(fs::exists(places.dataHome + "/mime"));
}

TEST(Association, AFileThatCannotBeWrittenIsReportedAndNothingIsLost) {
    test::TempDir home;
    const std::string mine = "a file of the person's where the folder would be";
    // A regular file at the data-home path makes every folder creation under it fail with "Not a
    // directory". Each file that could not be written is listed, and the person's file keeps its
    // content.
    std::string blocker = home.write("data", mine);
    AssociationPlaces places{blocker, (home.path() / "c").string(), "/x/ostrel"};
    ShellState state;
    std::string problems = toggleFileAssociation(state, places);
    EXPECT_NE(problems.find("Не удалось записать " + blocker + "/mime/packages/ostrel.xml: Not a directory\n"),
              std::string::npos)
        << problems;
    EXPECT_NE(problems.find("Не удалось записать " + blocker + "/applications/ostrel.desktop: "),
              std::string::npos);
    EXPECT_FALSE(isAssociated(places));
    EXPECT_EQ(slurp(blocker), mine);
}

TEST(Association, AnInstalledProgramIsAssociatedThroughTheInstallationsEntry) {
    test::TempDir root;
    const std::string prefix = (root.path() / "usr").string();
    fs::create_directories(prefix + "/libexec/ostrel");
    fs::create_directories(prefix + "/share/applications");
    fs::create_directories(prefix + "/share/mime/packages");
    std::ofstream(prefix + "/libexec/ostrel/ostrel") << "program";
    std::ofstream(prefix + "/share/applications/ostrel.desktop") << "[Desktop Entry]\n";
    std::ofstream(prefix + "/share/mime/packages/ostrel.xml") << mimePackageText();
    fs::create_directories(root.path() / "build/bin");

    struct Where {
        std::string program, dataDir;
    };
    // Only the program inside prefix/libexec/ostrel maps to prefix/share, where the entry and
    // package were placed. Every other path, a bare name and the empty string map to an empty
    // string.
    const Where places[] = {
        {prefix + "/libexec/ostrel/ostrel", prefix + "/share"},
        {prefix + "/bin/ostrel", ""},  // the link: the programs resolve it first
        {(root.path() / "build/bin/ostrel").string(), ""},
        {(root.path() / "opt/libexec/ostrel/ostrel").string(), ""},  // no entry, no types there
        {(root.path() / "usr/lib/ostrel/ostrel").string(), ""},
        {"ostrel", ""},
        {"", ""},
    };
    for (const Where& w : places) EXPECT_EQ(installedDataDirOf(w.program), w.dataDir) << w.program;

    for (bool menuEditorCopy : {false, true}) {
        SCOPED_TRACE(menuEditorCopy ? "with the person's own copy of the entry" : "stale own entry");
        test::TempDir home;
        AssociationPlaces p{(home.path() / "data").string(), (home.path() / "config").string(),
                            prefix + "/libexec/ostrel/ostrel", prefix + "/share"};
        // Turning off updateDatabases keeps the external tools from running.
        p.updateDatabases = false;
        const std::string entry = p.dataHome + "/applications/ostrel.desktop";
        const std::string package = p.dataHome + "/mime/packages/ostrel.xml";
        fs::create_directories(p.dataHome + "/applications");
        fs::create_directories(p.dataHome + "/mime/packages");
        // A menu editor copies the installed entry to hide or rename it: the
        // person's, and it still runs the installed program. An association
        // made by a copy of the program run from its build folder is ours.
        const std::string copy = "[Desktop Entry]\nType=Application\nName=Ostrel\nExec=ostrel %f\n"
                                 "NoDisplay=true\n";
        const std::string stale = "[Desktop Entry]\nName=Ostrel\nGenericName=Файл тахеометра\n"
                                  "Comment=Файл тахеометра\nExec=\"/src/build/bin/ostrel\" %f\n";
        std::ofstream(entry) << (menuEditorCopy ? copy : stale);
        std::ofstream(package) << mimePackageText();

        ShellState state;
        EXPECT_FALSE(isAssociated(p));
        EXPECT_EQ(toggleFileAssociation(state, p), "");
        EXPECT_TRUE(isAssociated(p));
        // With installed data present, the program's own package is removed in favour of the
        // installed types, and its stale entry goes while the person's copy stays. mimeapps.list
        // names ostrel.desktop for every type.
        EXPECT_FALSE(fs::exists(package));  // the installation's types serve
        if (menuEditorCopy) EXPECT_EQ(slurp(entry), copy);
        else EXPECT_FALSE(fs::exists(entry));
        std::string mimeapps = slurp(p.configHome + "/mimeapps.list");
        for (auto ext : kAssociatedExtensions)
            EXPECT_NE(mimeapps.find(mimeTypeOf(ext) + "=ostrel.desktop\n"), std::string::npos) << ext;

        EXPECT_EQ(toggleFileAssociation(state, p), "");
        EXPECT_FALSE(isAssociated(p));
        // The undo deletes mimeapps.list and leaves the person's copy of the entry in place.
        EXPECT_FALSE(fs::exists(p.configHome + "/mimeapps.list"));
        EXPECT_EQ(fs::exists(entry), menuEditorCopy);
    }
}

TEST(Packaging, InstalledFileTypesAreTheAssociationsOwn) {
    // The packaged types file must equal mimePackageText. The type list is built in
    // kAssociatedExtensions order, and the desktop entry must name the types in that same order.
    EXPECT_EQ(slurp(kPackaging + "/ostrel.xml"), mimePackageText());
    std::string types;
    for (auto ext : kAssociatedExtensions) types += mimeTypeOf(ext) + ";";
    EXPECT_EQ(types, "application/x-ostrel-gsi;application/x-ostrel-gre;application/x-ostrel-sdr;"
                     "application/x-ostrel-gdt;application/x-ostrel-rsv;application/x-ostrel-idx;"
                     "application/x-ostrel-rdf;application/x-ostrel-raw;");
    std::string entry = slurp(kPackaging + "/ostrel.desktop");
    EXPECT_NE(entry.find("\nMimeType=" + types + "\n"), std::string::npos);
    EXPECT_NE(entry.find("\nExec=ostrel %f\n"), std::string::npos);
    EXPECT_NE(slurp(kPackaging + "/durvik.desktop").find("\nExec=durvik\n"), std::string::npos);
}

TEST(Packaging, DesktopEntriesAndFileTypesValidate) {
    struct Case {
        const char* tool;
        const char* package;  // that has the tool
        std::string command;
    };
    const Case cases[] = {
        {"desktop-file-validate", "desktop-file-utils", "desktop-file-validate " + kPackaging + "/ostrel.desktop"},
        {"desktop-file-validate", "desktop-file-utils", "desktop-file-validate " + kPackaging + "/durvik.desktop"},
        {"xmllint", "libxml2-utils", "xmllint --noout " + kPackaging + "/ostrel.xml"},
        {"xmllint", "libxml2-utils", "xmllint --noout " + kPackaging + "/icons/ostrel.svg"},
        {"xmllint", "libxml2-utils", "xmllint --noout " + kPackaging + "/icons/durvik.svg"},
    };
    // missing collects each absent package once. The skip comes only after the loop, so failures
    // from the tools that are present still count.
    std::string missing;
    for (const Case& c : cases) {
        if (!onPath(c.tool)) {
            if (missing.find(c.package) == std::string::npos) missing += std::string(" ") + c.package;
            continue;
        }
        auto [out, status] = shell(c.command);
        EXPECT_EQ(status, 0) << c.command << "\n" << out;
        // Empty output is required, so warnings fail the check too, not only a nonzero exit
        // status.
        EXPECT_EQ(out, "") << c.command;  // no warnings or hints either
    }
    if (!missing.empty()) GTEST_SKIP() << "not checked without the packages" << missing;
}

}  // namespace
}  // namespace ostrel

namespace ostrel {
namespace {

TEST(MemoryStatus, ReadsTotalAndLoadFromMeminfo) {
    // The load is derived from the available memory: 2000000 of 8000000 kB free gives 25% free, so
    // the load is 75.
    auto m = memoryStatus("MemTotal:        8000000 kB\nMemFree:  1000000 kB\nMemAvailable:    2000000 kB\n");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->totalKb, 8000000);
    EXPECT_EQ(m->loadPercent, 75);
    // Without MemAvailable, MemFree is used instead: 500 of 1000 kB gives a load of 50.
    auto old = memoryStatus("MemTotal: 1000 kB\nMemFree: 500 kB\n");  // no MemAvailable
    ASSERT_TRUE(old);
    EXPECT_EQ(old->loadPercent, 50);
    // Empty text, a zero total, a total that is not a number, and available memory above the total
    // all give no result.
    for (const char* broken : {"", "MemTotal: 0 kB\nMemFree: 0 kB\n", "MemTotal: abc\n",
                               "MemTotal: 10 kB\nMemAvailable: 20 kB\n"})
        EXPECT_FALSE(memoryStatus(broken)) << broken;
}

}  // namespace
}  // namespace ostrel
