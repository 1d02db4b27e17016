// Receiving and sending on the core, over a scripted port whose instrument
// can pause the line (XOFF), hang up, or keep bytes in its driver.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/download.h"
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

// Profile numbers as the tests put them in settings.profile and read them back from
// state.ProfileIndex; they count from zero in this order.
enum { Leica, Nikon, Sokkia, TrimbleM3, Trimble3600, Terminal };

// Records what the core shows during a transfer. clear empties the lines and counts its calls, so
// clears tells how many transfers started. addLine and addText both append, so the lines do not
// show which one was used.
struct RecordingConsole : TransferConsole {
    int clears = 0;
    std::vector<std::string> lines;
    void clear() override {
        ++clears;
        lines.clear();
    }
    void addLine(std::string_view bytes) override { lines.emplace_back(bytes); }
    void addText(std::string_view bytes) override { lines.emplace_back(bytes); }
};

// One free listed port, /dev/ttyUSB0, chosen in the core's settings, a fixed day, and a clock that
// moves only when a test adds to clockNow.
struct Transfer : ::testing::Test {
    LinkState state;
    MemoryStore store;
    FakePort port;
    ScriptedUi ui;
    RecordingConsole console;
    TempFolder folder;
    DownloadCore core{state, store, port, ui};
    std::chrono::steady_clock::time_point clockNow{};

    void SetUp() override {
        port.addListed("/dev/ttyUSB0");
        core.portSettings.portName = "/dev/ttyUSB0";
        core.setConsole(&console);
        // tm_year counts from 1900 and tm_mon from zero; the fixed day gives the yymmdd default
        // name the first receive test expects.
        core.today = [] {
            std::tm t{};
            t.tm_year = 124;  // 2024
            t.tm_mon = 4;     // May
            t.tm_mday = 7;
            return t;
        };
        // The core's time stands still between polls unless a test adds to clockNow, so the
        // 65-second line wait is reached exactly.
        core.now = [this] { return clockNow; };
    }

    // A reception of `profile` waiting for data, into `name` in the folder.
    std::string receive(int profile, const std::string& name) {
        // The path is queued as the save dialog's answer. The core is then expected to open the
        // port and wait, and no file exists until data comes.
        core.settings.profile = profile;
        const std::string path = folder.file(name);
        ui.files = {path};
        core.startReceive();
        EXPECT_TRUE(core.waiting());
        return path;
    }
    // The bytes become the next readAvailable result; each poll made through this helper is
    // expected to answer true.
    void chunk(std::string_view bytes) {
        port.incoming = std::string(bytes);
        EXPECT_TRUE(core.poll());
    }
    // A send of `profile` started on a file holding `text`.
    std::string send(int profile, std::string_view text) {
        // send.txt is written anew on each call, so a loop of sends reuses one file. The Yes
        // answers the question asking to switch the instrument to reception.
        core.settings.profile = profile;
        const std::string path = folder.write("send.txt", text);
        ui.files = {path};
        ui.answers = {MsgAnswer::Yes};
        core.startSend();
        return path;
    }
    // The state every ended transfer must leave, whatever ended it: port closed, link idle,
    // controls and buttons usable, gauge hidden at zero and the exit button labelled Выход again.
    void expectIdleWith(std::string_view status) {
        EXPECT_FALSE(core.sending());
        EXPECT_FALSE(port.isOpen());
        EXPECT_TRUE(state.LinkIdle);
        EXPECT_EQ(core.Status, status);
        EXPECT_EQ(core.ExitLink, "Выход");
        EXPECT_TRUE(core.ControlsEnabled);
        EXPECT_TRUE(core.ButtonsEnabled);
        EXPECT_FALSE(core.GaugeVisible);
        EXPECT_EQ(core.GaugePosition, 0);
    }
};

}  // namespace

// --- receiving

TEST_F(Transfer, ReceiveAsksForAFileAndWaitsOnThePort) {
    state.WorkFolder = "/srv/field";
    receive(Nikon, "240507");
    ASSERT_EQ(ui.saveRequests.size(), 1u);
    EXPECT_EQ(ui.saveRequests[0].filter, "Nikon RAW v2.0 (*.raw;*.txt)|*.raw;*.txt");
    EXPECT_EQ(ui.saveRequests[0].initialDir, "/srv/field");
    // The default name is the fixed day as yymmdd.
    EXPECT_EQ(ui.saveRequests[0].fileName, "240507") << "today as yymmdd";
    EXPECT_EQ(ui.saveRequests[0].defaultExt, ".raw");
    // The chosen name had no extension, so the profile's .raw was added.
    EXPECT_EQ(state.TransferFileName, folder.file("240507.raw")) << "a name without extension";
    EXPECT_EQ(state.ProfileIndex, Nikon);
    EXPECT_EQ(port.opens.back(), core.portSettings);
    EXPECT_EQ(core.Status, "Ожидание приёма данных...");
    // RememberLastFolder is off, so WorkFolder keeps its value.
    EXPECT_EQ(state.WorkFolder, "/srv/field") << "not remembering the folder";
    EXPECT_TRUE(state.LinkIdle);
    EXPECT_TRUE(core.ControlsEnabled) << "waiting leaves the controls usable";
    EXPECT_FALSE(std::filesystem::exists(state.TransferFileName)) << "no file before data";

    // A second choice while waiting, remembering the folder; a typed
    // extension stays.
    state.RememberLastFolder = true;
    // A second startReceive while waiting replaces the target. With RememberLastFolder on, the
    // chosen file's folder becomes WorkFolder, and the typed .TXT is kept as typed.
    ui.files = {folder.file("Job.TXT")};
    core.startReceive();
    EXPECT_EQ(state.TransferFileName, folder.file("Job.TXT"));
    EXPECT_EQ(state.WorkFolder, folder.path());
    EXPECT_TRUE(core.waiting());

    // Cancelling a third keeps waiting for the second.
    core.startReceive();
    // ui.files was empty for the third call, so the dialog counted as cancelled and the earlier
    // target stays.
    EXPECT_TRUE(core.waiting());
    EXPECT_EQ(state.TransferFileName, folder.file("Job.TXT"));
    chunk("x\r\n");
    EXPECT_EQ(TempFolder::read(folder.file("Job.TXT")), "x\r\n");
}

TEST_F(Transfer, ABusyPortIsReportedAndCancelDoesNothing) {
    core.settings.profile = Leica;
    port.busy.insert("/dev/ttyUSB0");
    // The first answer cancels before any port is tried; the second meets the busy port.
    ui.files = {std::nullopt, folder.file("a.gsi")};
    core.startReceive();
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_EQ(state.TransferFileName, "");
    EXPECT_TRUE(port.opens.empty());

    core.startReceive();
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "Порт /dev/ttyUSB0 занят, проверьте настройки !");
    EXPECT_EQ(ui.shown[0].title, "Durvik");
    EXPECT_EQ(ui.shown[0].icon, MsgIcon::Error);
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(core.Status, "Проверьте настройки связи...");
}

TEST_F(Transfer, NikonReceptionInTwoChunks) {
    const std::string path = receive(Nikon, "job.raw");
    // Older content is put at the target after it was chosen. The first chunk replaces it, so the
    // file holds only the new bytes.
    folder.write("job.raw", "older content that must go");
    chunk("A,1,2\r\n");
    // The first chunk opens the reception.
    EXPECT_EQ(console.clears, 1);
    EXPECT_FALSE(core.ControlsEnabled);
    EXPECT_FALSE(core.ButtonsEnabled);
    EXPECT_EQ(state.ReceivedFileName, path);
    EXPECT_EQ(state.ReceiveDone, 0);
    EXPECT_FALSE(state.LinkIdle);
    EXPECT_EQ(core.ExitLink, "Остановить");
    // The number shown counts the chunks with a carriage return as counted before this poll, so
    // the first chunk still shows 0; the next test traces it.
    EXPECT_EQ(core.Status, "Выполняется приём данных: 0");
    EXPECT_EQ(TempFolder::read(path), "A,1,2\r\n") << "written as it comes";

    // \x1a ends a Nikon reception. It reaches neither the file nor the console, and the link goes
    // idle in the same poll.
    chunk("B,3,4\r\n\x1a");
    EXPECT_EQ(TempFolder::read(path), "A,1,2\r\nB,3,4\r\n");
    expectIdleWith("Приём данных закончен.");
    EXPECT_EQ(state.ReceiveDone, 1);
    EXPECT_EQ(state.ReceivedFileName, path);
    // Both chunks held a carriage return.
    EXPECT_EQ(core.ReceivedChunkCount, 2);
    EXPECT_EQ(console.lines, (std::vector<std::string>{"A,1,2\r\n", "B,3,4\r\n"}));
}

TEST_F(Transfer, TheStatusCountsChunksThatHeldACarriageReturn) {
    receive(Terminal, "t.txt");
    const char* statuses[] = {"Выполняется приём данных: 0", "Выполняется приём данных: 0",
                              "Выполняется приём данных: 1", "Выполняется приём данных: 2"};
    // Trace: after ab nothing is counted, so 0. c with CR LF still shows 0 and is then counted as
    // 1. d CR e shows 1 and makes 2. f has no carriage return and shows 2.
    const char* chunks[] = {"ab", "c\r\n", "d\re", "f"};
    for (int i = 0; i < 4; ++i) {
        chunk(chunks[i]);
        EXPECT_EQ(core.Status, statuses[i]);
    }
    EXPECT_EQ(core.ReceivedChunkCount, 2);
    EXPECT_TRUE(port.isOpen()) << "a terminal reception never ends by itself";
}

TEST_F(Transfer, LeicaIsAcknowledgedAndStopsAtItsMarker) {
    const std::string path = receive(Leica, "l.gsi");
    // A Leica request line is answered with ?\r\n by a blocking write; judging by the file after
    // the next chunk, the request itself is not stored.
    chunk("w\r\n");
    EXPECT_EQ(port.acknowledgements, (std::vector<std::string>{"?\r\n"}));
    // "! --" may begin the end marker, so it is held back instead of written. Once the rest
    // arrives, none of it reaches the file.
    chunk("P1\r\n! --");
    EXPECT_EQ(TempFolder::read(path), "P1\r\n");
    chunk("--+----\r\n");
    EXPECT_EQ(TempFolder::read(path), "P1\r\n");
    expectIdleWith("Приём данных закончен.");
}

TEST_F(Transfer, StoppingOrClosingKeepsEverythingReceived) {
    // Stopped with the link while the last bytes might still have begun a
    // marker.
    // marker: the reception is incomplete, and the held bytes count.
    std::string path = receive(Leica, "l.gsi");
    // Stopped while "! -" is held. The held bytes are written on the stop, and the count is 7:
    // four for P1 CR LF and three held.
    chunk("P1\r\n! -");
    ui.answers = {MsgAnswer::Yes};
    // Yes confirms the stop; exitRequested answers false, so the window stays open after a stopped
    // transfer.
    EXPECT_FALSE(core.exitRequested());
    EXPECT_EQ(TempFolder::read(path), "P1\r\n! -");
    expectIdleWith("Приём прерван, получено байт: 7");
    EXPECT_TRUE(state.ReceiveInterrupted);

    // A terminal has no end marker: the stop is its normal end.
    path = receive(Terminal, "s.txt");
    chunk("abc\r\n");
    ui.answers = {MsgAnswer::Yes};
    EXPECT_FALSE(core.exitRequested());
    expectIdleWith("Приём данных закончен.");
    EXPECT_FALSE(state.ReceiveInterrupted);

    // The window closed during a reception: cut short, except a terminal's.
    for (int profile : {Nikon, Terminal}) {
        path = receive(profile, "closed.txt");
        chunk("abc");
        ui.answers = {MsgAnswer::Yes};
        EXPECT_TRUE(core.mayCloseWindow({}));
        EXPECT_EQ(TempFolder::read(path), "abc");
        EXPECT_FALSE(port.isOpen());
        EXPECT_EQ(state.ReceiveDone, 1);
        EXPECT_EQ(state.ReceiveInterrupted, profile != Terminal);
    }

    // A complete one after them.
    path = receive(Nikon, "u.raw");
    chunk("abc\x1a");
    expectIdleWith("Приём данных закончен.");
    EXPECT_FALSE(state.ReceiveInterrupted);
}

TEST_F(Transfer, AVanishedPortEndsTheReceptionKeepingItsData) {
    const std::string path = receive(Terminal, "t.txt");
    chunk("P1\r\n");
    // The last bytes and the hang-up in one poll: the bytes go first.
    port.incoming = "P2\r\n";
    // Bytes and hang-up arrive in one poll. The bytes are stored first, so the count is 8: both
    // lines with their CR LF.
    port.vanished = true;
    EXPECT_TRUE(core.poll());
    EXPECT_EQ(TempFolder::read(path), "P1\r\nP2\r\n");
    expectIdleWith("Связь прервана, получено байт: 8");
    EXPECT_EQ(state.ReceivedFileName, path);
    EXPECT_EQ(state.ReceiveDone, 1);
    EXPECT_TRUE(state.ReceiveInterrupted);

    // Vanishing while waiting ends the wait; no file appears.
    port.vanished = false;
    const std::string next = receive(Terminal, "u.txt");
    // A hang-up before any data ends the wait with its own status and leaves ReceivedFileName at
    // the earlier reception's file.
    port.vanished = true;
    EXPECT_TRUE(core.poll());
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(core.Status, "Связь с портом прервана, приём данных не начат.");
    EXPECT_FALSE(std::filesystem::exists(next));
    EXPECT_EQ(state.ReceivedFileName, path);
}

// A target that cannot be written is refused when it is chosen, before the
// port opens; no file is left behind by the test of a writable one.
TEST_F(Transfer, AnUnwritableTargetIsRefusedBeforeThePortOpens) {
    // A file named plain stands where the second case expects a folder, which gives Not a
    // directory.
    folder.write("plain", "a file where a folder should be");
    struct Case {
        const char* name;
        const char* reason;
    } cases[] = {
        {"no/such/folder.sdr", "No such file or directory"},
        {"plain/job.sdr", "Not a directory"},
        {"", "Is a directory"},  // the folder itself chosen as the file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.shown.clear();
        port.opens.clear();
        core.settings.profile = Sokkia;
        // The empty case makes x.sdr a directory and chooses it, so creating the file fails with
        // Is a directory. Each reason follows the path after CR LF.
        const std::string path = std::string(c.name).empty() ? folder.path() + "/x.sdr" : folder.file(c.name);
        if (std::string(c.name).empty()) std::filesystem::create_directory(path);
        ui.files = {path};
        core.startReceive();
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_EQ(ui.shown[0].text, "Не удалось создать файл " + path + ":\r\n" + c.reason);
        EXPECT_EQ(ui.shown[0].icon, MsgIcon::Error);
        EXPECT_TRUE(port.opens.empty()) << "the port stays closed";
        EXPECT_EQ(state.TransferFileName, "");
    }
    // A writable target: checked, then gone again until data comes.
    const std::string good = receive(Sokkia, "good.sdr");
    // The check creates the file and removes it again, so it is absent while waiting.
    EXPECT_FALSE(std::filesystem::exists(good));
    // The folder vanishing while the port waits still ends in a message.
    const std::string gone = folder.file("sub/late.sdr");
    std::filesystem::create_directory(folder.file("sub"));
    ui.files = {gone};
    core.startReceive();
    // The folder disappears after the check passed. The first chunk's file cannot be made and a
    // message is shown, yet the reception ends with the normal finished status and no
    // ReceivedFileName.
    std::filesystem::remove_all(folder.file("sub"));
    ui.shown.clear();
    chunk("\x02\r\n00NM\r\n");
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "Не удалось создать файл " + gone + ":\r\nNo such file or directory");
    expectIdleWith("Приём данных закончен.");
    EXPECT_EQ(state.ReceivedFileName, "");
}

TEST_F(Transfer, AFullDiskEndsTheReceptionAsIncomplete) {
    // The device that takes nothing, as the data's target.
    std::filesystem::create_symlink("/dev/full", folder.file("full.sdr"));
    // Writes to /dev/full fail with No space left on device, so none of the chunk is counted.
    const std::string full = receive(Sokkia, "full.sdr");
    chunk("00NM\r\n");
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text,
              "Не удалось записать в файл " + full + ":\r\nNo space left on device");
    expectIdleWith("Приём прерван, получено байт: 0");
    EXPECT_EQ(state.ReceivedFileName, full);
    EXPECT_TRUE(state.ReceiveInterrupted);

    // Only the held-back bytes of a possible end marker are left to write
    // when the reception ends: their failure is reported too.
    ui.shown.clear();
    std::filesystem::create_symlink("/dev/full", folder.file("full.gsi"));
    const std::string gsi = receive(Leica, "full.gsi");
    // The whole chunk may begin the Leica marker, so nothing is written until the stop. The stop's
    // question is shown first, and the failed write of the held bytes second.
    chunk("! --");
    EXPECT_TRUE(ui.shown.empty()) << "nothing written yet";
    ui.answers = {MsgAnswer::Yes};
    core.exitRequested();
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_EQ(ui.shown[1].text,
              "Не удалось записать в файл " + gsi + ":\r\nNo space left on device");
    expectIdleWith("Приём прерван, получено байт: 0");
    EXPECT_TRUE(state.ReceiveInterrupted);
}

// --- sending

TEST_F(Transfer, SokkiaSendFramesTheFile) {
    state.WorkFolder = folder.path();
    const std::string path = send(Sokkia, "L1\r\nL2\r\n");
    ASSERT_EQ(ui.openRequests.size(), 1u);
    EXPECT_EQ(ui.openRequests[0].filter, "Sokkia SDR33/31 (*.sdr)|*.sdr|Все файлы (*.*)|*.*");
    EXPECT_EQ(ui.openRequests[0].initialDir, folder.path());
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "Включите прибор на приём данных и нажмите \"Да\", отмена \"Нет\".");
    EXPECT_EQ(ui.shown[0].icon, MsgIcon::Warning);
    EXPECT_EQ(ui.shown[0].buttons, MsgButtons::YesNo);
    // Started: the lines go out with the polls.
    EXPECT_TRUE(core.sending());
    EXPECT_TRUE(port.isOpen());
    EXPECT_TRUE(core.GaugeVisible);
    // GaugeMax is the file's line count. One poll sends everything, since the port is neither held
    // nor undrained.
    EXPECT_EQ(core.GaugeMax, 2);
    EXPECT_FALSE(core.ControlsEnabled);
    EXPECT_EQ(core.ExitLink, "Остановить");
    EXPECT_EQ(console.clears, 1);
    EXPECT_EQ(state.TransferFileName, path);

    EXPECT_TRUE(core.poll());
    // Sokkia frames the lines with an STX line before and an ETX line after, each ending in CR LF.
    EXPECT_EQ(port.written, std::string("\x02\r\nL1\r\nL2\r\n\x03\r\n"));
    expectIdleWith("Отправка данных закончена.");
    EXPECT_EQ(state.TransferFileName, "");
    // The console shows the lines without the framing or line ends.
    EXPECT_EQ(console.lines, (std::vector<std::string>{"L1", "L2"}));
    EXPECT_EQ(TempFolder::read(path), "L1\r\nL2\r\n");
    EXPECT_EQ(state.ReceivedFileName, "");
}

TEST_F(Transfer, EachProfileFramesWhatItSends) {
    // By the cases: Nikon drops spaces, turns ; and tab into commas and ends with \x1a.
    // Trimble3600 takes a lone CR as a line end and ends with END. Sokkia frames even an empty
    // file. Leica keeps empty lines and adds no trailer. TrimbleM3 ends with \x1a. Terminal sends
    // text unchanged. Every line leaves with CR LF.
    struct Case {
        int profile;
        std::string text;
        std::string wire;
        std::vector<std::string> console;
    } cases[] = {
        {Nikon, "12 ;A B;\t3\nP 2", "12,AB,,3\r\nP2\r\n\x1a\r\n", {"12,AB,,3", "P2"}},
        {Trimble3600, "a\rb", "a\r\nb\r\nEND\r\n", {"a", "b"}},
        {Sokkia, "", "\x02\r\n\x03\r\n", {}},
        {Leica, "x\r\n\r\ny", "x\r\n\r\ny\r\n", {"x", "", "y"}},
        {TrimbleM3, "p", "p\r\n\x1a\r\n", {"p"}},
        {Terminal, "1; 2\n", "1; 2\r\n", {"1; 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile);
        port.written.clear();
        send(c.profile, c.text);
        core.poll();
        EXPECT_EQ(port.written, c.wire);
        // The console is cleared as each send starts, so only this case's lines are listed.
        EXPECT_EQ(console.lines, c.console);
        EXPECT_FALSE(core.sending());
    }
}

TEST_F(Transfer, TheStatusShowsThePercentOfEachLineSent) {
    // Each poll lets one handed-over write through and then pauses the port until held is lifted.
    port.holdAfterEach = true;  // one line per poll
    send(Trimble3600, "1\r\n2\r\n3\r\n4\r\n");
    std::vector<std::string> statuses;
    for (int i = 0; i < 4; ++i) {
        port.held = false;
        core.poll();
        statuses.push_back(core.Status);
        EXPECT_TRUE(core.sending());
    }
    // The percent counts the lines before the one now going out, against the file's 4 lines: 0, 1,
    // 2 and 3 of 4 give 0, 25, 50 and 75.
    EXPECT_EQ(statuses, (std::vector<std::string>{
                            "Выполняется отправка данных: 0%", "Выполняется отправка данных: 25%",
                            "Выполняется отправка данных: 50%", "Выполняется отправка данных: 75%"}));
    EXPECT_EQ(core.GaugePosition, 3);
    port.held = false;
    // The fifth poll sends the END trailer and ends the send.
    core.poll();
    expectIdleWith("Отправка данных закончена.");
    EXPECT_EQ(port.written, "1\r\n2\r\n3\r\n4\r\nEND\r\n");
}

TEST_F(Transfer, ALineHeldPastItsTimeoutIsNotSentAndTheSendGoesOn) {
    port.held = true;  // XOFF
    send(Terminal, "a\nb\nc\n");
    core.poll();
    // 64999 ms is still within the wait. One more millisecond reaches 65000, and line a is given
    // up.
    clockNow += std::chrono::milliseconds(64999);
    core.poll();
    EXPECT_TRUE(core.sending()) << "a paused line waits up to 65 seconds";
    EXPECT_EQ(port.written, "");
    clockNow += std::chrono::milliseconds(1);
    core.poll();
    EXPECT_TRUE(core.sending());
    EXPECT_EQ(port.queued, "b\r\n") << "the held line is dropped, the next one waits";
    // discards stays 0: the driver held nothing of line a, so nothing had to be thrown out of it.
    EXPECT_EQ(port.discards, 0) << "what the driver already took stays";
    port.held = false;  // XON
    core.poll();
    EXPECT_EQ(port.written, "b\r\nc\r\n");
    // The console still lists a: a line is shown when it is handed over, whether it is sent or
    // not.
    expectIdleWith("Отправка закончена, не отправлено строк: 1");
    EXPECT_EQ(console.lines, (std::vector<std::string>{"a", "b", "c"}));
}

// Lines go to the driver one at a time, each once the previous one is on the
// wire, so that a line given up after its wait is taken back whole and the
// next one is never glued to a cut one.
TEST_F(Transfer, ALineWaitsForThePreviousOneToLeaveTheDriver) {
    // outputDrained stays false after a goes out, so b is never handed over while the driver
    // reports data.
    port.drained = false;  // the instrument pauses after the first line
    send(Terminal, "a\nb\nc\n");
    core.poll();
    EXPECT_EQ(port.written, "a\r\n");
    EXPECT_EQ(port.queued, "") << "b waits outside the driver";
    clockNow += std::chrono::milliseconds(65000);
    core.poll();
    EXPECT_EQ(port.written, "a\r\n") << "b, given up, never reaches the driver";
    EXPECT_TRUE(core.sending());
    port.drained = true;
    core.poll();
    EXPECT_EQ(port.written, "a\r\nc\r\n");
    expectIdleWith("Отправка закончена, не отправлено строк: 1");
}

TEST_F(Transfer, ALinePausedInTheMiddleIsFinishedNotCut) {
    port.held = true;
    send(Terminal, "abc\nd\n");
    core.poll();
    // The driver took "ab" before the XOFF: the instrument has the start.
    port.written = "ab";
    port.queued = "c\r\n";
    clockNow += std::chrono::milliseconds(65000);
    // With part of the line already out, the end of the wait keeps the line whole instead of
    // dropping it.
    core.poll();
    EXPECT_TRUE(core.sending());
    EXPECT_EQ(port.queued, "c\r\n") << "the rest of the line stays queued";
    port.held = false;  // XON
    core.poll();
    EXPECT_EQ(port.written, "abc\r\nd\r\n");
    expectIdleWith("Отправка данных закончена.");

    // Taken back whole when none of it had gone out, also from the driver.
    port.written.clear();
    port.held = true;
    send(Terminal, "xy\n");
    core.poll();
    // The driver holds "xy" behind the XOFF, "\r\n" is still queued.
    port.inDriver = 2;
    // Nothing is written, but two bytes sit in the driver and the rest is queued. The whole line
    // is taken back and discardOutput runs once; with its only line lost, the send ends.
    port.drained = false;
    port.queued = "\r\n";
    clockNow += std::chrono::milliseconds(65000);
    port.discards = 0;
    core.poll();
    expectIdleWith("Отправка закончена, не отправлено строк: 1");
    EXPECT_EQ(port.discards, 1) << "the driver's part is thrown away too";
    EXPECT_EQ(port.written, "");
}

TEST_F(Transfer, StoppingASendSaysHowManyLinesWent) {
    port.holdAfterEach = true;  // one line per poll
    send(Terminal, "a\nb\nc\n");
    core.poll();
    port.held = false;
    core.poll();
    EXPECT_EQ(port.written, "a\r\nb\r\n");
    EXPECT_EQ(port.queued, "c\r\n") << "c waits behind the XOFF";
    ui.answers = {MsgAnswer::Yes};
    EXPECT_FALSE(core.exitRequested());
    // Two lines reached the wire; c, queued behind the pause, is thrown away.
    expectIdleWith("Отправка прервана, отправлено строк: 2");
    EXPECT_EQ(port.written, "a\r\nb\r\n") << "the held line is thrown away";
    EXPECT_GE(port.discards, 1);
}

TEST_F(Transfer, StoppingASendWhileTheInstrumentPausesIt) {
    port.held = true;
    send(Sokkia, "L1\nL2\n");
    core.poll();
    // Only the STX header line is queued.
    EXPECT_EQ(port.queued, std::string("\x02\r\n"));
    ui.answers = {MsgAnswer::Yes};
    EXPECT_FALSE(core.exitRequested());
    // The header does not count as a line sent.
    expectIdleWith("Отправка прервана, отправлено строк: 0");
    EXPECT_EQ(port.discards, 1) << "nothing held back delays the close";
    EXPECT_EQ(port.written, "") << "no trailer on a broken link";
    EXPECT_EQ(state.TransferFileName, "");
}

TEST_F(Transfer, TheSendEndsOnlyOnceTheDriverHasSentEverything) {
    port.drained = false;
    send(Terminal, "a");
    core.poll();
    EXPECT_EQ(port.written, "a\r\n");
    // The line is out but the driver is not drained, so the send and the port stay open.
    EXPECT_TRUE(core.sending());
    EXPECT_TRUE(port.isOpen());
    port.drained = true;
    core.poll();
    expectIdleWith("Отправка данных закончена.");
}

TEST_F(Transfer, NothingIsSentWithoutAFileOrAYes) {
    core.settings.profile = Terminal;
    ui.files = {std::nullopt, folder.file("missing.txt")};
    // The first send is cancelled and the second names a missing file. Neither shows any message
    // or opens the port.
    core.startSend();
    core.startSend();
    EXPECT_TRUE(ui.shown.empty());

    const std::string path = folder.write("a.txt", "a\n");
    ui.files = {path};
    ui.answers = {MsgAnswer::No};
    core.startSend();
    EXPECT_EQ(ui.shown.size(), 1u);
    EXPECT_FALSE(core.sending());
    EXPECT_TRUE(port.opens.empty());
    // A No still leaves the chosen file as TransferFileName, while the port stays unopened.
    EXPECT_EQ(state.TransferFileName, path);
    EXPECT_TRUE(state.LinkIdle);
}

TEST_F(Transfer, ABusyPortStopsTheSendWithAMessage) {
    port.busy.insert("/dev/ttyUSB0");
    send(Terminal, "a\n");
    // The first message is the switch-on question; the second is the busy port.
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_EQ(ui.shown[1].text, "Порт /dev/ttyUSB0 занят, проверьте настройки !");
    expectIdleWith("Проверьте настройки связи...");
}

TEST_F(Transfer, AVanishedPortEndsTheSend) {
    port.held = true;
    send(Terminal, "a\nb\n");
    core.poll();
    port.vanished = true;
    EXPECT_TRUE(core.poll());
    // The pause kept line a from going out, so 0 lines count.
    expectIdleWith("Связь прервана, отправлено строк: 0");
}

TEST_F(Transfer, BytesArrivingDuringASendBelongToNoFile) {
    port.held = true;
    send(Terminal, "a\n");
    port.incoming = "echo\r\n";
    core.poll();
    // The echoed bytes are read and dropped: incoming is emptied, but no reception starts.
    EXPECT_EQ(port.incoming, "");
    EXPECT_EQ(state.ReceivedFileName, "");
    EXPECT_TRUE(core.sending());

    // Closing the window mid-send ends it.
    ui.answers = {MsgAnswer::Yes};
    // With Yes the window may close, and the send is ended.
    EXPECT_TRUE(core.mayCloseWindow({}));
    EXPECT_FALSE(core.sending());
    EXPECT_FALSE(port.isOpen());
    EXPECT_TRUE(state.LinkIdle);
}
