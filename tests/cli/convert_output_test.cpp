// ostrel-convert as a user runs it, in a process of its own: outputs that are
// not regular files, the standard output and its write errors, "--", an
// output that names the input, jobs without measurements, the XLS row limit,
// and a save interrupted by a signal.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/unattended_ui.h"
#include "edit/dump.h"
#include "edit/editor.h"
#include "support/convert_run.h"
#include "support/temp_dir.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;

// Two observations, the second without a distance (one export protocol line).
constexpr const char* kGsi =
    "110001+00000012 21.324+12345278 22.324+09012345 31..00+00123456 87..10+00001800\r\n"
    "110002+00000013 21.324+20000000 22.324+08930000 87..10+00001600\r\n";

std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// `rows` observations, each with its own name and values.
std::string gsiRows(int rows) {
    std::string text;
    char line[128];
    for (int r = 1; r <= rows; ++r) {
        std::snprintf(line, sizeof line,
                      "11%04d+%08d 21.324+%08d 22.324+09012345 31..00+00123456 87..10+00001800\r\n", r % 10000,
                      r, (r * 7) % 36000000);
        text += line;
    }
    return text;
}

// The tool started in `folder` with its standard output on `outFd` (the
// file out.txt in `folder` when -1) and its standard error on err.txt.
pid_t start(const fs::path& folder, const std::vector<std::string>& args, int outFd = -1) {
    std::vector<char*> argv;
    std::string program = OSTREL_CONVERT;
    argv.push_back(program.data());
    std::vector<std::string> copies(args);
    for (auto& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::string out = (folder / "out.txt").string(), err = (folder / "err.txt").string();
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(folder.c_str()) != 0) ::_exit(126);
        // As an interactive shell starts it, whatever this process ignores.
        for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) std::signal(signal, SIG_DFL);
        int in = ::open("/dev/null", O_RDONLY);
        int o = outFd >= 0 ? outFd : ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || o < 0 || e < 0) ::_exit(126);
        ::dup2(in, 0);
        ::dup2(o, 1);
        ::dup2(e, 2);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    return pid;
}

struct ToolRun {
    int status = -1;  // exit status; -1 when it did not exit
    std::string out, err;
};

ToolRun run(const fs::path& folder, const std::vector<std::string>& args, int outFd = -1) {
    pid_t pid = start(folder, args, outFd);
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    ToolRun r;
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    if (outFd < 0) r.out = slurp(folder / "out.txt");
    r.err = slurp(folder / "err.txt");
    return r;
}

// Temporary files of saves in `folder`.
std::vector<std::string> temporaries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().rfind(".ostrel-", 0) == 0) names.push_back(e.path().filename());
    return names;
}

// Everything waiting in `fd` (a pipe, a FIFO, a socket) once its writer has
// ended; the outputs here are small enough for the system's buffers.
std::string readAll(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    std::string bytes;
    char buffer[65536];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, size_t(n));
    ::close(fd);
    return bytes;
}

TEST(ConvertOutput, OutputsThatAreNotRegularFilesAreWrittenInPlace) {
    test::TempDir dir;
    dir.write("job.gsi", kGsi);
    for (std::string format : {"sdr", "html"}) {
        SCOPED_TRACE(format);
        ASSERT_EQ(run(dir.path(), {"job.gsi", "--to", format, "ref"}).status, 0);
        const std::string expected = slurp(dir.path() / (format == "html" ? "ref.htm" : "ref"));
        ASSERT_FALSE(expected.empty());

        // "-" and /dev/stdout: the standard output, also when it is a file
        // the shell opened; nothing named "-" or "stdout.htm" is made.
        for (std::string name : {"-", "/dev/stdout"}) {
            ToolRun r = run(dir.path(), {"job.gsi", "--to", format, name});
            EXPECT_EQ(r.status, 0) << name << r.err;
            EXPECT_EQ(r.out, expected) << name;
        }
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        ToolRun r = run(dir.path(), {"job.gsi", "--to", format, "-"}, pipeFds[1]);
        ::close(pipeFds[1]);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(readAll(pipeFds[0]), expected);

        // A device stays a device.
        r = run(dir.path(), {"job.gsi", "--to", format, "/dev/null"});
        EXPECT_EQ(r.status, 0) << r.err;
        struct stat st {};
        ASSERT_EQ(::stat("/dev/null", &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));

        // A FIFO gets the bytes and stays a FIFO, also through a link. Its
        // reader is there before the tool starts, as a reader of a FIFO is.
        fs::path fifo = dir.path() / ("fifo-" + format);
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        fs::create_symlink(fifo, dir.path() / ("link-" + format));
        for (fs::path target : {fifo, dir.path() / ("link-" + format)}) {
            int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
            ASSERT_GE(reader, 0);
            r = run(dir.path(), {"job.gsi", "--to", format, target.string()});
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(readAll(reader), expected) << target;
            EXPECT_TRUE(fs::is_fifo(fifo));
        }

        // A socket that someone listens on.
        fs::path socketPath = dir.path() / ("socket-" + format);
        int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
        ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::listen(listener, 1), 0);
        r = run(dir.path(), {"job.gsi", "--to", format, socketPath.string()});
        EXPECT_EQ(r.status, 0) << r.err;
        int connection = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK);
        ASSERT_GE(connection, 0);
        EXPECT_EQ(readAll(connection), expected);
        ::close(listener);
        EXPECT_TRUE(fs::is_socket(socketPath));
    }
    EXPECT_FALSE(fs::exists(dir.path() / "-"));
    EXPECT_FALSE(fs::exists(dir.path() / "-.htm"));
    EXPECT_TRUE(temporaries(dir.path()).empty());
}

TEST(ConvertOutput, AWriteErrorOnTheStandardOutputFailsWithAMessage) {
    test::TempDir dir;
    dir.write("job.gsi", kGsi);
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--dump", "job.gsi"}, "ostrel-convert: cannot write to the standard output: "},
        {{"--check", "job.gsi"}, "ostrel-convert: cannot write to the standard output: "},
        {{"--to", "sdr", "--out-dir", "out", "job.gsi"}, "ostrel-convert: cannot write to the standard output: "},
        {{"job.gsi", "--to", "sdr", "-"}, "Ошибка...: Не удалось сохранить файл /dev/stdout : "},
    };
    // A full disk, and a reader that has gone away.
    for (int kind = 0; kind < 2; ++kind) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::PrintToString(c.args) + (kind ? " closed pipe" : " /dev/full"));
            int fds[2] = {-1, -1};
            if (kind == 0) {
                fds[1] = ::open("/dev/full", O_WRONLY);
            } else {
                ASSERT_EQ(::pipe(fds), 0);
                ::close(fds[0]);
            }
            ASSERT_GE(fds[1], 0);
            ToolRun r = run(dir.path(), c.args, fds[1]);
            ::close(fds[1]);
            EXPECT_EQ(r.status, 1) << r.err;
            std::string reason = std::strerror(kind == 0 ? ENOSPC : EPIPE);
            EXPECT_NE(r.err.find(c.message + reason), std::string::npos) << r.err;
        }
    }
}

TEST(ConvertOutput, DoubleDashEndsTheOptions) {
    test::TempDir dir;
    dir.write("-job.gsi", kGsi);
    ToolRun r = run(dir.path(), {"--dump", "-job.gsi"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("unknown option \"-job.gsi\""), std::string::npos) << r.err;

    r = run(dir.path(), {"--dump", "--", "-job.gsi"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("1\t12\tлево\t123.45278\t90.12345\t123.456\t1.800\t"), std::string::npos) << r.out;

    r = run(dir.path(), {"--to", "sdr", "--", "-job.gsi", "--out.sdr"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(slurp(dir.path() / "--out.sdr").find("12"), std::string::npos);
    // "--" itself after the end of the options is a file name.
    r = run(dir.path(), {"--dump", "--", "--"});
    EXPECT_EQ(r.status, 1);
}

TEST(ConvertOutput, AnOutputThatIsTheInputIsRefused) {
    test::TempDir dir;
    std::string input = dir.write("job.gsi", kGsi);
    fs::create_symlink(input, dir.path() / "link.gsi");
    fs::create_hard_link(input, dir.path() / "hard.gre");
    fs::create_directory(dir.path() / "sub");
    for (std::string output : {input, (dir.path() / "link.gsi").string(), (dir.path() / "hard.gre").string(),
                               (dir.path() / "sub/../job.gsi").string()}) {
        SCOPED_TRACE(output);
        test::ConvertOutcome r = test::runConvertTool({input, "--to", "gre-3x", output});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "ostrel-convert: the output \"" + output + "\" is the input file itself; nothing written\n");
        EXPECT_EQ(slurp(input), kGsi);
    }
    // In a batch, also a hard link that has the output's name.
    fs::create_directory(dir.path() / "out");
    fs::create_hard_link(input, dir.path() / "out/job.gre");
    test::ConvertOutcome r = test::runConvertTool({"--to", "gre-3x", "--out-dir", (dir.path() / "out").string(), input});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("would replace an input; nothing written"), std::string::npos) << r.err;
    EXPECT_EQ(slurp(dir.path() / "out/job.gre"), kGsi);
}

TEST(ConvertOutput, AJobWithoutMeasurementsIsNotWritten) {
    test::TempDir dir;
    // Files that read as no observation at all.
    std::string empty = dir.write("empty.gsi", "");
    for (const std::string& input : {empty, dir.write("blank.gsi", "\r\n\r\n")}) {
        for (std::string format : {"gre-dos", "gre-3x", "sdr", "rdf", "m5", "gts7", "fbk", "html", "xls"}) {
            SCOPED_TRACE(format);
            std::string output = (dir.path() / ("out-" + format)).string();
            test::ConvertOutcome r = test::runConvertTool({input, "--to", format, output});
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, "Ошибка...: Файл " + output + " не записан: в задании нет измерений.\n");
            EXPECT_FALSE(fs::exists(output));
            EXPECT_FALSE(fs::exists(output + ".htm"));
        }
    }
    test::ConvertOutcome r = test::runConvertTool({"--to", "sdr", "--out-dir", (dir.path() / "out").string(), empty});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("ostrel-convert: " + empty + ": FAILED: Ошибка...: Файл ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("не записан: в задании нет измерений."), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir.path() / "out/empty.sdr"));
}

TEST(ConvertOutput, AnXlsTableBeyondTheSheetIsRefused) {
    test::TempDir dir;
    for (int rows : {65535, 65536}) {
        SCOPED_TRACE(rows);
        std::string input = dir.write("big.gsi", gsiRows(rows));
        std::string output = dir.write("big.xls", "old table");
        test::ConvertOutcome r = test::runConvertTool({input, "--to", "xls", output});
        if (rows == 65535) {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_NE(slurp(output), "old table");
        } else {
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, "Ошибка...: Файл " + output +
                                 " не записан: таблица XLS вмещает не более 65535 строк измерений, а их 65536. "
                                 "Сохраните таблицу в формате HTML (\"Файл - экспорт в *.htm\").\n");
            EXPECT_EQ(slurp(output), "old table");
        }
        EXPECT_TRUE(temporaries(dir.path()).empty());
    }
}

// A save cut short by SIGTERM takes its temporary file with it; one killed
// outright leaves it, and the next save into the folder removes it.
TEST(ConvertOutput, AnInterruptedSaveLeavesNoTemporaryFile) {
    test::TempDir dir;
    dir.write("big.gsi", gsiRows(300000));
    for (int signal : {SIGTERM, SIGINT, SIGKILL}) {
        SCOPED_TRACE(strsignal(signal));
        dir.write("big.sdr", "old");
        bool caught = false;
        // The save is stopped while its temporary file exists; should the
        // machine be so fast that the save was over first, try again.
        for (int attempt = 0; attempt < 5 && !caught; ++attempt) {
            pid_t pid = start(dir.path(), {"big.gsi", "--to", "sdr", "big.sdr"});
            while (temporaries(dir.path()).empty()) {
                int wstatus = 0;
                if (::waitpid(pid, &wstatus, WNOHANG) == pid) {
                    pid = -1;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            if (pid < 0) {  // done before it was seen
                dir.write("big.sdr", "old");
                continue;
            }
            ::kill(pid, SIGSTOP);
            int wstatus = 0;
            ASSERT_EQ(::waitpid(pid, &wstatus, WUNTRACED), pid);
            if (!WIFSTOPPED(wstatus) || temporaries(dir.path()).empty()) {
                ::kill(pid, SIGKILL);
                ::kill(pid, SIGCONT);
                ::waitpid(pid, &wstatus, 0);
                for (const auto& t : temporaries(dir.path())) fs::remove(dir.path() / t);
                dir.write("big.sdr", "old");
                continue;
            }
            caught = true;
            ::kill(pid, signal);
            ::kill(pid, SIGCONT);
            ASSERT_EQ(::waitpid(pid, &wstatus, 0), pid);
            ASSERT_TRUE(WIFSIGNALED(wstatus));
            EXPECT_EQ(WTERMSIG(wstatus), signal);
        }
        ASSERT_TRUE(caught);
        EXPECT_EQ(slurp(dir.path() / "big.sdr"), "old");
        if (signal == SIGKILL) {
            ASSERT_EQ(temporaries(dir.path()).size(), 1u);
            dir.write("small.gsi", kGsi);
            ASSERT_EQ(run(dir.path(), {"small.gsi", "--to", "sdr", "small.sdr"}).status, 0);
        }
        EXPECT_TRUE(temporaries(dir.path()).empty());
    }
}

TEST(ConvertDump, TabsLineEndsAndBackslashesInAValueAreEscaped) {
    UnattendedUi ui;
    Editor ed(ui);
    ed.StringGrid.setRowCount(3);
    ed.StringGrid.enabled = true;
    ed.StringGrid.setRow(1, {"1", "A\tB", "лево", "1.00000", "90.00000", "10.000", "1.500", "-", "пикет",
                             "line\r\nend"});
    ed.StringGrid.setRow(2, {"2", "C:\\t", "лево", "", "", "", "", "", "пикет", "\\"});
    ed.JobName = "JOB\t1";
    ed.protocol.lines = {"№ п/п 1 - \tx"};
    std::string dump = dumpText(ed);
    EXPECT_NE(dump.find("[measurements] rows=2 enabled=1\n"
                        "1\tA\\tB\tлево\t1.00000\t90.00000\t10.000\t1.500\t-\tпикет\tline\\r\\nend\n"
                        "2\tC:\\\\t\tлево\t\t\t\t\t\tпикет\t\\\\\n"
                        "[coordinates]"),
              std::string::npos)
        << dump;
    EXPECT_NE(dump.find("\nJobName=JOB\\t1\n"), std::string::npos);
    EXPECT_NE(dump.find("\n№ п/п 1 - \\tx\n"), std::string::npos);
}

}  // namespace
}  // namespace ostrel
