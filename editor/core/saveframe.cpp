#include "core/saveframe.h"

#include "core/codec.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <iterator>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <system_error>
#include <thread>
#include <vector>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "core/cells.h"
#include "core/document.h"
#include "core/files.h"
#include "core/numbers.h"

namespace ostrel {

namespace {

// Written out whenever the writer has produced this much.
constexpr size_t kFlushSize = size_t(1) << 20;

// Disk writeback of a large file is started every this many bytes.
constexpr off_t kWritebackStep = off_t(8) << 20;

// Writes all of `bytes` at the file's position; 0 or the system's error.
int writeAll(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                // A standard stream the caller left non-blocking: wait for room.
                pollfd p{fd, POLLOUT, 0};
                if (::poll(&p, 1, -1) >= 0 || errno == EINTR) continue;
            }
            return errno;
        }
        done += size_t(n);
    }
    return 0;
}

// The folder part of a path, for the temporary file beside the target.
std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

void showError(const SaveTarget& output, const std::string& reason) {
    output.ui.messageBox("Ошибка...", "Не удалось сохранить файл " + output.fileName + " : " + reason,
                       MsgIcon::Error, MsgButtons::Ok);
}

void showError(const SaveTarget& output, int error) { showError(output, std::strerror(error)); }

constexpr std::string_view kTempPrefix = ".ostrel-";
constexpr std::string_view kTempSuffix = ".tmp";

// The process id in a temporary file's name, for names of that form only.
std::optional<long long> temporaryFilePid(std::string_view name) {
    if (name.substr(0, kTempPrefix.size()) != kTempPrefix || name.size() <= kTempPrefix.size() + kTempSuffix.size() ||
        name.substr(name.size() - kTempSuffix.size()) != kTempSuffix)
        return std::nullopt;
    std::string_view middle = name.substr(kTempPrefix.size(), name.size() - kTempPrefix.size() - kTempSuffix.size());
    size_t dash = middle.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash > 10 || dash + 1 == middle.size()) return std::nullopt;
    long long pid = 0;
    for (size_t i = 0; i < middle.size(); ++i) {
        if (i == dash) continue;
        if (middle[i] < '0' || middle[i] > '9') return std::nullopt;
        if (i < dash) pid = pid * 10 + (middle[i] - '0');
    }
    if (pid < 1 || pid > INT_MAX) return std::nullopt;
    return pid;
}

// The standard stream a target names: /dev/stdout, /dev/stderr, /dev/fd/N,
// /proc/self/fd/N; -1 for any other name. Such a target is the descriptor the
// process already has (a terminal, a pipe, or a file the shell opened), so it
// is written where it stands rather than looked up again by name.
int standardStream(std::string_view path) {
    if (path == "/dev/stdout") return STDOUT_FILENO;
    if (path == "/dev/stderr") return STDERR_FILENO;
    for (std::string_view prefix : {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/")}) {
        if (path.substr(0, prefix.size()) != prefix || path.size() == prefix.size() || path.size() > prefix.size() + 6)
            continue;
        int fd = 0;
        for (char c : path.substr(prefix.size())) {
            if (c < '0' || c > '9') return -1;
            fd = fd * 10 + (c - '0');
        }
        return fd;
    }
    return -1;
}

// What an existing target is, links followed.
bool inPlaceKind(mode_t mode) { return S_ISCHR(mode) || S_ISFIFO(mode) || S_ISSOCK(mode); }

// Opens a device, FIFO or socket for writing where it stands; -1 and `error`.
int openInPlace(const std::string& path, mode_t mode, int& error) {
    if (S_ISSOCK(mode)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path.size() >= sizeof address.sun_path) {
            error = ENAMETOOLONG;
            return -1;
        }
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
        error = errno;
        if (fd >= 0) ::close(fd);
        return -1;
    }
    // A FIFO waits here until someone reads it, as any writer of a FIFO does.
    int fd;
    do fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) error = errno;
    return fd;
}

// The temporary file of the save in progress, for the signal handler. Only
// what a handler may touch: a fixed buffer and a lock-free flag.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};
char g_temporary[PATH_MAX + 64];
std::atomic<bool> g_temporarySet{false};
bool g_handlersInstalled[std::size(kEndingSignals)];
bool g_watching = false;

extern "C" void removeTemporaryAndEnd(int signal) {
    const int savedErrno = errno;
    if (g_temporarySet.load()) ::unlink(g_temporary);
    errno = savedErrno;
    // The handler was installed with SA_RESETHAND: once it returns, the
    // signal raised again ends the process as it would have without it.
    ::raise(signal);
}

// Installs the handler for each ending signal the process leaves at its
// default (one that a program or the shell handles or ignores stays so).
bool watchSignals() {
    if (g_watching) return false;  // a save within a save: the outer one is watched
    g_watching = true;
    g_temporarySet = false;
    for (size_t i = 0; i < std::size(kEndingSignals); ++i) {
        g_handlersInstalled[i] = false;
        struct sigaction current {};
        if (::sigaction(kEndingSignals[i], nullptr, &current) != 0 || current.sa_handler != SIG_DFL ||
            (current.sa_flags & SA_SIGINFO))
            continue;
        struct sigaction handler {};
        handler.sa_handler = removeTemporaryAndEnd;
        handler.sa_flags = SA_RESETHAND;
        sigemptyset(&handler.sa_mask);
        for (int other : kEndingSignals) sigaddset(&handler.sa_mask, other);
        g_handlersInstalled[i] = ::sigaction(kEndingSignals[i], &handler, nullptr) == 0;
    }
    return true;
}

// The temporary file the handler removes; empty: none.
void watchTemporary(const std::string& path) {
    g_temporarySet = false;
    if (path.empty() || path.size() >= sizeof g_temporary) return;
    std::memcpy(g_temporary, path.c_str(), path.size() + 1);
    g_temporarySet = true;
}

void unwatchSignals() {
    g_temporarySet = false;
    for (size_t i = 0; i < std::size(kEndingSignals); ++i) {
        if (!g_handlersInstalled[i]) continue;
        g_handlersInstalled[i] = false;
        struct sigaction current {};
        if (::sigaction(kEndingSignals[i], nullptr, &current) == 0 && current.sa_handler == removeTemporaryAndEnd) {
            struct sigaction standard {};
            standard.sa_handler = SIG_DFL;
            sigemptyset(&standard.sa_mask);
            ::sigaction(kEndingSignals[i], &standard, nullptr);
        }
    }
    g_watching = false;
}

// The replacement takes over the old file's owner and group (root can give
// any; anyone can give a group of their own) and then its mode, which a
// change of owner may have stripped of its set-id bits.
void keepOwnerAndMode(int fd, const struct stat& old) {
    struct stat mine {};
    if (::fstat(fd, &mine) == 0 && (mine.st_uid != old.st_uid || mine.st_gid != old.st_gid)) {
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) (void)::fchown(fd, uid_t(-1), old.st_gid);
    }
    (void)::fchmod(fd, old.st_mode & 07777);
}

}  // namespace

std::string temporaryFileName(long long pid, unsigned serial) {
    return std::string(kTempPrefix) + formatInt(pid) + "-" + formatInt(serial) + std::string(kTempSuffix);
}

bool writesInPlace(const std::string& path) {
    if (standardStream(path) >= 0) return true;
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && inPlaceKind(st.st_mode);
}

int removeStaleTemporaryFiles(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return 0;
    const int dirFd = ::dirfd(dir);
    const pid_t self = ::getpid();
    const uid_t user = ::geteuid();
    int removed = 0;
    while (dirent* entry = ::readdir(dir)) {
        auto pid = temporaryFilePid(entry->d_name);
        if (!pid || *pid == self) continue;
        // Only a process that is certainly gone: EPERM means it runs as another user.
        if (::kill(pid_t(*pid), 0) == 0 || errno != ESRCH) continue;
        struct stat st {};
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        if (user != 0 && st.st_uid != user) continue;
        if (::unlinkat(dirFd, entry->d_name, 0) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
}

// Writes the pieces of a large file on a thread of its own, so that the
// kernel copies pieces into the page cache while the writer formats the
// next ones: the writer waits only when it is kQueuedPieces pieces ahead.
// Every few megabytes the disk writeback of what is written is started, so
// the fsync at the end has little left to wait for. After the first error
// nothing more is written; the error is reported at the end.
class PieceWriter {
public:
    explicit PieceWriter(int fd) : m_fd(fd) {
        m_spare.reserve(kQueuedPieces + 1);  // the thread never allocates
        m_thread = std::thread([this] { run(); });
    }
    ~PieceWriter() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_work.notify_one();
        m_thread.join();
    }
    PieceWriter(const PieceWriter&) = delete;
    PieceWriter& operator=(const PieceWriter&) = delete;

    // Takes the bytes of `piece` to be written after those handed before;
    // `piece` comes back empty, with the room of an earlier piece.
    void hand(std::string& piece) {
        std::unique_lock lock(m_mutex);
        m_room.wait(lock, [this] { return m_queue.size() < kQueuedPieces; });
        m_queue.push_back(std::move(piece));
        piece.clear();
        if (!m_spare.empty()) {
            piece.swap(m_spare.back());
            m_spare.pop_back();
        }
        m_work.notify_one();
    }
    // Waits until everything handed is written; the first error, or 0.
    int drain() {
        std::unique_lock lock(m_mutex);
        m_room.wait(lock, [this] { return m_queue.empty() && !m_writing; });
        return m_error;
    }

private:
    static constexpr size_t kQueuedPieces = 4;

    void run() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_work.wait(lock, [this] { return !m_queue.empty() || m_stop; });
            if (m_queue.empty()) return;
            std::string piece = std::move(m_queue.front());
            m_queue.pop_front();
            m_writing = true;
            bool failed = m_error != 0;
            lock.unlock();
            int error = failed ? 0 : writeAll(m_fd, piece);
            if (!failed && !error) {
                m_written += off_t(piece.size());
                if (m_written - m_synced >= kWritebackStep) {
                    // Only a hint: the fsync at the end is what makes the file safe.
                    (void)::sync_file_range(m_fd, m_synced, m_written - m_synced, SYNC_FILE_RANGE_WRITE);
                    m_synced = m_written;
                }
            }
            piece.clear();
            lock.lock();
            if (!m_error) m_error = error;
            m_spare.push_back(std::move(piece));
            m_writing = false;
            m_room.notify_one();
        }
    }

    const int m_fd;
    std::mutex m_mutex;
    std::condition_variable m_work;  // a piece was handed, or stop
    std::condition_variable m_room;  // a piece was written
    std::deque<std::string> m_queue;  // handed, not yet written
    std::vector<std::string> m_spare;  // written pieces, their room kept for new ones
    bool m_writing = false;
    bool m_stop = false;
    int m_error = 0;
    off_t m_written = 0, m_synced = 0;  // the writer thread's own
    std::thread m_thread;
};

SaveFrame::SaveFrame(const SaveTarget& target, SaveOptions options)
    : m_output(target), m_options(options) {
    if (m_output.fileName.empty()) return;

    m_target = m_output.fileName;
    struct stat st {};
    bool exists = false;
    int error = 0;
    std::string reason;  // a reason in the program's own words
    if (int stream = standardStream(m_target); stream >= 0) {
        m_inPlace = true;
        m_fd = ::fcntl(stream, F_DUPFD_CLOEXEC, 3);
        if (m_fd < 0) error = errno;
    } else {
        // A link is followed, so the file it points to gets the new content.
        if (::lstat(m_target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
            if (char* real = ::realpath(m_target.c_str(), nullptr)) {
                m_target = real;
                std::free(real);
            }
        }
        exists = ::stat(m_target.c_str(), &st) == 0;
        std::string folder = folderOf(m_target);
        std::string_view name = fileNamePart(m_target);
        if (exists && inPlaceKind(st.st_mode)) {
            m_inPlace = true;
            m_fd = openInPlace(m_target, st.st_mode, error);
        } else if (exists && S_ISBLK(st.st_mode)) {
            reason = "не является обычным файлом";
        } else if (name.empty() || (exists && S_ISDIR(st.st_mode))) {
            error = EISDIR;
        } else if (exists && ::access(m_target.c_str(), W_OK) != 0) {
            error = errno;  // a file the user may not change is not replaced either
        } else if (long max = ::pathconf(folder.c_str(), _PC_NAME_MAX); max > 0 && long(name.size()) > max) {
            error = ENAMETOOLONG;
        } else {
            removeStaleTemporaryFiles(folder);
            createTemporary(folder, error);
        }
    }
    if (error || !reason.empty()) {
        if (m_watching) unwatchSignals();
        m_watching = false;
        if (error) showError(m_output, error);
        else showError(m_output, reason);
        return;
    }
    if (exists && !m_inPlace) keepOwnerAndMode(m_fd, st);

    m_ok = true;
    m_finished = false;
    // Out of memory below: no destructor runs for a constructor that throws,
    // so the temporary file goes here.
    struct Guard {
        SaveFrame& frame;
        bool done = false;
        ~Guard() { if (!done) frame.discard(); }
    } guard{*this};
    if (m_options.reports) {
        // Moved, not copied: a protocol of a million lines needs no second
        // copy. First, so that discard() always has it to put back.
        m_savedProtocol = std::move(m_output.protocol);
        m_output.protocol.begin(kExportProtocolCaption);
    }
    m_output.ui.busyCursor(true);
    m_busy = true;
    m_output.ui.progressShow(std::string(kSavingCaption));
    m_output.ui.progressSetMax(m_output.progressRows);
    guard.done = true;
}

// Creates the temporary file beside the target, with the signal handlers
// watching it from before it exists.
bool SaveFrame::createTemporary(const std::string& folder, int& error) {
    m_watching = watchSignals();
    static unsigned counter = 0;
    try {
        for (int attempt = 0; attempt < 100; ++attempt) {
            m_temp = folder + "/" + temporaryFileName(::getpid(), ++counter);
            if (m_watching) watchTemporary(m_temp);
            m_fd = ::open(m_temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (m_fd >= 0 || errno != EEXIST) break;
        }
    } catch (...) {
        // Out of memory for the name: no file was made, and the handlers go
        // back to what the program had (no destructor runs for the frame).
        if (m_watching) unwatchSignals();
        m_watching = false;
        throw;
    }
    if (m_fd >= 0) return true;
    error = errno;
    return false;
}

SaveFrame::~SaveFrame() {
    if (!m_finished) discard();
}

void SaveFrame::line(std::string_view bytes) {
    m_out += bytes;
    m_out += "\r\n";
}

void SaveFrame::report(int row, std::string_view suffix) { m_output.protocol.add(row, suffix); }

void SaveFrame::reportText(std::string line) { m_output.protocol.lines.push_back(std::move(line)); }

void SaveFrame::rowDone(int row) {
    m_output.ui.progressSetPosition(row);
    if (m_out.size() >= kFlushSize) flush();
}

void SaveFrame::flush() {
    if (!m_writer) {
        try {
            m_writer = std::make_unique<PieceWriter>(m_fd);
        } catch (const std::system_error&) {
            // No thread to be had: this piece is written here.
            if (!m_error) m_error = writeAll(m_fd, m_out);
            m_out.clear();
            return;
        }
    }
    m_writer->hand(m_out);
}

// The rest of the file after every piece handed to the writer thread; a
// small file, never flushed before, is written here in one go.
void SaveFrame::writeRest() {
    if (m_writer) {
        flush();
        int error = m_writer->drain();
        m_writer.reset();
        if (!m_error) m_error = error;
    } else if (!m_error) {
        m_error = writeAll(m_fd, m_out);
    }
    m_out.clear();
}

void SaveFrame::discard() {
    m_finished = true;
    m_writer.reset();  // the thread is done with the file before it is closed
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    if (!m_inPlace) ::unlink(m_temp.c_str());
    if (m_watching) unwatchSignals();
    m_watching = false;
    m_out.clear();
    if (m_busy) {
        m_output.ui.busyCursor(false);
        m_output.ui.progressHide();
        m_busy = false;
    }
    if (m_options.reports) m_output.protocol = std::move(m_savedProtocol);
}

bool SaveFrame::finish() {
    if (m_finished) return false;
    writeRest();
    if (!m_inPlace && !m_error && ::fsync(m_fd) != 0 && errno != EINVAL) m_error = errno;
    if (::close(m_fd) != 0 && !m_error) m_error = errno;
    m_fd = -1;
    if (!m_inPlace && !m_error && ::rename(m_temp.c_str(), m_target.c_str()) != 0) m_error = errno;
    if (m_error) {
        int error = m_error;
        discard();
        showError(m_output, error);
        return false;
    }
    m_finished = true;
    if (m_watching) unwatchSignals();
    m_watching = false;
    m_output.ui.busyCursor(false);
    m_output.ui.progressHide();
    m_busy = false;
    return true;
}

// A code cell in the file's bytes: blanks around it dropped, "-" is no code.
std::string codeField(std::string_view cell) {
    std::string code;
    appendCodeField(code, cell);
    return code;
}

void appendCodeField(std::string& out, std::string_view cell) {
    std::string_view code = trim(cell);
    if (code != "-") appendToCp1251(out, code);
}

// A name cell in CP866; "???" and a protocol line when it is empty.
std::string dosNameField(SaveFrame& frame, std::string_view cell, int row, std::string_view suffix) {
    std::string name;
    appendDosNameField(name, frame, cell, row, suffix);
    return name;
}

std::string_view distanceField(SaveFrame& frame, std::string_view cell, int row, std::string& storage) {
    std::string_view text = fixedText(cell, 3, storage);
    if (text == "0.000") text = {};
    if (text.empty()) frame.report(row, kSuffixDist);
    return text;
}

std::string_view reflectorHeightField(SaveFrame& frame, std::string_view cell, int row, std::string& storage) {
    std::string_view text = fixedText(cell, 3, storage);
    if (text.empty()) {
        frame.report(row, kSuffixReflector);
        return text;
    }
    // The height as written has three decimals: whole millimetres.
    auto mm = wholeMillimetres(text);
    if (mm ? *mm <= 1000 : parseNumber(text).value_or(0.0L) <= 1.0L) frame.report(row, kSuffixReflector);
    return text;
}

void ObservationTexts::read(SaveFrame& frame, const std::string_view* cells, int row, bool reduced) {
    hz = dmsCellText(cells[ColHz], m_formatted[0]);
    if (hz.empty()) frame.report(row, kSuffixHz);
    second = reduced ? fixedText(cells[ColV], 3, m_formatted[1]) : dmsCellText(cells[ColV], m_formatted[1]);
    if (second.empty()) frame.report(row, kSuffixV);
    third = distanceField(frame, cells[ColDist], row, m_formatted[2]);
    reflector = fixedText(cells[ColReflector], 3, m_formatted[3]);
    if (reflector.empty()) frame.report(row, kSuffixReflector);
}

void appendDosNameField(std::string& out, SaveFrame& frame, std::string_view cell, int row,
                        std::string_view suffix) {
    size_t from = out.size();
    appendToCp866(out, cell);
    if (out.size() == from) {
        frame.report(row, suffix);
        out += "???";
    }
}

}  // namespace ostrel
