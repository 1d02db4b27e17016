// Every question the editor asks a person goes through this interface: the
// Qt window answers with dialogs, the command-line tool answers on its own,
// tests answer from a script.
#pragma once

#include <optional>
#include <string>

namespace ostrel {

enum class MsgIcon { None, Error, Warning, Question, Information };
enum class MsgButtons { Ok, YesNo, YesNoCancel };
enum class MsgAnswer { Ok, Yes, No, Cancel };

struct FileDialogRequest {
    std::string title;
    // Pairs of description and pattern separated by "|", ending with "|",
    // e.g. "Файл Sokkia (формат SDR33/31) (*.sdr)|*.sdr|".
    std::string filter;
    int filterIndex = 1;  // counted from 1
    std::string initialDir;
    std::string defaultExt;
    std::string fileName;
};

struct FileDialogResult {
    bool accepted = false;
    std::string path;
    int filterIndex = 1;
};

class Ui {
public:
    virtual ~Ui() = default;

    virtual MsgAnswer messageBox(const std::string& title, const std::string& text, MsgIcon icon,
                                 MsgButtons buttons) = 0;
    // An input box; nothing when the person cancels.
    virtual std::optional<std::string> inputBox(const std::string& title,
                                                const std::string& prompt,
                                                const std::string& value) = 0;
    virtual FileDialogResult openDialog(const FileDialogRequest& request) = 0;
    virtual FileDialogResult saveDialog(const FileDialogRequest& request) = 0;

    // The progress window: shown with a caption, "0 %" and an empty bar.
    virtual void progressShow(const std::string& caption) = 0;
    virtual void progressSetMax(long long max) = 0;
    // Called on every row; the view decides when a repaint is worth it.
    virtual void progressSetPosition(long long position) = 0;
    virtual void progressHide() = 0;
    // Centred on the screen (the start-up load) or at its normal place.
    virtual void progressCentre(bool centred) = 0;

    virtual void busyCursor(bool on) = 0;

    // The colour dialog preset to `color` (red in the lowest byte); the
    // chosen colour, or nothing when the person cancels. A Ui without one
    // answers nothing.
    virtual std::optional<unsigned> colorDialog(unsigned color) { return std::nullopt; }
    // The folder dialog with its caption and title, preset to `folder`; the
    // chosen folder, or nothing when the person cancels.
    virtual std::optional<std::string> folderDialog(const std::string& caption,
                                                    const std::string& title,
                                                    const std::string& folder) {
        return std::nullopt;
    }
};

// The progress window for the life of a scope: shown with a caption and a
// maximum at the start, hidden at the end however the scope is left (an
// exception out of a long pass must not leave the window standing).
class ProgressScope {
public:
    ProgressScope(Ui& ui, const std::string& caption, long long max) : m_ui(ui) {
        ui.progressShow(caption);
        ui.progressSetMax(max);
    }
    ~ProgressScope() { m_ui.progressHide(); }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

    void step(long long position) { m_ui.progressSetPosition(position); }

private:
    Ui& m_ui;
};

// Integer part of 100 * position / max; 0 when max is 0; a position above the
// maximum counts as the maximum.
int progressPercent(long long position, long long max);

// "%d %%" of the percentage: the number, a blank and "%".
std::string progressText(int percent);

}  // namespace ostrel
