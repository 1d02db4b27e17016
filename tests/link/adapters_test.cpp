// The QSettings store and the QSerialPort adapter against the real things: an
// INI file in a temporary folder and a pseudo-terminal pair made by socat.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/fsuid.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include "core/download.h"
#include "gui/qt_serial_port.h"
#include "gui/qt_settings_store.h"
#include "support/scripted_ui.h"
#include "support/socat_pair.h"

using namespace tachlink;
using tachlink::test::ScriptedUi;
using tachlink::test::SocatPair;

namespace {

// Points QSettings at a fresh folder for one test.
struct TempSettings {
    QTemporaryDir folder;
    TempSettings() { QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path()); }
    QString file() const { return folder.path() + "/Tovrelan/Durvik.ini"; }
};

// Reads from a port until `expected` bytes arrived or twenty seconds passed
// (socat relays them; a busy machine may keep it waiting).
std::string readFor(SerialPort& port, std::size_t expected) {
    std::string got;
    QElapsedTimer clock;
    clock.start();
    while (got.size() < expected && clock.elapsed() < 20000) {
        got += port.readAvailable();
        QThread::msleep(10);
    }
    return got;
}

}  // namespace

TEST(IniSettingsStore, ValuesSurviveInTheIniFile) {
    TempSettings temp;
    {
        IniSettingsStore store;
        store.writeBool("", "Checked", true);
        store.writeString("", "WorkDir", "/home/геодезист/работа");
        store.writeInt("", "Profile", 2);
        store.writeString("Sokkia SDR33/31", "Port", "/dev/ttyS1");
        store.writeInt("Sokkia SDR33/31", "Baud", 4800);
        store.writeInt("Терминал", "Baud", 19200);
    }
    ASSERT_TRUE(QFile::exists(temp.file()));

    IniSettingsStore store;
    EXPECT_EQ(store.readBool("", "Checked"), true);
    EXPECT_EQ(store.readInt("", "Checked"), 1) << "booleans are stored as 0 and 1";
    EXPECT_EQ(store.readString("", "WorkDir"), "/home/геодезист/работа");
    EXPECT_EQ(store.readInt("", "Profile"), 2);
    // A profile whose name holds "/" reads back under its own name, and only
    // there.
    EXPECT_EQ(store.readString("Sokkia SDR33/31", "Port"), "/dev/ttyS1");
    EXPECT_EQ(store.readInt("Sokkia SDR33/31", "Baud"), 4800);
    EXPECT_EQ(store.readInt("Терминал", "Baud"), 19200);
    EXPECT_FALSE(store.readInt("Leica TC600/800", "Baud"));
    EXPECT_FALSE(store.readString("", "Port"));
    EXPECT_FALSE(store.readInt("", "Top"));

    // What other hands may have put in the file.
    QSettings raw(temp.file(), QSettings::IniFormat);
    raw.setValue("Flat", "true");
    raw.setValue("Top", "abc");
    raw.setValue("Left", " 12 ");
    raw.sync();
    EXPECT_EQ(store.readBool("", "Flat"), true);
    EXPECT_FALSE(store.readInt("", "Top")) << "unreadable";
    EXPECT_FALSE(store.readBool("", "Top"));
    EXPECT_EQ(store.readInt("", "Left"), 12);
}

// The values of one action reach the file together, with one wait for the
// disk rather than one for each value (the window's close writes nine).
TEST(IniSettingsStore, WritesOfOneActionReachTheFileTogether) {
    TempSettings temp;
    IniSettingsStore store;
    store.writeBool("", "Checked", false);
    store.writeInt("", "Top", 40);
    EXPECT_FALSE(QFile::exists(temp.file())) << "held back until the flush";
    store.flush();
    ASSERT_TRUE(QFile::exists(temp.file()));
    QSettings raw(temp.file(), QSettings::IniFormat);
    EXPECT_EQ(raw.value("Top").toInt(), 40);
    // A read sees a write that is still held back.
    store.writeInt("", "Left", 7);
    EXPECT_EQ(store.readInt("", "Left"), 7);
}

TEST(IniSettingsStore, AnUnquotedTextWithCommasIsOneText) {
    TempSettings temp;
    QDir().mkpath(temp.folder.path() + "/Tovrelan");
    QFile file(temp.file());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[General]\nLastDir=/srv/a,b\n");
    file.close();
    EXPECT_EQ(IniSettingsStore().readString("", "LastDir"), "/srv/a,b");
}

TEST(QtSerialPort, SecondOpenOfTheSamePortIsRefused) {
    if (!SocatPair::available()) GTEST_SKIP() << "socat is not installed";
    SocatPair pair;
    ASSERT_TRUE(pair.ready());
    const PortSettings settings{pair.a(), 4800, 2, 2, 2, 0};

    QtSerialPort first, second, instrument;
    ASSERT_TRUE(first.open(settings)) << first.lastError().toStdString();
    EXPECT_FALSE(second.open(settings));
    EXPECT_FALSE(second.isOpen());
    EXPECT_FALSE(second.probe(pair.a()));
    EXPECT_TRUE(first.isOpen()) << "the refused open leaves the holder alone";

    // Bytes travel both ways between the two ends.
    ASSERT_TRUE(instrument.open({pair.b(), 4800, 2, 2, 2, 0}));
    EXPECT_TRUE(first.write("w\r\n?\r\n", 500));
    EXPECT_EQ(readFor(instrument, 6), "w\r\n?\r\n");
    EXPECT_TRUE(instrument.write(std::string("A,1,2\r\n\x1a", 8), 500));
    EXPECT_EQ(readFor(first, 8), std::string("A,1,2\r\n\x1a", 8));

    first.close();
    EXPECT_TRUE(second.probe(pair.a()));
    EXPECT_TRUE(second.open(settings));
    EXPECT_FALSE(first.write("x", 100)) << "a closed port writes nothing";
}

TEST(QtSerialPort, AVirtualPortOfAProfileIsListedAndABusyOneRefused) {
    if (!SocatPair::available()) GTEST_SKIP() << "socat is not installed";
    SocatPair pair;
    ASSERT_TRUE(pair.ready());
    TempSettings temp;
    IniSettingsStore store;
    for (const char* name : {"Checked", "Flat", "Top", "Left", "Console"}) store.writeInt("", name, 0);
    store.writeInt("", "Width", 592);
    store.writeInt("", "Height", 254);
    store.writeInt("", "Profile", 5);
    store.writeString("Терминал", "Port", pair.a());
    store.writeInt("Терминал", "Baud", 9600);
    for (const char* name : {"Data", "Parity", "Stop", "Flow"}) store.writeInt("Терминал", name, 0);

    LinkState state;
    QtSerialPort port;
    ScriptedUi ui;
    DownloadCore window(state, store, port, ui);
    window.windowShown("/opt/durvik");
    EXPECT_EQ(window.settings.profile, 5);
    EXPECT_NE(std::find(window.settings.ports.begin(), window.settings.ports.end(), pair.a()),
              window.settings.ports.end());
    for (const auto& shown : ui.shown) ADD_FAILURE() << "unexpected message: " << shown.text;
    EXPECT_EQ(window.PortSummary, pair.a() + ", 9600, N, 5, 1, None");
    EXPECT_TRUE(window.ButtonsEnabled);
    EXPECT_FALSE(port.isOpen());

    // Another holder of the port: the profile's port is refused as busy.
    QtSerialPort holder;
    ASSERT_TRUE(holder.open({pair.a(), 9600, 3, 0, 0, 0}));
    window.ApplyProfile();
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "Порт " + pair.a() + " занят, проверьте настройки !");
    EXPECT_FALSE(window.ButtonsEnabled);
}

// Each way an open fails gives its own cause and message, naming the device.
// The permission case drops this thread's file-system identity to "nobody"
// for the open (root passes every permission check otherwise).
TEST(QtSerialPort, AFailedOpenNamesItsCause) {
    if (!SocatPair::available()) GTEST_SKIP() << "socat is not installed";
    SocatPair pair;
    ASSERT_TRUE(pair.ready());
    const std::string device = pair.a();
    QtSerialPort holder;  // the port of another window
    int lockFd = -1;      // another program's lock on the device

    struct Case {
        const char* what;
        std::string path;
        std::function<void()> before, after;
        OpenFailure::Cause cause;
        std::string text;
    } cases[] = {
        {"missing path", device + "-gone", {}, {}, OpenFailure::NoDevice,
         "В настройках профиля выбран не существующий порт " + device +
             "-gone,\r\nвыберите другой порт !"},
        {"held by another window", device,
         [&] { ASSERT_TRUE(holder.open({device, 9600, 3, 0, 0, 0})); }, [&] { holder.close(); },
         OpenFailure::Busy, "Порт " + device + " занят, проверьте настройки !"},
        {"locked by another program", device,
         [&] {
             lockFd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
             ASSERT_GE(lockFd, 0);
             ASSERT_EQ(::flock(lockFd, LOCK_EX | LOCK_NB), 0);
         },
         [&] { ::close(lockFd); }, OpenFailure::Busy,
         "Порт " + device + " занят, проверьте настройки !"},
        {"no permission", device,
         [&] {
             ASSERT_EQ(::chmod(device.c_str(), 0600), 0);
             ::setfsuid(65534);
         },
         [&] { ::setfsuid(0); }, OpenFailure::NoPermission,
         "Нет доступа к порту " + device +
             ".\r\nДобавьте пользователя в группу dialout командой\r\n"
             "sudo usermod -a -G dialout $USER\r\nи войдите в систему заново !"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (std::string(c.what) == "no permission" && ::geteuid() != 0)
            ::chmod(device.c_str(), 0);  // no identity to drop: take the rights away
        if (c.before) c.before();
        QtSerialPort port;
        const bool opened = port.open({c.path, 9600, 3, 0, 0, 0});
        if (c.after) c.after();
        EXPECT_FALSE(opened);
        EXPECT_EQ(port.openFailure().cause, c.cause);
        EXPECT_EQ(openFailureText(c.path, port.openFailure()), c.text);
    }
    ::chmod(device.c_str(), 0620);
}

// An open port is the program's alone: the system refuses it to a program
// that tries later, instead of letting it take part of the data.
TEST(QtSerialPort, AnOpenPortIsTakenForExclusiveUse) {
    if (!SocatPair::available()) GTEST_SKIP() << "socat is not installed";
    SocatPair pair;
    ASSERT_TRUE(pair.ready());
    QtSerialPort port;
    ASSERT_TRUE(port.open({pair.a(), 9600, 3, 0, 0, 0}));
    const int fd = ::open(pair.a().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0) << "root passes the exclusive mark; its state can be read";
    int exclusive = 0;
    ASSERT_EQ(::ioctl(fd, TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 1);
    ::close(fd);
}
