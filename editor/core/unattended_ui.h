// The editor run without a person: the command-line tool, the benchmarks and
// the fuzz targets. Message boxes are counted and, when a log is given,
// written to it as "title: text" lines; each is answered Ok (a question Yes).
// Dialogs are cancelled and progress is not shown.
#pragma once

#include <iosfwd>
#include <string>

#include "core/ui.h"

namespace ostrel {

class UnattendedUi : public Ui {
public:
    explicit UnattendedUi(std::ostream* log = nullptr) : m_log(log) {}

    MsgAnswer messageBox(const std::string& title, const std::string& text, MsgIcon icon,
                         MsgButtons buttons) override;
    std::optional<std::string> inputBox(const std::string&, const std::string&,
                                        const std::string&) override {
        return std::nullopt;
    }
    FileDialogResult openDialog(const FileDialogRequest&) override { return {}; }
    FileDialogResult saveDialog(const FileDialogRequest&) override { return {}; }
    void progressShow(const std::string&) override {}
    void progressSetMax(long long) override {}
    void progressSetPosition(long long) override {}
    void progressHide() override {}
    void progressCentre(bool) override {}
    void busyCursor(bool) override {}

    // Boxes shown so far; a load that could not read its file shows one.
    int messages() const { return m_messages; }
    // Whether any of them carried the error icon.
    bool errorShown() const { return m_errorShown; }
    // "title: text" of the latest box, empty before the first.
    const std::string& lastMessage() const { return m_lastMessage; }

private:
    std::ostream* m_log;
    int m_messages = 0;
    bool m_errorShown = false;
    std::string m_lastMessage;
};

}  // namespace ostrel
