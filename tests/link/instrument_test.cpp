// Transfers end to end against a simulated instrument: socat joins two
// pseudo-terminals, the link opens one as its profile's port through the
// QSerialPort adapter, the test plays the instrument on the other. Every wait
// is bounded; socat is stopped when each test ends. These tests run on the
// wall clock (CTest label "wallclock"): each limit is wide enough for a busy
// machine, and a wait whose condition is met ends at once.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "core/download.h"
#include "core/handback.h"
#include "gui/download_window.h"
#include "gui/qt_serial_port.h"
#include "support/memory_store.h"
#include "support/scripted_ui.h"
#include "support/socat_pair.h"
#include "support/temp_folder.h"

using namespace tachlink;
using tachlink::test::MemoryStore;
using tachlink::test::ScriptedUi;
using tachlink::test::SocatPair;
using tachlink::test::TempFolder;

namespace {

enum { Leica, Nikon, Sokkia, TrimbleM3, Trimble3600, Terminal };
constexpr char kXoff = 0x13;
constexpr char kXon = 0x11;

// How long bytes or a state may take to arrive through socat.
constexpr int kArrivalMs = 20000;
// How long socat is given to hand an XOFF on to the link's terminal before
// the link's first poll. Nothing can be waited for instead: no byte after the
// XOFF can show that it arrived, since any byte restarts the link's line
// (software flow control there restarts on any character).
constexpr int kRelayMs = 1000;
// A poll or a stop that took this long waited for the paused line, which
// holds a line up to its send timeout.
constexpr int kBlockedMs = 10000;
static_assert(kBlockedMs * 4 < kSendLineTimeoutMs);

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

struct Instrument : ::testing::Test {
    std::unique_ptr<SocatPair> pair;
    LinkState state;
    MemoryStore store;
    QtSerialPort link;        // the link's port
    QtSerialPort instrument;  // the other end
    ScriptedUi ui;
    TempFolder folder;
    std::unique_ptr<DownloadCore> core;
    std::string heard;  // what the instrument has received

    void SetUp() override {
        if (!SocatPair::available()) GTEST_SKIP() << "socat is not installed";
        pair = std::make_unique<SocatPair>();
        ASSERT_TRUE(pair->ready());
        core = std::make_unique<DownloadCore>(state, store, link, ui);
        ASSERT_TRUE(instrument.open({pair->b(), 9600, 3, 0, 0, 0}));
    }
    void TearDown() override {
        core.reset();
        link.close();
        instrument.close();
        pair.reset();
    }

    void useProfile(int profile, int flow = 0) {
        core->settings.profile = profile;
        core->portSettings = {pair->a(), 9600, 3, 0, 0, flow};
    }
    // Runs the link's polls (and the instrument's ears) until `done` or the
    // time is up.
    bool pumpUntil(const std::function<bool()>& done, int ms) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            QCoreApplication::processEvents();
            core->poll();
            heard += instrument.readAvailable();
            if (done()) return true;
            QThread::msleep(5);
        }
        return done();
    }
    std::string receive(int profile, const std::string& name) {
        useProfile(profile);
        const std::string path = folder.file(name);
        ui.files = {path};
        core->startReceive();
        EXPECT_TRUE(core->waiting());
        return path;
    }
    void say(std::string_view bytes) { ASSERT_TRUE(instrument.write(bytes, kArrivalMs)); }
    // Says a chunk and waits until the link has written `file` to `path`.
    void sayAndWait(std::string_view bytes, const std::string& path, const std::string& file) {
        say(bytes);
        EXPECT_TRUE(pumpUntil([&] { return TempFolder::read(path) == file; }, kArrivalMs))
            << "the file holds: " << TempFolder::read(path);
    }
    bool waitForEnd() {
        return pumpUntil([&] { return state.LinkIdle && !link.isOpen() && !core->sending(); },
                         kArrivalMs);
    }
    void send(int profile, std::string_view text, int flow = 0) {
        useProfile(profile, flow);
        ui.files = {folder.write("send.txt", text)};
        ui.answers = {MsgAnswer::Yes};
        core->startSend();
        ASSERT_TRUE(core->sending());
    }
};

}  // namespace

TEST_F(Instrument, NikonReceptionInTwoChunksEndingWith1A) {
    const std::string path = receive(Nikon, "job.raw");
    sayAndWait("A,1,2\r\n", path, "A,1,2\r\n");
    say("B,3,4\r\n\x1a");
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(TempFolder::read(path), "A,1,2\r\nB,3,4\r\n");
    EXPECT_EQ(core->Status, "Приём данных закончен.");
    EXPECT_EQ(core->ReceivedChunkCount, 2);
    EXPECT_EQ(state.ReceivedFileName, path);
    EXPECT_EQ(state.ReceiveDone, 1);
}

TEST_F(Instrument, SokkiaReceptionFramedByStxAndEtx) {
    const std::string path = receive(Sokkia, "job.sdr");
    sayAndWait("\x02\r\n00NMSDR33 V04-04.02\r\n", path, "00NMSDR33 V04-04.02\r\n");
    say("08KI0001 ST1\r\n\x03\r\n\r\n\x1a");
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(TempFolder::read(path), "00NMSDR33 V04-04.02\r\n08KI0001 ST1\r\n");
}

TEST_F(Instrument, LeicaReceptionWithTheWHandshake) {
    const std::string path = receive(Leica, "job.gsi");
    say("w\r\n");
    EXPECT_TRUE(pumpUntil([&] { return heard == "?\r\n"; }, kArrivalMs)) << "heard: " << heard;
    const std::string record = "110001+0000000A 81..00+00001000 \r\n";
    sayAndWait(record, path, record);
    say("! ----+----\r\n");
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(TempFolder::read(path), record);
}

TEST_F(Instrument, Trimble3600EndMarkerSplitAcrossTwoWrites) {
    const std::string path = receive(Trimble3600, "job.dat");
    sayAndWait("P1,1,2\r\nEN", path, "P1,1,2\r\nEN");
    say("D\r\n");
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(TempFolder::read(path), "P1,1,2\r\nEND\r\n");
    EXPECT_EQ(core->Status, "Приём данных закончен.");
}

TEST_F(Instrument, TerminalReceptionStoppedByTheUser) {
    const std::string path = receive(Terminal, "t.txt");
    sayAndWait("abc\r\n", path, "abc\r\n");
    sayAndWait("def", path, "abc\r\ndef");
    EXPECT_FALSE(state.LinkIdle) << "a terminal never ends by itself";
    ui.answers = {MsgAnswer::Yes};
    core->exitRequested();
    EXPECT_FALSE(link.isOpen());
    EXPECT_EQ(TempFolder::read(path), "abc\r\ndef");
    EXPECT_EQ(core->Status, "Приём данных закончен.");
}

// The cable pulled mid-transfer: the data so far stays, and the reception is
// handed back to the caller as interrupted, so the editor's question says so.
TEST_F(Instrument, TheInstrumentVanishingMidTransferKeepsTheDataSoFar) {
    std::string path;
    char buffer[TACHLINK_PATH_CAPACITY];
    TachlinkFileName name{buffer, sizeof buffer, 0};
    unsigned char flag = 0;
    guardedCall(state, &name, &flag, [&] {
        path = receive(Terminal, "t.txt");
        sayAndWait("P1,1,2\r\nP2,", path, "P1,1,2\r\nP2,");
        instrument.close();
        pair->stop();  // the cable is pulled
        ASSERT_TRUE(waitForEnd());
        // The window closes.
        EXPECT_TRUE(core->mayCloseWindow({}));
    }, nullptr);
    EXPECT_EQ(TempFolder::read(path), "P1,1,2\r\nP2,");
    EXPECT_EQ(core->Status, "Связь прервана, получено байт: 11");
    EXPECT_EQ(std::string(buffer), path);
    EXPECT_EQ(flag, TACHLINK_RECEIVE_INTERRUPTED);
}

// A target in a folder that cannot take it is refused when it is chosen:
// the port stays closed, so the instrument is never told to send in vain.
TEST_F(Instrument, AnUnwritableTargetIsRefusedBeforeThePortOpens) {
    useProfile(Nikon);
    folder.write("notes", "a file, not a folder");
    const std::string path = folder.file("notes/job.raw");
    ui.files = {path};
    core->startReceive();
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "Не удалось создать файл " + path + ":\r\nNot a directory");
    EXPECT_FALSE(link.isOpen());
    EXPECT_FALSE(core->waiting());
    EXPECT_EQ(state.TransferFileName, "");
}

// The Leica request byte counts between records only: a "w" in a remark
// word is data and gets no answer; one on a line of its own is answered.
TEST_F(Instrument, LeicaAnswersOnlyAWBetweenRecords) {
    const std::string path = receive(Leica, "job.gsi");
    const std::string record = "110001+00000P01 71....+0000wall \r\n";
    sayAndWait(record, path, record);
    EXPECT_EQ(heard, "") << "a w inside a word asks nothing";
    say("w\r\n");
    EXPECT_TRUE(pumpUntil([&] { return heard == "?\r\n"; }, kArrivalMs)) << "heard: " << heard;
    say("! ----+----\r\n");
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(TempFolder::read(path), record);
    EXPECT_EQ(core->Status, "Приём данных закончен.");
}

TEST_F(Instrument, SendingASokkiaFile) {
    send(Sokkia, "L1\r\nL2\r\n");
    const std::string wire = "\x02\r\nL1\r\nL2\r\n\x03\r\n";
    ASSERT_TRUE(pumpUntil([&] { return !core->sending() && heard.size() >= wire.size(); },
                          kArrivalMs))
        << core->sending() << " heard=" << heard << " status=" << core->Status;
    EXPECT_EQ(heard, wire);
    EXPECT_EQ(core->Status, "Отправка данных закончена.");
    EXPECT_FALSE(link.isOpen());
}

TEST_F(Instrument, NikonSendCleansEachLine) {
    send(Nikon, "12 ;A B;\t3\r\nP 2;4\r\n");
    const std::string wire = "12,AB,,3\r\nP2,4\r\n\x1a\r\n";
    ASSERT_TRUE(pumpUntil([&] { return !core->sending() && heard.size() >= wire.size(); },
                          kArrivalMs));
    EXPECT_EQ(heard, wire);
}

// The instrument sends XOFF once the link has its port open with software
// flow control, waits two seconds and sends XON. Until then nothing reaches
// it and the polls stay short; afterwards every byte arrives in order.
TEST_F(Instrument, XoffPausesTheSendUntilXon) {
    std::string text, wire;
    for (int i = 1; i <= 200; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "P%03d,1000.%03d,2000.%03d,100.000", i, i, i);
        text += line;
        text += "\n";
        wire += line;
        wire += "\r\n";
    }
    wire += "END\r\n";
    send(Trimble3600, text, 1);
    say(std::string(1, kXoff));
    QThread::msleep(kRelayMs);  // the link's line has stopped before any line goes

    QElapsedTimer paused;
    paused.start();
    qint64 longestPoll = 0;
    while (paused.elapsed() < 2000) {
        QElapsedTimer one;
        one.start();
        QCoreApplication::processEvents();
        core->poll();
        longestPoll = std::max(longestPoll, one.elapsed());
        heard += instrument.readAvailable();
        QThread::msleep(50);
    }
    EXPECT_EQ(heard, "") << "nothing passes an XOFF";
    EXPECT_TRUE(core->sending());
    EXPECT_LT(longestPoll, kBlockedMs) << "a paused line never blocks the window";

    say(std::string(1, kXon));
    ASSERT_TRUE(pumpUntil([&] { return !core->sending() && heard.size() >= wire.size(); },
                          kArrivalMs));
    EXPECT_EQ(heard, wire);
    EXPECT_EQ(core->Status, "Отправка данных закончена.");
}

TEST_F(Instrument, TheStopLinkEndsASendPausedByXoff) {
    send(Terminal, "L1\nL2\nL3\n", 1);
    say(std::string(1, kXoff));
    QThread::msleep(kRelayMs);
    pumpUntil([] { return false; }, 300);
    ASSERT_TRUE(core->sending());
    ui.answers = {MsgAnswer::Yes};
    QElapsedTimer stop;
    stop.start();
    core->exitRequested();
    EXPECT_LT(stop.elapsed(), kBlockedMs) << "the stop does not wait for the paused line";
    EXPECT_FALSE(core->sending());
    EXPECT_FALSE(link.isOpen());
    EXPECT_EQ(core->Status, "Отправка прервана, отправлено строк: 0");
    say(std::string(1, kXon));
    pumpUntil([] { return false; }, 300);
    EXPECT_EQ(heard, "") << "the held line went with the stop";
}

// An XOFF held past a line's wait (the clock moved on by hand): that line is
// taken back whole, and after the XON the next lines arrive whole, none glued
// to a cut one; the status counts the line not sent.
TEST_F(Instrument, AnXoffHeldPastTheWaitCostsWholeLinesOnly) {
    auto clockNow = std::chrono::steady_clock::now();
    core->now = [&] { return clockNow; };
    send(Terminal, "111264+00001264 21.324+028\n111265+00001265\n111266+00001266\n", 1);
    say(std::string(1, kXoff));
    QThread::msleep(kRelayMs);  // the link's line has stopped before any line goes
    pumpUntil([] { return false; }, 300);
    ASSERT_TRUE(core->sending());
    EXPECT_EQ(heard, "");
    clockNow += std::chrono::milliseconds(kSendLineTimeoutMs);
    pumpUntil([] { return false; }, 300);
    EXPECT_TRUE(core->sending()) << "the next line waits in turn";

    say(std::string(1, kXon));
    const std::string wire = "111265+00001265\r\n111266+00001266\r\n";
    ASSERT_TRUE(pumpUntil([&] { return !core->sending() && heard.size() >= wire.size(); },
                          kArrivalMs))
        << "heard: " << heard;
    EXPECT_EQ(heard, wire);
    EXPECT_EQ(core->Status, "Отправка закончена, не отправлено строк: 1");
}

// 10 MB through the receive path as the window runs it: a 50 ms timer and
// the event loop in between. A pseudo-terminal has no baud rate, so the
// figure is the path's own throughput and CPU time, set against the 910
// seconds that 10 MB take at 115200 baud (10 bits a byte).
TEST_F(Instrument, TenMegabytesArriveWhole) {
    constexpr std::size_t kTotal = 10u * 1024u * 1024u;
    std::string data;
    data.reserve(kTotal + 64);
    for (int i = 0; data.size() < kTotal; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "P%07d,5010.123,7020.456,123.400,TREE\r\n", i);
        data += line;
    }
    data.resize(kTotal);

    instrument.close();
    useProfile(Terminal);
    core->portSettings.baud = 115200;
    const std::string path = folder.file("big.txt");
    ui.files = {path};
    core->startReceive();
    ASSERT_TRUE(core->waiting());

    // The instrument talks from a thread of its own, never blocking for long.
    std::atomic<bool> stop{false};
    std::atomic<std::size_t> sent{0};
    std::thread talker([&] {
        const int fd = ::open(pair->b().c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) return;
        while (sent < kTotal && !stop) {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            const std::size_t n = std::min<std::size_t>(65536, kTotal - sent);
            const ssize_t w = ::write(fd, data.data() + sent, n);
            if (w > 0) sent += static_cast<std::size_t>(w);
            else if (w < 0 && errno != EAGAIN && errno != EINTR) break;
        }
        ::close(fd);
    });

    const double cpuBefore = threadCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(50);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        core->poll();
        std::error_code ec;
        if (std::filesystem::file_size(path, ec) >= kTotal) loop.quit();
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    tick.start();
    loop.exec();
    tick.stop();
    const double seconds = static_cast<double>(wall.elapsed()) / 1000.0;
    const double cpu = threadCpuSeconds() - cpuBefore;
    stop = true;
    talker.join();

    ui.answers = {MsgAnswer::Yes};
    core->exitRequested();
    const std::string got = TempFolder::read(path);
    ASSERT_EQ(got.size(), kTotal) << "bytes lost";
    EXPECT_TRUE(got == data) << "bytes changed";

    const double lineSeconds = static_cast<double>(kTotal) * 10.0 / 115200.0;
    std::printf("[ receive  ] 10 MB in %.2f s (%.1f MB/s); receive path CPU %.3f s, "
                "%.3f%% of the %.0f s the line needs at 115200 baud\n",
                seconds, 10.0 / seconds, cpu, 100.0 * cpu / lineSeconds, lineSeconds);
    RecordProperty("receive_MB_per_s", std::to_string(10.0 / seconds));
    RecordProperty("receive_cpu_share_at_115200_percent", std::to_string(100.0 * cpu / lineSeconds));
}

// The window itself: its buttons start the transfers and its own 50 ms timer
// carries them through.
TEST_F(Instrument, TheWindowsButtonsAndTimerRunATransfer) {
    DownloadWindow form(state, store, link, &ui);
    form.core().settings.profile = Nikon;
    form.core().portSettings = {pair->a(), 9600, 3, 0, 0, 0};
    form.show();
    form.Console->show();
    const std::string path = folder.file("w.raw");
    ui.files = {path};
    form.ReceiveButton->click();
    EXPECT_EQ(form.statusLabel->text(), "Ожидание приёма данных...");

    auto waitFor = [&](const std::function<bool()>& done) {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < kArrivalMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            heard += instrument.readAvailable();
        }
        return done();
    };
    say("A,1,2\r\n");
    ASSERT_TRUE(waitFor([&] { return form.exitLink->text() == "Остановить"; }));
    EXPECT_FALSE(form.ReceiveButton->isEnabled());
    say("B,3,4\r\n\x1a");
    ASSERT_TRUE(waitFor([&] { return form.statusLabel->text() == "Приём данных закончен."; }));
    EXPECT_EQ(TempFolder::read(path), "A,1,2\r\nB,3,4\r\n");
    EXPECT_EQ(form.exitLink->text(), "Выход");
    EXPECT_TRUE(form.ReceiveButton->isEnabled());
    EXPECT_EQ(form.Console->consoleView->toPlainText(), "A,1,2\nB,3,4\n");

    ui.files = {folder.write("s.txt", "P1 ;1\nP2;2\n")};
    ui.answers = {MsgAnswer::Yes};
    form.SendButton->click();
    EXPECT_TRUE(form.Gauge->isVisibleTo(&form));
    EXPECT_EQ(form.Gauge->maximum(), 2);
    ASSERT_TRUE(waitFor([&] { return form.statusLabel->text() == "Отправка данных закончена."; }));
    EXPECT_FALSE(form.Gauge->isVisibleTo(&form));
    const std::string wire = "P1,1\r\nP2,2\r\n\x1a\r\n";
    waitFor([&] { return heard.size() >= wire.size(); });
    EXPECT_EQ(heard, wire);
    EXPECT_EQ(form.Console->consoleView->toPlainText(), "P1,1\nP2,2");
    form.close();
}
