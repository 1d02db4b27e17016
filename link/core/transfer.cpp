// Receiving, sending and the M5 conversion of the download window.
//
// Everything runs on the window's thread. A reception waits with the port
// open; each poll hands the bytes that arrived since the last one to
// portReceivedData as one chunk, which writes it whole before the next poll.
// A send never blocks the window: each poll hands the port as many lines as
// it takes within a short slice of time, and a line that the instrument holds
// back with XOFF simply waits for later polls, up to its timeout.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

#include "core/download.h"
#include "core/m5convert.h"

namespace tachlink {

namespace {

namespace fs = std::filesystem;

// Today as "yymmdd".
std::string dateName(const std::tm& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d%02d%02d", ((t.tm_year % 100) + 100) % 100,
                  t.tm_mon + 1, t.tm_mday);
    return text;
}

std::string fileNameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folder of a file, without a trailing "/" except for the root.
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool hasExtension(const std::string& path) {
    const std::size_t dot = fileNameOf(path).rfind('.');
    return dot != std::string::npos && dot > 0;
}

bool pathExists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// Reads a whole file; 0, or the system's error number.
int readWholeFile(const std::string& path, std::string& out) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return errno;
    char buffer[1 << 16];
    std::size_t n = 0;
    errno = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) out.append(buffer, n);
    const int err = std::ferror(file) ? (errno != 0 ? errno : EIO) : 0;
    std::fclose(file);
    return err;
}

// Writes and flushes; 0, or the system's error number.
int writeAll(std::FILE* file, std::string_view bytes) {
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fflush(file) != 0)
        return errno != 0 ? errno : EIO;
    return 0;
}

// Whether a file can be written at `path`: 0, or the system's error number.
// A file that is not there yet is created for the test and removed again, so
// that a reception that never gets data leaves nothing behind.
int checkWritable(const std::string& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
        ::close(fd);
        ::unlink(path.c_str());
        return 0;
    }
    if (errno != EEXIST) return errno;
    fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno;
    ::close(fd);
    return 0;
}

std::string_view withoutLineEnd(std::string_view line) {
    if (line.size() >= 2 && line.substr(line.size() - 2) == "\r\n") line.remove_suffix(2);
    return line;
}

}  // namespace

DownloadCore::~DownloadCore() {
    if (m_receiveFile == nullptr) return;
    // The windows may be gone by now: a failure is noted, not shown.
    if (closeReceiveFile() != 0) m_state->ReceiveInterrupted = true;
    m_state->ReceiveDone = 1;
}

std::chrono::steady_clock::time_point DownloadCore::clock() const {
    return now ? now() : std::chrono::steady_clock::now();
}

bool DownloadCore::waiting() const {
    return m_port->isOpen() && m_state->LinkIdle && !m_send;
}

void DownloadCore::fileError(std::string_view what, const std::string& name, int err) {
    error(std::string(what) + name + ":\r\n" + std::strerror(err));
}

// --- receiving

void DownloadCore::startReceive() {
    if (!m_state->LinkIdle || m_send) return;
    const int profileIndex = profile();
    FileRequest request;
    request.filter = std::string(kReceiveFilters[profileIndex]);
    request.initialDir = m_state->WorkFolder;
    if (today) request.fileName = dateName(today());
    request.defaultExt = receiveExtension(profileIndex);
    const std::optional<std::string> chosen = m_ui->saveFile(request);
    // A reception that began while the dialog was up goes on undisturbed.
    if (!m_state->LinkIdle || m_send) return;

    ReceivedChunkCount = 0;
    m_state->ProfileIndex = profileIndex;
    if (!chosen || chosen->empty()) {
        // Cancelling a second choice keeps a waiting port waiting for the
        // first file: a chunk must never find the reception without one.
        if (!m_port->isOpen()) m_state->TransferFileName.clear();
        return;
    }
    // The editor opens a received file by its extension.
    const std::string target = hasExtension(*chosen) ? *chosen : *chosen + request.defaultExt;
    // A target that cannot be written is refused now, before the instrument
    // is told to send, not when its data arrives.
    if (const int err = checkWritable(target)) {
        if (!m_port->isOpen()) m_state->TransferFileName.clear();
        fileError(kCannotCreate, target, err);
        return;
    }
    m_state->TransferFileName = target;
    if (m_port->open(portSettings))
        Status = std::string(kWaitingStatus);
    else
        openFailed();
    if (m_state->RememberLastFolder) {
        const std::string folder = folderOf(m_state->TransferFileName);
        if (!folder.empty()) m_state->WorkFolder = folder;
    }
    m_state->LinkIdle = true;
}

void DownloadCore::portReceivedData(std::string_view chunk) {
    if (chunk.empty() || m_send) return;
    if (m_state->LinkIdle) {
        if (m_console) m_console->clear();
        SetControlsEnabled(false);
        const std::string name = m_state->TransferFileName;
        m_receiveFile = name.empty() ? nullptr : std::fopen(name.c_str(), "wb");
        if (m_receiveFile == nullptr) {
            const int err = name.empty() ? ENOENT : errno;
            endReception(ReceiveEnd::Failed);
            fileError(kCannotCreate, name, err);
            return;
        }
        m_state->ReceivedFileName = name;
        m_state->ReceiveDone = 0;
        // Until the end marker arrives.
        m_state->ReceiveInterrupted = true;
        m_receivedBytes = 0;
        m_receiving = true;
        m_state->LinkIdle = false;
        ExitLink = std::string(kStopLink);
        m_framer.emplace(m_state->ProfileIndex);
    }
    if (m_receiveFile == nullptr || !m_framer) return;

    Status = std::string(kReceivingStatus) + std::to_string(ReceivedChunkCount);
    const ReceiveFramer::Result framed = m_framer->feed(chunk);
    if (framed.acknowledge) m_port->write(kLeicaAcknowledge, kAcknowledgeTimeoutMs);
    if (!framed.data.empty()) {
        if (const int err = writeAll(m_receiveFile, framed.data)) {
            const std::string name = m_state->ReceivedFileName;
            // The file failed already; its close has nothing more to say.
            std::fclose(m_receiveFile);
            m_receiveFile = nullptr;
            endReception(ReceiveEnd::Failed);
            fileError(kCannotWrite, name, err);
            return;
        }
        m_receivedBytes += static_cast<long long>(framed.data.size());
        if (m_console) m_console->addText(framed.data);
    }
    if (framed.data.find('\r') != std::string::npos) ++ReceivedChunkCount;
    if (framed.end) endReception(ReceiveEnd::Marker);
}

void DownloadCore::FinishReceive() { endReception(ReceiveEnd::Stopped); }

void DownloadCore::endReception(ReceiveEnd how) {
    m_state->LinkIdle = true;
    if (m_send) {
        // The instrument gets no half line: whatever is queued or still in
        // the driver is thrown away before the port closes.
        m_port->discardOutput();
        if (m_port->isOpen()) m_port->close();
        CloseReceiveFile();
        endSend(how == ReceiveEnd::Lost ? SendEnd::Lost : SendEnd::Stopped);
        return;
    }
    if (m_port->isOpen()) m_port->close();
    const bool hadFile = m_receiving;
    m_receiving = false;
    // A terminal has no end marker: the user's stop is its end.
    const bool complete = how == ReceiveEnd::Marker ||
                          (how == ReceiveEnd::Stopped && m_state->ProfileIndex == kTerminalProfile);
    if (hadFile && complete) m_state->ReceiveInterrupted = false;
    const bool closed = CloseReceiveFile();
    if (!hadFile || (closed && complete))
        Status = std::string(kReceiveFinished);
    else if (how == ReceiveEnd::Lost)
        Status = std::string(kReceiveLost) + std::to_string(m_receivedBytes);
    else
        Status = std::string(kReceiveStopped) + std::to_string(m_receivedBytes);
    SetControlsEnabled(true);
    ExitLink = std::string(kExitLink);
}

bool DownloadCore::CloseReceiveFile() {
    const int err = closeReceiveFile();
    m_state->ReceiveDone = 1;
    if (err == 0) return true;
    m_state->ReceiveInterrupted = true;
    fileError(kCannotWrite, m_state->ReceivedFileName, err);
    return false;
}

int DownloadCore::closeReceiveFile() {
    int err = 0;
    if (m_receiveFile != nullptr) {
        // Bytes held back as a possible end marker were data after all.
        if (m_framer) {
            const std::string held = m_framer->flush();
            err = writeAll(m_receiveFile, held);
            if (err == 0) m_receivedBytes += static_cast<long long>(held.size());
        }
        errno = 0;
        if (std::fclose(m_receiveFile) != 0 && err == 0) err = errno != 0 ? errno : EIO;
        m_receiveFile = nullptr;
    }
    m_framer.reset();
    return err;
}

void DownloadCore::openFailed() {
    error(openFailureText(portSettings.portName, m_port->openFailure()));
}

void DownloadCore::portLost() {
    if (!m_state->LinkIdle) {
        endReception(ReceiveEnd::Lost);
    } else {
        m_port->close();
        Status = std::string(kWaitLost);
    }
}

bool DownloadCore::poll() {
    if (m_send) return pollSend();
    if (!m_port->isOpen()) return false;
    bool changed = false;
    const std::string chunk = m_port->readAvailable();
    if (!chunk.empty()) {
        portReceivedData(chunk);
        changed = true;
    }
    if (m_port->isOpen() && m_port->lost()) {
        portLost();
        changed = true;
    }
    return changed;
}

// --- sending

void DownloadCore::startSend() {
    if (!m_state->LinkIdle || m_send) return;
    m_state->ProfileIndex = profile();
    FileRequest request;
    request.filter = std::string(kSendFilters[m_state->ProfileIndex]);
    request.initialDir = m_state->WorkFolder;
    const std::optional<std::string> chosen = m_ui->openFile(request);
    if (!chosen || chosen->empty() || !pathExists(*chosen)) return;
    if (!m_state->LinkIdle || m_send) return;
    // The path keeps its case: this file system tells Job.txt from job.txt.
    m_state->TransferFileName = *chosen;
    if (m_ui->messageBox(Caption, std::string(kSendQuestion), MsgIcon::Warning,
                         MsgButtons::YesNo) != MsgAnswer::Yes)
        return;
    // A reception that began while the question was up goes on undisturbed.
    if (!m_state->LinkIdle || m_send) return;

    // Built in place: the lines point into the text. (An empty one assigned,
    // not emplace()d: clang does not yet see a nested struct with member
    // initialisers as default-constructible there.)
    m_send = Send{};
    if (const int err = readWholeFile(*chosen, m_send->text)) {
        m_send.reset();
        m_state->TransferFileName.clear();
        fileError(kCannotRead, *chosen, err);
        return;
    }
    m_send->lines = splitLines(m_send->text);

    m_state->LinkIdle = false;
    if (m_console) m_console->clear();
    SetControlsEnabled(false);
    ExitLink = std::string(kStopLink);
    GaugeMax = static_cast<int>(m_send->lines.size());
    GaugePosition = 0;
    GaugeVisible = true;

    if (!m_port->isOpen() && !m_port->open(portSettings)) {
        // Nothing can reach the instrument; saying the send ended would
        // claim otherwise.
        m_send.reset();
        GaugeVisible = false;
        SetControlsEnabled(true);
        ExitLink = std::string(kExitLink);
        m_state->TransferFileName.clear();
        m_state->LinkIdle = true;
        openFailed();
        return;
    }
    m_send->since = clock();
}

void DownloadCore::startStep() {
    Send& s = *m_send;
    const std::size_t n = s.lines.size();
    std::string bytes;
    if (s.step == 0) {
        bytes = std::string(sendStart(m_state->ProfileIndex));
    } else if (s.step <= n) {
        GaugePosition = static_cast<int>(s.step - 1);
        bytes = sendLine(m_state->ProfileIndex, s.lines[s.step - 1]);
    } else {
        bytes = std::string(sendTrailer(m_state->ProfileIndex));
    }
    if (bytes.empty()) {
        ++s.step;
        return;
    }
    s.current = std::move(bytes);
    s.inFlight = true;
    s.handed = false;
    s.since = clock();
}

void DownloadCore::finishStep(bool written) {
    Send& s = *m_send;
    const std::size_t n = s.lines.size();
    if (s.step >= 1 && s.step <= n) {
        if (written) {
            ++s.sentLines;
            const std::size_t percent = (s.step - 1) * 100 / n;
            Status = std::string(kSendingStatus) + std::to_string(percent) + "%";
        } else {
            ++s.failedLines;
        }
        if (m_console) m_console->addLine(withoutLineEnd(s.current));
    }
    s.inFlight = false;
    ++s.step;
}

bool DownloadCore::pollSend() {
    // Whatever the instrument says during a send belongs to no file.
    m_port->readAvailable();
    if (!m_port->isOpen() || m_port->lost()) {
        m_port->discardOutput();
        endSend(SendEnd::Lost);
        return true;
    }
    const auto timeout = std::chrono::milliseconds(SendLineTimeoutMs);
    const auto sliceEnd = clock() + std::chrono::milliseconds(kSendSliceMs);
    // Waiting for the driver to empty spins on the real clock within the
    // slice, whatever clock paces the send.
    const auto spinEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSendSliceMs);
    const std::size_t trailerStep = m_send->lines.size() + 1;
    bool changed = false;
    for (;;) {
        Send& s = *m_send;
        if (s.inFlight) {
            if (!s.handed) {
                // Whole steps only: the previous one must be on the wire
                // before this one goes to the driver.
                if (s.afterBytes && !m_port->outputDrained()) {
                    if (clock() - s.since >= timeout) {
                        // Nothing of it was handed over.
                        finishStep(false);
                        changed = true;
                        continue;
                    }
                    if (std::chrono::steady_clock::now() >= spinEnd) return changed;
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    continue;
                }
                s.handed = true;
                changed = true;
                if (!m_port->startWrite(s.current)) {
                    finishStep(false);
                    continue;
                }
                s.afterBytes = true;
            }
            if (m_port->pendingWrite() == 0) {
                finishStep(true);
                changed = true;
                continue;
            }
            if (clock() - s.since < timeout) return changed;
            if (m_port->unsentBytes() >= s.current.size()) {
                // Held back too long and none of it on the wire: the step is
                // taken back whole and counts as not sent.
                m_port->dropPendingWrite();
                if (!m_port->outputDrained()) m_port->discardOutput();
                finishStep(false);
                changed = true;
                continue;
            }
            // The instrument paused in the middle of the step and has its
            // start: the rest follows when it goes on, rather than the next
            // line being glued to a cut one. The stop link ends the wait.
            s.since = clock();
            return changed;
        }
        if (s.step > trailerStep) {
            // All handed over; the port closes once the driver has put the
            // last bytes on the wire.
            if (!s.draining) {
                s.draining = true;
                s.since = clock();
            }
            if (m_port->outputDrained()) {
                endSend(SendEnd::Finished);
                return true;
            }
            if (clock() - s.since >= timeout) {
                m_port->discardOutput();
                endSend(SendEnd::Finished);
                return true;
            }
            return changed;
        }
        if (clock() >= sliceEnd) return changed;
        startStep();
        changed = true;
    }
}

void DownloadCore::endSend(SendEnd how) {
    const int failed = m_send ? m_send->failedLines : 0;
    const int sent = m_send ? m_send->sentLines : 0;
    m_send.reset();
    GaugeVisible = false;
    GaugePosition = 0;
    // Whatever was still queued has been dropped by now; flushing here would
    // also throw away bytes the line has taken but not yet delivered.
    if (m_port->isOpen()) m_port->close();
    switch (how) {
        case SendEnd::Finished:
            // A send that lost lines must not read as a clean one.
            Status = failed > 0 ? std::string(kSendFinishedNotSent) + std::to_string(failed)
                                : std::string(kSendFinished);
            break;
        case SendEnd::Stopped:
            Status = std::string(kSendStopped) + std::to_string(sent);
            break;
        case SendEnd::Lost:
            Status = std::string(kSendLost) + std::to_string(sent);
            break;
    }
    SetControlsEnabled(true);
    ExitLink = std::string(kExitLink);
    m_state->TransferFileName.clear();
    m_state->LinkIdle = true;
}

// --- the M5 conversion

void DownloadCore::ConvertM5() {
    FileRequest request;
    request.filter = std::string(kM5Filter);
    request.initialDir = m_state->WorkFolder;
    const std::optional<std::string> chosen = m_ui->openFile(request);
    if (!chosen || chosen->empty() || !pathExists(*chosen)) return;

    std::string text;
    if (const int err = readWholeFile(*chosen, text)) {
        fileError(kCannotRead, *chosen, err);
        return;
    }
    const std::string name = fileNameOf(*chosen);
    const std::size_t dot = name.rfind('.');
    const bool dat = dot != std::string::npos && lowerCaseName(name.substr(dot)) == ".dat";
    const std::string points = convertM5(text, dat);

    // A new file every time: created only when no file has that name, so a
    // name taken in between moves on to the next number.
    std::string target;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        target = m5OutputName(*chosen, pathExists);
        std::FILE* file = std::fopen(target.c_str(), "wbx");
        if (file == nullptr) {
            const int err = errno;
            if (err == EEXIST) continue;
            fileError(kCannotCreate, target, err);
            return;
        }
        int err = writeAll(file, points);
        if (std::fclose(file) != 0 && err == 0) err = errno != 0 ? errno : EIO;
        if (err != 0) {
            std::remove(target.c_str());
            fileError(kCannotWrite, target, err);
            return;
        }
        m_ui->messageBox(Caption, "Файл " + name + " конвертирован в " + fileNameOf(target) + " !",
                         MsgIcon::Warning, MsgButtons::Ok);
        return;
    }
}

}  // namespace tachlink
