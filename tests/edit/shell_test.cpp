#include "edit/shell.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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
    std::optional<unsigned> colorAnswer;
    std::vector<unsigned> colorPresets;
    std::optional<std::string> folderAnswer;
    std::vector<std::string> folderRequests;  // caption|title|preset
    std::optional<unsigned> colorDialog(unsigned color) override {
        colorPresets.push_back(color);
        return colorAnswer;
    }
    std::optional<std::string> folderDialog(const std::string& caption, const std::string& title,
                                            const std::string& folder) override {
        folderRequests.push_back(caption + "|" + title + "|" + folder);
        return folderAnswer;
    }
};

class ShellTest : public ::testing::Test {
protected:
    ShellUi ui;
    Editor ed{ui};
    ShellState shell;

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
    void loadCoordinates(int rows) {
        ed.CoordGrid.setRowCount(rows + 1);
        for (int r = 1; r <= rows; ++r) ed.CoordGrid.setRow(r, {"", "K", "1", "2", "рабочий", "3", "рабочий", "-"});
        ed.renumberRows(ed.CoordGrid);
        ed.CoordGrid.enabled = true;
        ed.PageControlEnabled = true;
        ed.SetEnableButton();
    }
    void deleteOne(GridFocus grid) {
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
    applyStartSettings(ed, shell, s, false);
    EXPECT_FALSE(ed.commands.linkVisible);
    EXPECT_FALSE(ed.commands.toolEnabled[TbLink]);
    EXPECT_EQ(ed.SurBuffer.slotCount(), 7);
    EXPECT_EQ(ed.UndoGauge.maximum, 7);
    EXPECT_FALSE(shell.StationsListShown);
    EXPECT_EQ(shell.ColorCur, 42u);
    applyStartSettings(ed, shell, s, true);
    EXPECT_TRUE(ed.commands.linkVisible && ed.commands.toolEnabled[TbLink]);

    EditorSettings window;
    window.left = 3;
    EditorSettings stored = settingsToStore(ed, shell, window);
    EXPECT_EQ(stored.left, 3);
    EXPECT_EQ(stored.undoCount, 7);
    EXPECT_EQ(stored.colorCur, 42u);
    EXPECT_FALSE(stored.stationsList);
}

TEST_F(ShellTest, SetEnableButtonFollowsWhatIsLoaded) {
    auto& t = ed.commands.toolEnabled;
    ed.SetEnableButton();
    for (int i = TbSaveAs; i <= TbMask; ++i) EXPECT_FALSE(t[size_t(i)]) << i;
    EXPECT_TRUE(t[TbOpen] && t[TbStationList]);
    EXPECT_FALSE(ed.commands.menuEditVisible || ed.commands.menuCheckVisible ||
                 ed.commands.clearAll || ed.commands.clearCoordinates);

    loadCoordinates(3);  // coordinates alone: "Правка" and save-as, no check
    EXPECT_TRUE(ed.commands.menuEditVisible && ed.commands.menuSaveAs && ed.commands.clearCoordinates);
    EXPECT_FALSE(ed.commands.menuCheckVisible || ed.commands.clearMeasurements || ed.commands.clearAll);
    EXPECT_FALSE(t[TbSaveAs]);

    loadMeasurements(3);
    EXPECT_TRUE(t[TbSaveAs] && t[TbCheck] && t[TbMask] && t[TbStationList]);
    EXPECT_FALSE(t[TbSave]);
    EXPECT_TRUE(ed.commands.menuCheckVisible && ed.commands.clearAll && ed.commands.clearMeasurements);
    const auto& c = ed.commands.coordPageTools;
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
    struct Case {
        const char* name;
        void (*command)(Editor&);
        bool measurements, coordinates;
        std::vector<std::string> questions;
        bool measurementsLeft, coordinatesLeft, modified;
    };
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
            EXPECT_EQ(ed.CoordGrid.rowCount(), 2);
            EXPECT_EQ(ed.CoordGrid.cell(1, 1), "");
            EXPECT_EQ(ed.CoordCounter, " Координат: 0");
        }
        if (c.measurements && !c.measurementsLeft) {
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
    dragRow(ed, ed.StringGrid, 4, 1);
    EXPECT_EQ(ed.StringGrid.cell(ColPoint, 1), "P4");
    EXPECT_EQ(ed.StringGrid.cell(ColNumber, 1), "1");
    EXPECT_EQ(ed.StringGrid.cell(ColNumber, 2), "2");
    EXPECT_EQ(ed.StationIndex, (std::vector<std::string>{"2=P1"}));
    EXPECT_TRUE(ed.Modified);
    ed.Modified = false;
    dragRow(ed, ed.StringGrid, 1, 9);  // beyond the last row: nothing
    EXPECT_FALSE(ed.Modified);
}

TEST_F(ShellTest, ResetAnsweredNoChangesNothing) {
    loadMeasurements(3);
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
    EXPECT_TRUE(ed.mayCloseWindow());
    EXPECT_EQ(ui.messages.size(), before);  // closing asks nothing
}

TEST_F(ShellTest, ColourCommandsPresetTheDialogAndTakeAConfirmedChoice) {
    struct Case {
        void (*command)(Editor&, ShellState&);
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
        c.command(ed, s);
        EXPECT_EQ(s.*c.color, before);  // cancelled
        ui.colorAnswer = colorValue(1, 2, 3);
        c.command(ed, s);
        EXPECT_EQ(s.*c.color, colorValue(1, 2, 3));
        EXPECT_EQ(ui.colorPresets, (std::vector<unsigned>{before, before}));
    }
}

TEST_F(ShellTest, DefaultColoursOnlyOnYes) {
    shell.ColorSt = shell.ColorCur = shell.ColorRow = 1;
    ui.answers = {MsgAnswer::No, MsgAnswer::Yes};
    restoreDefaultColours(ed, shell);
    EXPECT_EQ(shell.ColorSt, 1u);
    restoreDefaultColours(ed, shell);
    EXPECT_EQ(shell.ColorSt, kDefaultColorSt);
    EXPECT_EQ(shell.ColorCur, kDefaultColorCur);
    EXPECT_EQ(shell.ColorRow, kDefaultColorRow);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, "Установить в таблице цвета по умолчанию ?");
    EXPECT_EQ(ui.messages[0].title, "Ostrel");
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Question);
}

TEST_F(ShellTest, WorkingFolderCommandsWriteTheLinkSettings) {
    test::MemorySettings store;
    ui.folderAnswer.reset();
    chooseWorkDir(ed, store);
    EXPECT_EQ(store.durvik.count("WorkDir"), 0u);
    store.durvik["WorkDir"] = "/data/jobs";
    ui.folderAnswer = "/data/new";
    chooseWorkDir(ed, store);
    EXPECT_EQ(store.durvik["WorkDir"], "/data/new");
    EXPECT_EQ(ui.folderRequests.back(),
              "Выберите папку...|Выберите рабочую папку для файлов измерений...|/data/jobs");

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
    exportSettings(ed, store, dir.path().string());
    std::string bytes = dir.read("ostrel.reg");
    EXPECT_EQ(bytes, utf16leWithBom(settingsRegText(store)));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "   Создан файл [ostrel.reg] c настройками Ostrel !");

    exportSettings(ed, store, (dir.path() / "missing").string());
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].icon, MsgIcon::Error);
    EXPECT_EQ(ui.messages[1].text, "No such file or directory");
}

// --- association

std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

TEST(Association, RoundTripLeavesNoTraceAndKeepsOtherDefaults) {
    test::TempDir home;
    AssociationPlaces places{(home.path() / "data").string(), (home.path() / "config").string(),
                             "/opt/my tools/ostrel"};
    fs::create_directories(places.configHome);
    const std::string others = "[Default Applications]\ntext/plain=gedit.desktop\n";
    std::ofstream(places.configHome + "/mimeapps.list") << others;

    ShellState shell;
    EXPECT_FALSE(isAssociated(places));
    toggleFileAssociation(shell, places);
    EXPECT_TRUE(shell.Associated);
    EXPECT_TRUE(isAssociated(places));
    std::string entry = slurp(places.dataHome + "/applications/ostrel.desktop");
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
    other.program = "/usr/bin/ostrel";
    EXPECT_FALSE(isAssociated(other));

    toggleFileAssociation(shell, places);
    EXPECT_FALSE(shell.Associated);
    EXPECT_FALSE(isAssociated(places));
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
    EXPECT_TRUE(fs::exists(places.configHome + "/mimeapps.list"));
    toggleFileAssociation(shell, places);
    EXPECT_FALSE(fs::exists(places.configHome + "/mimeapps.list"));
    EXPECT_FALSE(fs::exists(places.dataHome + "/applications/ostrel.desktop"));
}

}  // namespace
}  // namespace ostrel

namespace ostrel {
namespace {

TEST(MemoryStatus, ReadsTotalAndLoadFromMeminfo) {
    auto m = memoryStatus("MemTotal:        8000000 kB\nMemFree:  1000000 kB\nMemAvailable:    2000000 kB\n");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->totalKb, 8000000);
    EXPECT_EQ(m->loadPercent, 75);
    auto old = memoryStatus("MemTotal: 1000 kB\nMemFree: 500 kB\n");  // no MemAvailable
    ASSERT_TRUE(old);
    EXPECT_EQ(old->loadPercent, 50);
    for (const char* broken : {"", "MemTotal: 0 kB\nMemFree: 0 kB\n", "MemTotal: abc\n",
                               "MemTotal: 10 kB\nMemAvailable: 20 kB\n"})
        EXPECT_FALSE(memoryStatus(broken)) << broken;
}

}  // namespace
}  // namespace ostrel
