/*
 * Drives the download window's core, DownloadCore, through its public calls with a FakePort, a
 * MemoryStore and a ScriptedUi standing in for the device, the settings file and the person at the
 * screen. Each window shares one LinkState with the windows before it, so a test can close a
 * window and show a new one to check what carries over. MemoryStore keeps values under
 * "Profile/Key" for a profile's port and under a bare key for window-wide values, and records
 * writes and flushes. ScriptedUi replays queued answers and folder choices and logs every message
 * shown. Most tests call windowShown first, because that is where stored values are read and the
 * port is tried.
 */
#include <gtest/gtest.h>

#include "core/download.h"
#include "support/fake_port.h"
#include "support/memory_store.h"
#include "support/scripted_ui.h"

using namespace tachlink;
using tachlink::test::FakePort;
using tachlink::test::MemoryStore;
using tachlink::test::ScriptedUi;

namespace {

// Turns a rate's text into its position in kBaudRates, the form the settings window uses, by a
// plain search; a rate not in the list gives -1, which the empty-rate test sets on purpose.
int baudIndex(std::string_view rate) {
    for (std::size_t i = 0; i < kBaudRates.size(); ++i)
        if (kBaudRates[i] == rate) return static_cast<int>(i);
    return -1;
}

// One download window's core over a scripted port, settings in memory and a
// scripted person. The link state is shared, as the library's is.
struct Link : ::testing::Test {
    // Outlives every window the fixture makes, which is how the tests check what one window leaves
    // for the next; a test that needs a fresh library assigns LinkState{} itself.
    LinkState state;
    MemoryStore store;
    FakePort port;
    ScriptedUi ui;

    // Listed in the order USB0 then S0, yet the window offers "ttyS0" first, so the core sorts the
    // list and does not keep the system's order.
    void SetUp() override {
        port.addListed("/dev/ttyUSB0");
        port.addListed("/dev/ttyS0");
    }
    // A new window over the same library state.
    DownloadCore window() { return DownloadCore(state, store, port, ui); }
    // Sets values straight into the map, so a prepared store leaves store.writes empty and later
    // checks that nothing was written stay meaningful.
    void storeAll(std::initializer_list<std::pair<const char*, const char*>> values) {
        for (auto& [k, v] : values) store.values[k] = v;
    }
};

}  // namespace

// With an empty store every read misses, so each value keeps its default, and profile 0 is the
// Leica one.
TEST_F(Link, FirstStartDefaults) {
    auto w = window();
    w.windowShown("/opt/durvik");
    EXPECT_EQ(w.settings.profile, 0);
    EXPECT_EQ(w.ProfComboIndex, 0);
    EXPECT_EQ(kProfileNames[w.profile()], "Leica TC600/800");
    EXPECT_EQ(state.WorkFolder, "");
    EXPECT_FALSE(w.isChecked(CmdRememberFolder));
    EXPECT_FALSE(w.isChecked(CmdFlatButtons));
    EXPECT_FALSE(w.ConsoleOpenAtShow);
    EXPECT_FALSE(w.ConsoleGeometryRead);
    EXPECT_EQ(w.HelpFileName, "/opt/durvik/help/durvik.html");
    // Six profiles in all; the tests use index 1 for Nikon RAW, 2 for Sokkia, 3 for Trimble M3 and
    // 5 for Терминал.
    EXPECT_EQ(w.settings.profiles.size(), 6u);
    // No stored port: the system's first serial device at 9600, and the port
    // opens, so nobody is bothered.
    EXPECT_EQ(w.PortSummary, "ttyS0, 9600, N, 8, 1, Xon/Xoff");
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_EQ(w.settings.ports, (std::vector<std::string>{"ttyS0", "ttyUSB0"}));
    EXPECT_EQ(w.Status, "Проверьте настройки связи...");
    EXPECT_FALSE(port.isOpen());
}

// The values are read in a fixed order: Checked, the texts, Flat, Profile, Top, Left, Width,
// Height, Console. A missing or unreadable non-text value stops the reading there, and a missing
// text does not. For example, in the "yes" case the stop comes at Checked, so WorkDir is never
// looked at and the work folder stays empty.
TEST_F(Link, WindowShownReadsInOrderAndStopsAtFirstMissingValue) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> values;
        bool remember;
        const char* workFolder;
        bool flat;
        int profile;
        bool geometry;
        bool console;
    } cases[] = {
        {"everything",
         {{"Checked", "1"}, {"LastDir", "/srv/field"}, {"WorkDir", "/srv/work"}, {"Flat", "1"},
          {"Profile", "2"}, {"Top", "10"}, {"Left", "20"}, {"Width", "600"}, {"Height", "300"},
          {"Console", "1"}},
         true, "/srv/field", true, 2, true, true},
        {"not remembering: the work folder",
         {{"Checked", "0"}, {"LastDir", "/srv/field"}, {"WorkDir", "/srv/work"}, {"Flat", "0"},
          {"Profile", "4"}, {"Top", "1"}, {"Left", "2"}, {"Width", "3"}, {"Height", "4"},
          {"Console", "0"}},
         false, "/srv/work", false, 4, true, false},
        {"a missing text reads as empty and does not stop",
         {{"Checked", "1"}, {"Flat", "1"}, {"Profile", "3"}, {"Top", "1"}, {"Left", "2"},
          {"Width", "3"}, {"Height", "4"}, {"Console", "1"}},
         true, "", true, 3, true, true},
        {"no Flat: stops after Checked, profile 0",
         {{"Checked", "1"}, {"LastDir", "/srv/field"}, {"Profile", "2"}, {"Console", "1"}},
         true, "/srv/field", false, 0, false, false},
        {"an unreadable boolean stops like a missing one",
         {{"Checked", "yes"}, {"WorkDir", "/srv/work"}, {"Flat", "1"}, {"Profile", "2"}},
         false, "", false, 0, false, false},
        {"a missing Height resets the profile read before it",
         {{"Checked", "0"}, {"Flat", "1"}, {"Profile", "5"}, {"Top", "1"}, {"Left", "2"},
          {"Width", "3"}, {"Console", "1"}},
         false, "", true, 0, false, false},
        {"a profile number outside the list counts as unreadable",
         {{"Checked", "0"}, {"Flat", "0"}, {"Profile", "6"}, {"Top", "1"}, {"Left", "2"},
          {"Width", "3"}, {"Height", "4"}, {"Console", "1"}},
         false, "", false, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The state and store are reset for each case, or a value read in one case would show up
        // in the next, since windows share the state.
        state = LinkState{};
        store.values.clear();
        for (auto& [k, v] : c.values) store.values[k] = v;
        auto w = window();
        w.windowShown("/opt/durvik");
        // When Checked is 1 the work folder comes from LastDir, and when it is 0 it comes from
        // WorkDir; compare the first two cases.
        EXPECT_EQ(state.RememberLastFolder, c.remember);
        EXPECT_EQ(w.isChecked(CmdRememberFolder), c.remember);
        EXPECT_EQ(state.WorkFolder, c.workFolder);
        EXPECT_EQ(state.FlatButtons, c.flat);
        EXPECT_EQ(w.isChecked(CmdFlatButtons), c.flat);
        EXPECT_EQ(w.settings.profile, c.profile);
        EXPECT_EQ(w.ProfComboIndex, c.profile);
        // The console's geometry counts only if all four of Top, Left, Width and Height were read.
        // A gap at Height also sends the profile back to 0 although Profile was read, while Flat,
        // read earlier, is kept.
        EXPECT_EQ(w.ConsoleGeometryRead.has_value(), c.geometry);
        EXPECT_EQ(w.ConsoleOpenAtShow, c.console);
    }
}

TEST_F(Link, WindowShownGivesTheFolderDialogTheWorkFolderAndTheConsoleItsPlace) {
    storeAll({{"Checked", "1"}, {"LastDir", "/srv/field"}, {"WorkDir", "/srv/work"},
              {"Flat", "0"}, {"Profile", "1"}, {"Top", "40"}, {"Left", "30"}, {"Width", "592"},
              {"Height", "254"}, {"Console", "1"}});
    auto w = window();
    w.windowShown("/opt/durvik");
    // The folder dialog starts at WorkDir even though the remembered LastDir became the work
    // folder, so the two can differ.
    EXPECT_EQ(w.FolderDialogStart, "/srv/work");
    ASSERT_TRUE(w.ConsoleGeometryRead);
    EXPECT_EQ(w.ConsoleGeometryRead->top, 40);
    EXPECT_EQ(w.ConsoleGeometryRead->left, 30);
    EXPECT_EQ(w.ConsoleGeometryRead->width, 592);
    EXPECT_EQ(w.ConsoleGeometryRead->height, 254);
}

TEST_F(Link, CloseWritesTheSettingsInOrder) {
    auto w = window();
    w.windowShown("/opt/durvik");
    state.RememberLastFolder = true;
    state.FlatButtons = true;
    state.WorkFolder = "/srv/field";
    w.profileChosen(3);
    // The writes and flushes made while the window opens are cleared, so the lists below hold only
    // what the close wrote.
    store.writes.clear();

    store.flushes.clear();
    // The argument is whether the console is open and its top, left, width and height; 11 and 22
    // come back as Top and Left.
    ASSERT_TRUE(w.mayCloseWindow({true, {11, 22, 600, 300}}));
    EXPECT_EQ(store.writes, (std::vector<std::string>{"Checked", "Console", "Top", "Left", "Width",
                                                      "Height", "Flat", "LastDir", "Profile"}));
    // A single flush holding all nine keys means the store reaches the disk once per close, not
    // once per value.
    EXPECT_EQ(store.flushes, std::vector<std::vector<std::string>>{store.writes})
        << "the file is written once, after the last value";
    EXPECT_EQ(store.values["Checked"], "1");
    EXPECT_EQ(store.values["Console"], "1");
    EXPECT_EQ(store.values["Top"], "11");
    EXPECT_EQ(store.values["Left"], "22");
    EXPECT_EQ(store.values["Width"], "600");
    EXPECT_EQ(store.values["Height"], "300");
    EXPECT_EQ(store.values["Flat"], "1");
    EXPECT_EQ(store.values["LastDir"], "/srv/field");
    EXPECT_EQ(store.values["Profile"], "3");
    // A close also marks the reception as done, so the next window finds no transfer still
    // running.
    EXPECT_EQ(state.ReceiveDone, 1);
    EXPECT_TRUE(ui.shown.empty()) << "a closed port closes without asking";

    // The next window finds all of it.
    state = LinkState{};
    auto next = window();
    next.windowShown("/opt/durvik");
    EXPECT_TRUE(state.RememberLastFolder);
    EXPECT_TRUE(state.FlatButtons);
    EXPECT_EQ(state.WorkFolder, "/srv/field");
    EXPECT_EQ(next.settings.profile, 3);
    EXPECT_TRUE(next.ConsoleOpenAtShow);
}

TEST_F(Link, CloseWithThePortOpenAsksFirst) {
    auto w = window();
    w.windowShown("/opt/durvik");
    ASSERT_TRUE(port.open(w.portSettings));  // waiting for data
    store.writes.clear();

    // Answering No keeps the window, keeps the port open and writes nothing; the settings are
    // stored only once the close goes ahead.
    ui.answers = {MsgAnswer::No};
    EXPECT_FALSE(w.mayCloseWindow({}));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "Разорвать связь и выйти из программы ?");
    EXPECT_EQ(ui.shown[0].title, "Durvik");
    EXPECT_EQ(ui.shown[0].icon, MsgIcon::Warning);
    EXPECT_EQ(ui.shown[0].buttons, MsgButtons::YesNo);
    EXPECT_TRUE(port.isOpen());
    EXPECT_TRUE(store.writes.empty());

    // Closing during a reception: afterwards no transfer is left marked as
    // running for the next window.
    state.LinkIdle = false;
    state.ReceiveDone = 0;
    ui.answers = {MsgAnswer::Yes};
    // Yes closes the port and writes the settings. It also sets LinkIdle and ReceiveDone, which
    // were set to look mid-reception just above.
    EXPECT_TRUE(w.mayCloseWindow({}));
    EXPECT_FALSE(port.isOpen());
    EXPECT_TRUE(state.LinkIdle);
    EXPECT_EQ(state.ReceiveDone, 1);
    EXPECT_FALSE(store.writes.empty());
}

TEST_F(Link, StoringSokkiaAndReadingItBack) {
    port.addListed("/dev/ttyS1");
    {
        auto w = window();
        w.windowShown("/opt/durvik");
        w.openSettings();
        w.settingsShown();
        w.settingsProfileChosen(2);
        // The dialog holds short device names and index positions; storing turns "ttyS1" into
        // "/dev/ttyS1", and data index 2 shows as 7 bits, parity 2 as E and stop 2 as 2 stop bits.
        w.settings.port = "ttyS1";
        w.settings.baud = baudIndex("4800");
        w.settings.dataBits = 2;  // 7
        w.settings.parity = 2;    // even
        w.settings.stopBits = 2;  // 2
        w.settings.flow = 0;      // none
        ASSERT_TRUE(w.acceptSettings());
        // acceptSettings by itself is not checked for updating the summary line, so the test asks
        // for the summary again before comparing it.
        w.ShowPortSummary();

        EXPECT_EQ(store.values["Sokkia SDR33/31/Port"], "/dev/ttyS1");
        EXPECT_EQ(store.values["Sokkia SDR33/31/Baud"], "4800");
        EXPECT_EQ(store.values["Sokkia SDR33/31/Data"], "2");
        EXPECT_EQ(store.values["Sokkia SDR33/31/Parity"], "2");
        EXPECT_EQ(store.values["Sokkia SDR33/31/Stop"], "2");
        EXPECT_EQ(store.values["Sokkia SDR33/31/Flow"], "0");
        EXPECT_EQ(w.PortSummary, "ttyS1, 4800, E, 7, 2, None");
        EXPECT_EQ(w.ProfComboIndex, 2);
        EXPECT_TRUE(w.ButtonsEnabled);
        ASSERT_TRUE(w.mayCloseWindow({}));
    }
    // Read back by the next window, into the port and into the settings lists.
    auto w = window();
    w.windowShown("/opt/durvik");
    EXPECT_EQ(w.settings.profile, 2);
    EXPECT_EQ(w.portSettings, (PortSettings{"/dev/ttyS1", 4800, 2, 2, 2, 0}));
    EXPECT_EQ(w.PortSummary, "ttyS1, 4800, E, 7, 2, None");
    // The next window tries the port with the settings read back, full path and rate included.
    EXPECT_EQ(port.opens.back(), w.portSettings) << "the port was tried with the stored settings";
    w.settingsShown();
    EXPECT_EQ(w.settings.port, "ttyS1");
    EXPECT_EQ(w.settings.baud, baudIndex("4800"));
    EXPECT_EQ(w.settings.dataBits, 2);
    EXPECT_EQ(w.settings.parity, 2);
    EXPECT_EQ(w.settings.stopBits, 2);
    EXPECT_EQ(w.settings.flow, 0);
    // Switching to another profile and back reloads the dialog from the store, so the values shown
    // come from the file and not from leftovers in the dialog.
    w.settingsProfileChosen(0);
    w.settingsProfileChosen(2);
    EXPECT_EQ(w.settings.port, "ttyS1");
    EXPECT_EQ(w.settings.baud, baudIndex("4800"));
    EXPECT_EQ(w.settings.dataBits, 2);
    // Other profiles keep their own values.
    EXPECT_EQ(store.values.count("Leica TC600/800/Port"), 0u);
}

// In the settings window one missing value, Parity here, gives every field its default, even the
// port and rate that were stored; the port falls back to the first one in the list.
TEST_F(Link, AProfileWithoutValuesInTheSettingsWindowShowsDefaults) {
    storeAll({{"Nikon RAW/Port", "/dev/ttyUSB0"}, {"Nikon RAW/Baud", "19200"},
              {"Nikon RAW/Data", "2"}});  // "Parity" missing
    auto w = window();
    w.windowShown("/opt/durvik");
    w.settingsShown();
    w.settingsProfileChosen(1);
    EXPECT_EQ(w.settings.port, "ttyS0") << "the first port of the list";
    EXPECT_EQ(kBaudRates[w.settings.baud], "9600");
    EXPECT_EQ(kDataBitsNames[w.settings.dataBits], "8");
    EXPECT_EQ(kParityNames[w.settings.parity], "None");
    EXPECT_EQ(kStopBitsNames[w.settings.stopBits], "1");
    EXPECT_EQ(kFlowNames[w.settings.flow], "None");
    EXPECT_TRUE(store.writes.empty()) << "choosing a profile stores nothing";
}

TEST_F(Link, ApplyProfileWithMissingValuesTakesDefaultPortAnd9600) {
    storeAll({{"Checked", "0"}, {"Flat", "0"}, {"Profile", "3"}, {"Top", "0"}, {"Left", "0"},
              {"Width", "592"}, {"Height", "254"}, {"Console", "0"},
              {"Trimble M3/Port", "/dev/ttyUSB0"}, {"Trimble M3/Baud", "4800"},
              {"Trimble M3/Data", "1"}, {"Trimble M3/Parity", "9"}});  // parity unreadable
    auto w = window();
    // Values set before the window is shown show what the reading leaves alone. Data (1) was read
    // before the unreadable Parity and is kept, so it shows as 6; parity 4, stop 2 and flow 0 are
    // kept from before and show as S, 2 and None. Only the port and rate fall back, to ttyS0 and
    // 9600.
    w.portSettings.parity = 4;
    w.portSettings.stopBits = 2;
    w.portSettings.flow = 0;
    w.ButtonsEnabled = false;
    w.windowShown("/opt/durvik");
    // Port and rate fall back; the values read before the gap stay; the rest
    // keep what the port had.
    EXPECT_EQ(w.portSettings, (PortSettings{"/dev/ttyS0", 9600, 1, 4, 2, 0}));
    // The fallback port opens, yet buttons that were disabled stay disabled; applying a profile
    // here changes only the port settings.
    EXPECT_FALSE(w.ButtonsEnabled) << "the buttons keep their state";
    EXPECT_EQ(w.PortSummary, "ttyS0, 9600, S, 6, 2, None");
}

TEST_F(Link, APortThatDoesNotOpenIsReportedAndDisablesTheButtons) {
    storeAll({{"Leica TC600/800/Port", "/dev/ttyUSB7"}, {"Leica TC600/800/Baud", "9600"},
              {"Leica TC600/800/Data", "3"}, {"Leica TC600/800/Parity", "0"},
              {"Leica TC600/800/Stop", "0"}, {"Leica TC600/800/Flow", "1"}});
    auto w = window();
    w.windowShown("/opt/durvik");
    ASSERT_EQ(ui.shown.size(), 1u);
    // A missing device is named by its short name ("ttyUSB7"), while the busy message below keeps
    // the full path.
    EXPECT_EQ(ui.shown[0].text,
              "В настройках профиля выбран не существующий порт ttyUSB7,\r\nвыберите другой порт !");
    EXPECT_EQ(ui.shown[0].title, "Durvik");
    EXPECT_EQ(ui.shown[0].icon, MsgIcon::Error);
    EXPECT_FALSE(w.ButtonsEnabled);

    // A port held by another program is refused as busy, not as missing.
    ui.shown.clear();
    port.busy.insert("/dev/ttyUSB0");
    // A value changed in the store takes effect at the next ApplyProfile, which reads the profile
    // again and tries the port again.
    store.values["Leica TC600/800/Port"] = "/dev/ttyUSB0";
    w.ApplyProfile();
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "Порт /dev/ttyUSB0 занят, проверьте настройки !");
    EXPECT_FALSE(w.ButtonsEnabled);

    // The settings window's OK enables them again without a test.
    w.settingsShown();
    w.settings.port = "ttyS0";
    ASSERT_TRUE(w.acceptSettings());
    EXPECT_TRUE(w.ButtonsEnabled);
    EXPECT_FALSE(port.isOpen());
}

// Each cause of a refused open has its own words, naming the device.
TEST(OpenFailureText, NamesTheCause) {
    const std::string device = "/dev/ttyS0";
    struct Case {
        OpenFailure failure;
        const char* text;
    } cases[] = {
        {{OpenFailure::NoDevice, {}},
         "В настройках профиля выбран не существующий порт ttyS0,\r\nвыберите другой порт !"},
        {{OpenFailure::Busy, {}}, "Порт /dev/ttyS0 занят, проверьте настройки !"},
        {{OpenFailure::NoPermission, {}},
         "Нет доступа к порту /dev/ttyS0.\r\nДобавьте пользователя в группу dialout командой\r\n"
         "sudo usermod -a -G dialout $USER\r\nи войдите в систему заново !"},
        {{OpenFailure::Other, "Input/output error"},
         "Не удалось открыть порт /dev/ttyS0:\r\nInput/output error"},
        {{OpenFailure::Other, ""}, "Порт /dev/ttyS0 занят, проверьте настройки !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(openFailureText(device, c.failure), c.text);
    }
}

TEST_F(Link, ListFreePortsLeavesOutBusyPortsInTextOrder) {
    port.listed.clear();
    port.present.clear();
    // The system list holds a lower-case name and numbered names, so the order can be checked:
    // case is ignored, and "ttyS10" sorts before "ttyS2" because the digits are compared as text,
    // not as numbers.
    for (const char* d : {"/dev/ttyS2", "/dev/ttyS10", "/dev/ttyS0", "/dev/ttyUSB0", "/dev/ttyacm0"})
        port.addListed(d);
    port.busy.insert("/dev/ttyS0");
    // The current profile's port is a virtual one the system does not list.
    port.present.insert("/tmp/link/ttyV0");
    // The current profile's unlisted virtual port heads the list under its full path because it
    // opens; busy ttyS0 is left out.
    storeAll({{"Profile", "1"}, {"Nikon RAW/Port", "/tmp/link/ttyV0"}});
    auto w = window();
    w.ListFreePorts();
    EXPECT_EQ(w.settings.ports, (std::vector<std::string>{"/tmp/link/ttyV0", "ttyacm0", "ttyS10",
                                                          "ttyS2", "ttyUSB0"}));
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_FALSE(port.isOpen());
}

// With nothing listed or present the list is empty and the person is told to connect an adapter.
TEST_F(Link, NoSerialPortAtAll) {
    port.listed.clear();
    port.present.clear();
    auto w = window();
    w.ListFreePorts();
    EXPECT_TRUE(w.settings.ports.empty());
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text,
              "В системе не найдено ни одного последовательного порта,\r\n"
              "подключите адаптер USB->COM !");
    EXPECT_EQ(ui.shown[0].icon, MsgIcon::Error);

    // OK with no port shown stores nothing.
    w.settingsShown();
    // With no port chosen, OK still closes the dialog but stores nothing, so an empty port never
    // replaces a stored one.
    w.settings.port.clear();
    EXPECT_TRUE(w.acceptSettings());
    EXPECT_TRUE(store.writes.empty());
}

TEST_F(Link, SettingsWindowCancelRestoresTheProfile) {
    auto w = window();
    w.windowShown("/opt/durvik");
    w.profileChosen(1);
    const PortSettings before = w.portSettings;
    w.settingsShown();
    w.settingsProfileChosen(4);
    w.settings.baud = baudIndex("115200");
    // Cancel brings back the profile from before the dialog, both in the profile list and in the
    // port settings, and writes nothing. The profile chosen and the rate changed inside the dialog
    // are dropped.
    w.cancelSettings();
    w.ShowPortSummary();
    EXPECT_EQ(w.settings.profile, 1);
    EXPECT_EQ(w.ProfComboIndex, 1);
    EXPECT_EQ(w.portSettings, before);
    EXPECT_TRUE(store.writes.empty());
}

TEST_F(Link, SettingsWindowTakesTypedDevicePathsAndRefusesAnEmptyRate) {
    port.present.insert("/tmp/link/ttyV0");
    auto w = window();
    w.windowShown("/opt/durvik");
    w.settingsShown();
    w.settingsProfileChosen(5);

    w.settings.port = "/tmp/link/ttyV0";
    // A rate index of -1 stands for a stored rate the list does not hold; OK refuses it with an
    // error and the dialog stays open.
    w.settings.baud = -1;  // a stored rate that is not in the list
    EXPECT_FALSE(w.acceptSettings()) << "the window stays open";
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].icon, MsgIcon::Error);
    EXPECT_TRUE(store.writes.empty());

    w.settings.baud = baudIndex("9600");
    EXPECT_TRUE(w.acceptSettings());
    EXPECT_EQ(store.values["Терминал/Port"], "/tmp/link/ttyV0");
    // A typed name without a folder is taken as a device under /dev; a full path is stored as
    // typed.
    w.settings.port = "rfcomm0";
    EXPECT_TRUE(w.acceptSettings());
    EXPECT_EQ(store.values["Терминал/Port"], "/dev/rfcomm0");

    // Back in the list: a stored virtual port that opens is offered.
    w.settings.port = "/tmp/link/ttyV0";
    ASSERT_TRUE(w.acceptSettings());
    w.settingsProfileChosen(0);
    w.settingsProfileChosen(5);
    EXPECT_EQ(w.settings.port, "/tmp/link/ttyV0");
}

TEST_F(Link, ProfileChangeIsIgnoredWhileThePortWaits) {
    auto w = window();
    w.windowShown("/opt/durvik");
    // Opening the port stands for waiting for data; while it is open, changing the profile neither
    // takes effect nor tries the port again.
    ASSERT_TRUE(port.open(w.portSettings));
    const std::size_t opens = port.opens.size();
    w.profileChosen(4);
    EXPECT_EQ(w.settings.profile, 0);
    EXPECT_EQ(w.ProfComboIndex, 0) << "the list shows the profile in use";
    EXPECT_EQ(port.opens.size(), opens);

    // "Настройки" closes the waiting port and empties the status line.
    w.openSettings();
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(w.Status, "");
    w.profileChosen(4);
    EXPECT_EQ(w.settings.profile, 4);
    EXPECT_EQ(w.ProfComboIndex, 4);
}

TEST_F(Link, ExitLinkStopsATransferFirst) {
    auto w = window();
    w.windowShown("/opt/durvik");
    // When idle the window may close at once, with no question asked.
    EXPECT_TRUE(w.exitRequested()) << "idle: the window closes";
    EXPECT_TRUE(ui.shown.empty());

    // A reception under way.
    ASSERT_TRUE(port.open(w.portSettings));
    state.LinkIdle = false;
    state.ReceiveDone = 0;
    w.SetControlsEnabled(false);
    // The exit button's label set to kStopLink is what makes the request stop a transfer instead
    // of closing the window.
    w.ExitLink = std::string(kStopLink);

    ui.answers = {MsgAnswer::No};
    EXPECT_FALSE(w.exitRequested());
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "Прервать передачу данных и разорвать связь ?");
    EXPECT_EQ(ui.shown[0].icon, MsgIcon::Question);
    EXPECT_FALSE(state.LinkIdle);
    EXPECT_TRUE(port.isOpen());

    ui.answers = {MsgAnswer::Yes};
    // Even after Yes the window stays open (false); the transfer ends, the port closes, the labels
    // return to "Выход", and controls and buttons are enabled again.
    EXPECT_FALSE(w.exitRequested());
    EXPECT_TRUE(state.LinkIdle);
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(state.ReceiveDone, 1);
    EXPECT_EQ(w.Status, "Приём данных закончен.");
    EXPECT_EQ(w.ExitLink, "Выход");
    EXPECT_TRUE(w.ControlsEnabled);
    EXPECT_TRUE(w.ButtonsEnabled);
}

TEST_F(Link, MenuCommands) {
    auto w = window();
    w.windowShown("/opt/durvik");

    // The answers are replayed in order: nullopt is a cancelled dialog, so the first command
    // stores nothing.
    ui.folders = {std::nullopt, std::string("/srv/jobs")};
    w.LinkMenuCommand(CmdWorkFolder);  // cancelled
    EXPECT_TRUE(store.writes.empty());
    w.LinkMenuCommand(CmdWorkFolder);
    EXPECT_EQ(store.values["WorkDir"], "/srv/jobs");
    EXPECT_EQ(state.WorkFolder, "/srv/jobs");
    // Both starts are empty: the work folder was empty, and it is set only after the second dialog
    // returns. The third dialog then starts at the chosen folder.
    EXPECT_EQ(ui.folderStarts, (std::vector<std::string>{"", ""}));
    w.LinkMenuCommand(CmdWorkFolder);
    EXPECT_EQ(ui.folderStarts.back(), "/srv/jobs");

    store.writes.clear();
    // The two toggles change only the state and the menu checks, and nothing is written until the
    // close; choosing a work folder, by contrast, writes WorkDir at once.
    w.LinkMenuCommand(CmdRememberFolder);
    w.LinkMenuCommand(CmdFlatButtons);
    EXPECT_TRUE(w.isChecked(CmdRememberFolder));
    EXPECT_TRUE(w.isChecked(CmdFlatButtons));
    EXPECT_TRUE(store.writes.empty()) << "stored at close";
    w.LinkMenuCommand(CmdFlatButtons);
    EXPECT_FALSE(state.FlatButtons);
}

TEST_F(Link, StateSurvivesFromOneWindowToTheNext) {
    {
        auto w = window();
        w.windowShown("/opt/durvik");
        w.LinkMenuCommand(CmdRememberFolder);
        state.WorkFolder = "/srv/field";
        state.ReceivedFileName = "/srv/field/240517.gsi";
    }
    // Nothing stored in between (the first window was never closed): the
    // next window reads nothing and keeps what the library remembers.
    store.values.clear();
    auto w = window();
    w.windowShown("/opt/durvik");
    EXPECT_TRUE(state.RememberLastFolder);
    EXPECT_TRUE(w.isChecked(CmdRememberFolder));
    EXPECT_EQ(state.WorkFolder, "/srv/field");
}
