#include "core/saveframe.h"

#include "core/codec.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/files.h"
#include "core/numbers.h"

namespace ostrel {

namespace {

// Written out whenever the writer has produced this much.
constexpr size_t kFlushSize = size_t(1) << 20;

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
    ed.ui().busyCursor(true);
    ed.ui().progressShow(std::string(kSavingCaption));
    ed.ui().progressSetMax(ed.StringGrid.rowCount());
    if (m_options.reports) {
        m_savedProtocol = ed.protocol;
        ed.protocol.begin(kExportProtocolCaption);
    }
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
    size_t done = 0;
    while (!m_error && done < m_out.size()) {
        ssize_t n = ::write(m_fd, m_out.data() + done, m_out.size() - done);
        if (n < 0) {
            if (errno != EINTR) m_error = errno;
            continue;
        }
        done += size_t(n);
    }
    m_out.clear();
}

void SaveFrame::discard() {
    m_finished = true;
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    ::unlink(m_temp.c_str());
    m_out.clear();
    m_editor.ui().busyCursor(false);
    m_editor.ui().progressHide();
    if (m_options.reports) m_editor.protocol = std::move(m_savedProtocol);
}

bool SaveFrame::finish() {
    if (m_finished) return false;
    Editor& ed = m_editor;
    flush();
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

ObservationTexts observationTexts(SaveFrame& frame, const std::string_view* cells, int row,
                                  bool reduced) {
    ObservationTexts t;
    t.hz = reformatFixed(cells[ColHz], 5).value_or("");
    if (t.hz.empty()) frame.report(row, kSuffixHz);
    t.second = reformatFixed(cells[ColV], reduced ? 3 : 5).value_or("");
    if (t.second.empty()) frame.report(row, kSuffixV);
    t.third = reformatFixed(cells[ColDist], 3).value_or("");
    if (t.third == "0.000") t.third.clear();
    if (t.third.empty()) frame.report(row, kSuffixDist);
    t.reflector = reformatFixed(cells[ColReflector], 3).value_or("");
    if (t.reflector.empty()) frame.report(row, kSuffixReflector);
    return t;
}

void appendDosNameField(std::string& out, SaveFrame& frame, std::string_view cell, int row,
                        std::string_view suffix) {
    size_t from = out.size();
    appendToCp1251(out, cell);
    if (out.size() == from) {
        frame.report(row, suffix);
        out += "???";
        return;
    }
    winToDosInPlace(out, from);
}

}  // namespace ostrel
