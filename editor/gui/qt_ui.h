// The editor's questions answered with Qt dialogs, and its progress shown in
// the progress window.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "core/ui.h"

class QFileDialog;
class QWidget;
class ProgressWindow;

class QtUi : public ostrel::Ui {
public:
    // `owner` parents the dialogs; `progress` is the progress window.
    QtUi(QWidget* owner, ProgressWindow* progress);

    ostrel::MsgAnswer messageBox(const std::string& title, const std::string& text,
                                 ostrel::MsgIcon icon, ostrel::MsgButtons buttons) override;
    std::optional<std::string> inputBox(const std::string& title, const std::string& prompt,
                                        const std::string& value) override;
    ostrel::FileDialogResult openDialog(const ostrel::FileDialogRequest& request) override;
    ostrel::FileDialogResult saveDialog(const ostrel::FileDialogRequest& request) override;

    void progressShow(const std::string& caption) override;
    void progressSetMax(long long max) override;
    void progressSetPosition(long long position) override;
    void progressHide() override;
    void progressCentre(bool centred) override;

    void busyCursor(bool on) override;

    std::optional<unsigned> colorDialog(unsigned color) override;
    std::optional<std::string> folderDialog(const std::string& caption, const std::string& title,
                                            const std::string& folder) override;

    // Stand-ins for the real dialogs, for tests and scripted runs: when set,
    // they are asked instead of showing a window.
    std::function<ostrel::FileDialogResult(const ostrel::FileDialogRequest&)> openDialogHook;
    std::function<ostrel::FileDialogResult(const ostrel::FileDialogRequest&)> saveDialogHook;
    std::function<ostrel::MsgAnswer(const std::string& title, const std::string& text,
                                    ostrel::MsgIcon, ostrel::MsgButtons)>
        messageBoxHook;
    std::function<std::optional<std::string>(const std::string& title, const std::string& prompt,
                                             const std::string& value)>
        inputBoxHook;
    std::function<std::optional<unsigned>(unsigned color)> colorDialogHook;
    std::function<std::optional<std::string>(const std::string& caption, const std::string& title,
                                             const std::string& folder)>
        folderDialogHook;
    // Called before the progress window shows: the window may take down what
    // belongs to the job before this one.
    std::function<void()> progressStarting;
    // Called with the input dialog before it is shown (tests look at it).
    std::function<void(QWidget& dialog)> inputBoxShown;

private:
    ostrel::FileDialogResult fileDialog(const ostrel::FileDialogRequest& request, bool save);

    QWidget* m_owner;
    ProgressWindow* m_progress;
    int m_busy = 0;
};

// The file dialog's name filters from a filter text of description and
// pattern pairs ("Файл Sokkia (формат SDR33/31) (*.sdr)|*.sdr|"): the
// description loses its own trailing "(...)" and gets the patterns in Qt's
// form, "Файл Sokkia (формат SDR33/31) (*.sdr)".
QStringList nameFiltersFromFilterText(const std::string& filter);

// Sets a file dialog up for a request: name filters, the filter of the
// request's index (from 1; an index outside the list selects none), folder,
// proposed name and default suffix. A save dialog asks before it lets the
// person pick an existing file.
void setUpFileDialog(QFileDialog& dialog, const ostrel::FileDialogRequest& request, bool save);
// The index (from 1) of the filter the person left chosen in the dialog;
// `fallback` when the dialog names none of its filters.
int chosenFilterIndex(const QFileDialog& dialog, int fallback);

// Widens `window` so that its title is not cut in the title bar.
void fitTitle(QWidget& window);

// A path as the file system spells it, and back.
std::string pathToNative(const QString& path);
QString pathFromNative(const std::string& path);
