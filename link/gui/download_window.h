// DownloadWindow: the link's main window. It forwards each event to the
// DownloadCore and shows what it finds there afterwards.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QTimer>

#include <memory>

#include "core/download.h"
#include "console_window.h"
#include "help_window.h"
#include "qt_link_ui.h"
#include "settings_window.h"
#include "widgets.h"

namespace tachlink {

class DownloadWindow : public QDialog {
    Q_OBJECT
public:
    // `ui` answers the window's questions; null means message boxes and
    // dialogs over this window.
    DownloadWindow(LinkState& state, SettingsStore& store, SerialPort& port, LinkUi* ui = nullptr,
                   QWidget* parent = nullptr);
    ~DownloadWindow() override;

    DownloadCore& core() { return m_core; }

    // windowShown, then the window as a modal dialog until it is closed.
    int ShowModal();
    void windowShown();

    // Shows the core's state in the controls.
    void refresh();
    void SetFlatButtons(bool on);
    void SetControlsEnabled(bool on);
    void linkMenuChosen(int command);
    QAction* menuAction(int command) const;

    QLabel* profileCaption;
    QComboBox* profileBox;
    QLabel* settingsCaption;
    QLabel* portSummaryLabel;
    FrameButton* ReceiveButton;
    FrameButton* SendButton;
    LinkLabel* settingsLink;
    LinkLabel* menuLink;
    LinkLabel* exitLink;
    LinkLabel* helpLink;
    QLabel* statusLabel;
    QProgressBar* Gauge;
    QMenu* LinkMenu;

    ConsoleWindow* Console;
    SettingsWindow* Settings;
    HelpWindow* Help;

    // The port's 50 ms poll; it drives receptions and sends.
    QTimer* PollTimer;

    void startReceive();
    void startSend();
    void showLinkHelp();
    void exitRequested();
    void openSettings();
    void showLinkMenu();
    // One tick of PollTimer.
    void pollPort();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    void profileChosen(int index);
    void showAbout();
    // Runs a handler so that nothing it throws leaves the window: the error is
    // shown in a message box.
    template <class F>
    void guarded(F&& handler);
    void reportError(const std::string& text);

    DialogLinkUi m_dialogs;
    LinkUi* m_ui;
    DownloadCore m_core;
    std::unique_ptr<ConsoleView> m_consoleView;
    // A handler is running (it may be showing a dialog): the poll waits, so
    // the core is never entered twice. Received bytes wait in the port.
    int m_busy = 0;
};

}  // namespace tachlink
