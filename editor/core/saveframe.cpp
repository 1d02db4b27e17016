#include "core/saveframe.h"

#include "core/codec.h"

#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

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

void showError(Editor& ed, int error) {
    ed.ui().messageBox("Ошибка...",
                       "Не удалось сохранить файл " + ed.SaveFileName + " : " + std::strerror(error),
                       MsgIcon::Error, MsgButtons::Ok);
}

}  // namespace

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

SaveFrame::SaveFrame(Editor& ed, SaveOptions options) : m_editor(ed), m_options(options) {
    if (ed.SaveFileName.empty()) return;

    // A link is followed, so the file it points to gets the new content.
    m_target = ed.SaveFileName;
    struct stat st {};
    if (::lstat(m_target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = ::realpath(m_target.c_str(), nullptr)) {
            m_target = real;
            std::free(real);
        }
    }
    bool exists = ::stat(m_target.c_str(), &st) == 0;
    std::string folder = folderOf(m_target);
    std::string_view name = fileNamePart(m_target);
    int error = 0;
    if (name.empty() || (exists && S_ISDIR(st.st_mode))) {
        error = EISDIR;
    } else if (exists && ::access(m_target.c_str(), W_OK) != 0) {
        error = errno;  // a file the user may not change is not replaced either
    } else if (long max = ::pathconf(folder.c_str(), _PC_NAME_MAX); max > 0 && long(name.size()) > max) {
        error = ENAMETOOLONG;
    }
    if (!error) {
        static unsigned counter = 0;
        for (int attempt = 0; attempt < 100; ++attempt) {
            m_temp = folder + "/.ostrel-" + formatInt(::getpid()) + "-" + formatInt(++counter) + ".tmp";
            m_fd = ::open(m_temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (m_fd >= 0 || errno != EEXIST) break;
        }
        if (m_fd < 0) error = errno;
    }
    if (error) {
        showError(ed, error);
        return;
    }
    // The replaced file keeps its permissions.
    if (exists) (void)::fchmod(m_fd, st.st_mode & 07777);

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
        m_savedProtocol = std::move(ed.protocol);
        ed.protocol.begin(kExportProtocolCaption);
    }
    ed.ui().busyCursor(true);
    m_busy = true;
    ed.ui().progressShow(std::string(kSavingCaption));
    ed.ui().progressSetMax(ed.StringGrid.rowCount());
    guard.done = true;
}

SaveFrame::~SaveFrame() {
    if (!m_finished) discard();
}

void SaveFrame::line(std::string_view bytes) {
    m_out += bytes;
    m_out += "\r\n";
}

void SaveFrame::report(int row, std::string_view suffix) { m_editor.protocol.add(row, suffix); }

void SaveFrame::rowDone(int row) {
    m_editor.ui().progressSetPosition(row);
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
    ::unlink(m_temp.c_str());
    m_out.clear();
    if (m_busy) {
        m_editor.ui().busyCursor(false);
        m_editor.ui().progressHide();
        m_busy = false;
    }
    if (m_options.reports) m_editor.protocol = std::move(m_savedProtocol);
}

bool SaveFrame::finish() {
    if (m_finished) return false;
    Editor& ed = m_editor;
    writeRest();
    if (!m_error && ::fsync(m_fd) != 0 && errno != EINVAL) m_error = errno;
    if (::close(m_fd) != 0 && !m_error) m_error = errno;
    m_fd = -1;
    if (!m_error && ::rename(m_temp.c_str(), m_target.c_str()) != 0) m_error = errno;
    if (m_error) {
        int error = m_error;
        discard();
        showError(ed, error);
        return false;
    }
    m_finished = true;
    ed.ui().busyCursor(false);
    ed.ui().progressHide();
    m_busy = false;
    ed.markSaveWritten();
    if (m_options.reports) {
        ed.Caption = "Ostrel -> " + std::string(fileNamePart(ed.SaveFileName));
        ed.LastSaveName = ed.SaveFileName;
        ed.SaveFileName.clear();
        ed.protocol.finish();
    }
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
    hz = fixedText(cells[ColHz], 5, m_formatted[0]);
    if (hz.empty()) frame.report(row, kSuffixHz);
    second = fixedText(cells[ColV], reduced ? 3 : 5, m_formatted[1]);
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
