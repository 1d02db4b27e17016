// Inputs that are not regular files: a FIFO, a folder, a device, a socket,
// and a file that may not be read. Each is refused at once with its reason
// and exit status 1, a batch goes on with the next input, and the editor's
// start-up shows the message. Every run is in a child process that an alarm
// ends, so a read that blocks fails the test instead of hanging it.
#include <csignal>
#include <filesystem>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "convert.h"
#include "edit/editor.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;

struct ChildOutcome {
    bool timedOut = false;
    int status = -1;
    std::string out, err;
};

// Runs `body` in a child process that is ended after thirty seconds (it ends
// in a moment unless a read blocks; a busy machine may be slow to run it);
// the text it writes to its two streams comes back.
ChildOutcome inChild(const std::function<int(std::ostream& out, std::ostream& err)>& body) {
    int outPipe[2], errPipe[2];
    if (::pipe(outPipe) != 0 || ::pipe(errPipe) != 0) return {};
    pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(30);
        std::ostringstream out, err;
        int status = body(out, err);
        std::string o = out.str(), e = err.str();
        (void)!::write(outPipe[1], o.data(), o.size());
        (void)!::write(errPipe[1], e.data(), e.size());
        ::_exit(status);
    }
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    ChildOutcome r;
    auto drain = [](int fd, std::string& to) {
        char buf[4096];
        for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) to.append(buf, size_t(n));
        ::close(fd);
    };
    drain(outPipe[0], r.out);
    drain(errPipe[0], r.err);
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.timedOut = WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

ChildOutcome convert(const std::vector<std::string>& args) {
    return inChild([&](std::ostream& out, std::ostream& err) { return runConvert(args, out, err); });
}

// A socket file at `path`, bound and left so.
bool makeSocket(const std::string& path) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fd < 0 || path.size() >= sizeof address.sun_path) return false;
    std::strcpy(address.sun_path, path.c_str());
    bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

constexpr const char* kGsi = "110002+00000012 21.324+12345278 22.324+09012345 31..00+00123456\r\n";

TEST(ConvertInputs, WhatIsNoRegularFileIsRefusedWithItsReason) {
    test::TempDir dir;
    const std::string fifo = (dir.path() / "fifo.gsi").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string folder = (dir.path() / "folder.gsi").string();
    fs::create_directory(folder);
    const std::string zero = (dir.path() / "zero.gsi").string();
    fs::create_symlink("/dev/zero", zero);
    const std::string socket = (dir.path() / "s.gsi").string();
    ASSERT_TRUE(makeSocket(socket));
    const std::string good = dir.write("good.gsi", kGsi);
    const std::string link = (dir.path() / "link.gsi").string();
    fs::create_symlink(good, link);
    const std::string locked = dir.write("locked.gsi", kGsi);
    ::chmod(locked.c_str(), 0);
    const bool root = ::geteuid() == 0;  // reads every file whatever its mode

    struct Case {
        std::string input;
        std::string reason;  // the line after the message; empty: the file is read
    } cases[] = {
        {fifo, "Не является обычным файлом: именованный канал"},
        {folder, "Не является обычным файлом: папка"},
        {zero, "Не является обычным файлом: символьное устройство"},
        {socket, "Не является обычным файлом: сокет"},
        {(dir.path() / "none.gsi").string(), std::strerror(ENOENT)},
        {locked, root ? "" : std::strerror(EACCES)},
        {link, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        ChildOutcome r = convert({"--dump", c.input});
        ASSERT_FALSE(r.timedOut);
        if (c.reason.empty()) {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_NE(r.out.find("1\t12\tлево\t123.45278\t90.12345\t123.456"), std::string::npos) << r.out;
            continue;
        }
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "Ошибка...:  Файл [ " + c.input + " ] не найден или занят другой программой !\n" +
                             c.reason + "\n");
    }

    // A batch reports each and converts the good file all the same.
    const fs::path out = dir.path() / "out";
    ChildOutcome r = convert({"--to", "sdr", "--out-dir", out.string(), fifo, zero, good, folder});
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find(good + ": 1 measurements"), std::string::npos) << r.out;
    EXPECT_TRUE(fs::is_regular_file(out / "good.sdr"));
    EXPECT_NE(r.err.find(fifo + ": FAILED: Ошибка...:  Файл [ " + fifo +
                         " ] не найден или занят другой программой !; Не является обычным файлом: именованный канал"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(zero + ": FAILED: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(folder + ": FAILED: "), std::string::npos) << r.err;

    // The editor started on a FIFO shows the message and keeps its empty job.
    r = inChild([&](std::ostream& out, std::ostream&) {
        test::ScriptedUi ui;
        Editor ed(ui);
        ed.startUp({fifo});
        for (const auto& m : ui.messages) out << m.text << '\n';
        return ed.StringGrid.enabled ? 2 : 0;
    });
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, " Файл [ " + fifo + "  ] не найден или занят другой программой !\n"
                     "Не является обычным файлом: именованный канал\n");
}

}  // namespace
}  // namespace ostrel
