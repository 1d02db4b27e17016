// The library as its callers meet it: loaded by absolute path, its one export
// called, the window closed, the results handed back; and the launcher.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "gui/link_loader.h"
#include "loader.h"
#include "tachlink.h"

namespace fs = std::filesystem;

namespace {

// A folder of its own for one test, removed afterwards.
struct TempFolder {
    fs::path path;
    TempFolder() {
        char pattern[] = "/tmp/tachlink-test-XXXXXX";
        if (::mkdtemp(pattern) != nullptr) path = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!path.empty()) fs::remove_all(path, ignored);
    }
};

// Closes whatever modal window is up, again and again, as a person would:
// the error boxes of a machine without serial ports first, then the link's
// window itself.
void startCloser() {
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    timer->start();
}

// Offscreen windows, settings in `config`. QSettings reads XDG_CONFIG_HOME
// once per process, so the folder is also set directly.
void useTestEnvironment(const fs::path& config) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(config.string()));
}

// Runs a program; its exit status, or -1 when it did not end within
// `seconds` (it is then killed).
int runFor(const std::vector<std::string>& args, const std::vector<std::string>& env, int seconds) {
    std::vector<char*> argv, envp;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -2;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
}

// The launcher ends at once here; the limit only keeps a waiting window from
// hanging the run, and leaves a busy machine time to start the program.
constexpr int kLauncherSeconds = 30;

}  // namespace

TEST(ShowTheForm, AHostWithoutApplicationGetsTheEmptyNameAndFlagOne) {
    TempFolder config;
    useTestEnvironment(config.path);
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    // The library makes its own application; the closer starts with it.
    qAddPreRoutine(startCloser);

    void* library = ::dlopen(TACHLINK_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    auto show = reinterpret_cast<ShowTheFormFunction>(::dlsym(library, "ShowTheForm"));
    ASSERT_NE(show, nullptr);

    constexpr std::size_t kCapacity = 64;
    std::vector<char> memory(kCapacity + 16, 'Z');
    std::strcpy(memory.data(), "what the caller had before");
    TachlinkFileName name{memory.data(), kCapacity, 999};
    unsigned char flag = 0;
    show(nullptr, &name, &flag);

    EXPECT_STREQ(memory.data(), "");
    EXPECT_EQ(name.length, 0u);
    EXPECT_EQ(flag, 1);
    for (std::size_t i = kCapacity; i < memory.size(); ++i) ASSERT_EQ(memory[i], 'Z') << i;
    EXPECT_EQ(QCoreApplication::instance(), nullptr) << "the library's own application is gone";

    // The close stored the window's settings where QSettings keeps them.
    QFile ini(QString::fromStdString((config.path / "Tovrelan" / "Durvik.ini").string()));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray text = ini.readAll();
    EXPECT_TRUE(text.contains("Checked=0")) << text.constData();
    EXPECT_TRUE(text.contains("Profile=0")) << text.constData();
    ::dlclose(library);
}

TEST(Launcher, CallsTheLibraryByAbsolutePathWithItsApplication) {
    TempFolder config;
    useTestEnvironment(config.path);
    int argc = 1;
    char arg0[] = "durvik";
    char* argv[] = {arg0, nullptr};
    QApplication app(argc, argv);
    startCloser();

    std::string name = "stale";
    unsigned char flag = 0;
    ASSERT_TRUE(durvik::callShowTheForm(TACHLINK_LIBRARY, &app, &name, &flag));
    EXPECT_EQ(name, "");
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(QCoreApplication::instance(), &app) << "the caller's application stays";

    // Only an absolute path is loaded, and only a library with the export.
    EXPECT_FALSE(durvik::callShowTheForm("libtachlink.so", &app));
    EXPECT_FALSE(durvik::callShowTheForm((config.path / "libtachlink.so").string(), &app));
    EXPECT_FALSE(durvik::callShowTheForm(NO_EXPORT_LIBRARY, &app));
}

TEST(Launcher, EndsSilentlyWithoutALibraryBesideIt) {
    TempFolder folder;
    fs::copy_file(DURVIK_PROGRAM, folder.path / "durvik");
    const std::string program = (folder.path / "durvik").string();
    const std::string libraryFolder = fs::path(TACHLINK_LIBRARY).parent_path().string();
    const std::vector<std::string> env = {
        "QT_QPA_PLATFORM=offscreen", "XDG_CONFIG_HOME=" + folder.path.string(),
        "XDG_RUNTIME_DIR=" + folder.path.string(),
        // The real library on the search path must not be found through it:
        // were it loaded, its window would wait and the run time out.
        "LD_LIBRARY_PATH=" + libraryFolder};
    fs::permissions(folder.path, fs::perms::owner_all, fs::perm_options::replace);

    EXPECT_EQ(runFor({program}, env, kLauncherSeconds), 0);

    // A library of that name without ShowTheForm: the same quiet end.
    fs::copy_file(NO_EXPORT_LIBRARY, folder.path / "libtachlink.so");
    EXPECT_EQ(runFor({program}, env, kLauncherSeconds), 0);
}

TEST(Editor, LoadsTheLinkOnceByAbsolutePathAndKeepsIt) {
    TempFolder config;
    useTestEnvironment(config.path);
    int argc = 1;
    char arg0[] = "ostrel";
    char* argv[] = {arg0, nullptr};
    QApplication app(argc, argv);
    startCloser();

    // Nothing at all without a loadable library that has the export.
    EXPECT_FALSE(ostrel::callInstrumentLink("libtachlink.so", &app));
    EXPECT_FALSE(ostrel::callInstrumentLink((config.path / "libtachlink.so").string(), &app));
    EXPECT_FALSE(ostrel::callInstrumentLink(NO_EXPORT_LIBRARY, &app));
    // This program sits beside the library, as the editor does.
    EXPECT_TRUE(ostrel::linkLibraryPresent());
    EXPECT_EQ(fs::canonical(ostrel::linkLibraryPath()), fs::canonical(TACHLINK_LIBRARY));

    for (int call = 0; call < 2; ++call) {
        SCOPED_TRACE(call);
        const auto result = ostrel::callInstrumentLink(TACHLINK_LIBRARY, &app);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->fileName, "") << "nothing was received";
        EXPECT_EQ(result->flag, 1);
        // Still loaded after the call: the editor never unloads it.
        void* again = ::dlopen(TACHLINK_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(again, nullptr);
        ::dlclose(again);
    }
}
