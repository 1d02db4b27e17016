/*
 * Builds the link's main dialog by hand from labels, a profile box, two transfer buttons, link
 * labels, a gauge and a pop-up menu, and hands each user event to the DownloadCore it owns. Each
 * handler runs its core call through guarded, which counts the window busy and turns any exception
 * into an error box. It then calls refresh to copy the core's fields into the controls. A 50 ms
 * timer drives pollPort, which stays out while a handler runs, so the core is never entered from
 * two places at once. Closing goes through closeEvent, where the core may refuse.
 */
#include "download_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QHBoxLayout>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

#ifndef TACHLINK_VERSION
// Read only by the About box; a build that does not define the version shows "0".
#define TACHLINK_VERSION "0"
#endif

namespace tachlink {

namespace {

QString qs(std::string_view s) {
    // The explicit length means the view need not be null-terminated.
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// LinkMenu's items in their order; 0 is a separator.
struct MenuItem {
    int command;
    const char* text;
    // Only the two options whose state refresh takes from the core's isChecked are checkable.
    bool checkable;
};
// refresh fetches CmdRememberFolder and CmdFlatButtons through menuAction and uses the result
// without a null check, so both entries must stay in this table.
constexpr MenuItem kMenuItems[] = {
    {CmdConsole, "Показать консоль приёма|передачи данных", false},
    {CmdConvertM5, "Конвертировать Trimble M3 (формат M5) -> Nikon TXT", false},
    {0, nullptr, false},
    {CmdWorkFolder, "Установка рабочей папки", false},
    {CmdRememberFolder, "Запоминать последнюю рабочую папку", true},
    {0, nullptr, false},
    {CmdFlatButtons, "Плоские кнопки", true},
    {0, nullptr, false},
    {CmdAbout, "О программе...", false},
};

}  // namespace

// Members are initialised in their declared order, m_dialogs, m_ui, m_core, so m_ui already points
// at a live LinkUi when the core is given *m_ui; reordering those fields in the header would break
// this.
DownloadWindow::DownloadWindow(LinkState& state, SettingsStore& store, SerialPort& port,
                               LinkUi* ui, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      m_dialogs(this),
      m_ui(ui != nullptr ? ui : &m_dialogs),
      m_core(state, store, port, *m_ui) {
    setWindowTitle(qs(m_core.Caption));

    profileCaption = new QLabel(QStringLiteral("Профиль:"), this);
    profileBox = new QComboBox(this);
    profileBox->setMinimumWidth(235);
    profileBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (std::string_view name : kProfileNames) profileBox->addItem(qs(name));
    profileCaption->setBuddy(profileBox);
    settingsCaption = new QLabel(QStringLiteral("Настройки:"), this);
    portSummaryLabel = new QLabel(this);
    // Navy text sets the port summary apart from the captions.
    QPalette navy = portSummaryLabel->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
    portSummaryLabel->setPalette(navy);

    ReceiveButton = new FrameButton(this);
    ReceiveButton->setMinimumSize(73, 26);
    ReceiveButton->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    ReceiveButton->setToolTip(QStringLiteral("Из тахеометра в компьютер"));
    // With auto-default off, Enter does not start a transfer just because a button has focus.
    ReceiveButton->setAutoDefault(false);
    SendButton = new FrameButton(this);
    SendButton->setMinimumSize(73, 26);
    SendButton->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    SendButton->setToolTip(QStringLiteral("Из компьютера в тахеометр"));
    SendButton->setAutoDefault(false);

    settingsLink = new LinkLabel(QStringLiteral("Настройки"), QStringLiteral("Изменить настройки связи"), this);
    menuLink = new LinkLabel(QStringLiteral("Меню"), QStringLiteral("Дополнительные функции"), this);
    helpLink = new LinkLabel(QStringLiteral("Помощь"), QStringLiteral("Помощь по программе"), this);
    exitLink = new LinkLabel(qs(kExitLink), QStringLiteral("Выход из программы"), this);

    Gauge = new QProgressBar(this);
    Gauge->setFixedHeight(14);
    Gauge->setTextVisible(false);
    // Hidden, the gauge keeps its room: the window does not jump.
    QSizePolicy keep = Gauge->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    Gauge->setSizePolicy(keep);
    Gauge->hide();
    statusLabel = new QLabel(qs(m_core.Status), this);
    statusLabel->setWordWrap(true);

    // The profile and the settings at the left, the buttons and links at the
    // right, the status line under both; the sizes follow the texts.
    auto* left = new QVBoxLayout;
    left->setSpacing(2);
    left->addWidget(profileCaption);
    left->addWidget(profileBox);
    left->addSpacing(8);
    left->addWidget(settingsCaption);
    left->addWidget(portSummaryLabel);
    left->addStretch(1);
    left->addWidget(Gauge);
    auto* right = new QVBoxLayout;
    right->setSpacing(2);
    right->addWidget(ReceiveButton);
    right->addWidget(SendButton);
    right->addSpacing(6);
    for (QWidget* link : {static_cast<QWidget*>(settingsLink), static_cast<QWidget*>(menuLink),
                          static_cast<QWidget*>(helpLink), static_cast<QWidget*>(exitLink)})
        right->addWidget(link);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addSpacing(10);
    columns->addLayout(right);
    auto* all = new QVBoxLayout(this);
    all->setContentsMargins(10, 8, 10, 6);
    all->addLayout(columns);
    all->addSpacing(4);
    all->addWidget(statusLabel);
    // With SetFixedSize the dialog always takes its layout's size hint and cannot be resized by
    // hand; activate applies this now, before the window is first centred.
    all->setSizeConstraint(QLayout::SetFixedSize);
    all->activate();

    auto* hints = new HintFilter(100, this);
    for (QWidget* w : {static_cast<QWidget*>(ReceiveButton), static_cast<QWidget*>(SendButton),
                       static_cast<QWidget*>(settingsLink), static_cast<QWidget*>(menuLink),
                       static_cast<QWidget*>(exitLink), static_cast<QWidget*>(helpLink)})
        hints->watch(w);

    LinkMenu = new QMenu(this);
    for (const MenuItem& item : kMenuItems) {
        if (item.command == 0) {
            LinkMenu->addSeparator();
            continue;
        }
        // The command number rides in the action's data; the triggered connection below reads it
        // back for linkMenuChosen.
        QAction* action = LinkMenu->addAction(QString::fromUtf8(item.text));
        action->setData(item.command);
        action->setCheckable(item.checkable);
    }
    Console = new ConsoleWindow(this);
    // The core writes to the console through this ConsoleView, owned here; the destructor detaches
    // it again.
    m_consoleView = std::make_unique<ConsoleView>(Console);
    m_core.setConsole(m_consoleView.get());
    Settings = new SettingsWindow(m_core, *m_ui, this);
    Help = new HelpWindow(this);

    // Ticks arrive only while an event loop runs, so in practice the polling begins once ShowModal
    // reaches exec.
    PollTimer = new QTimer(this);
    PollTimer->setInterval(50);
    connect(PollTimer, &QTimer::timeout, this, &DownloadWindow::pollPort);
    PollTimer->start();

    connect(ReceiveButton, &QPushButton::clicked, this, &DownloadWindow::startReceive);
    connect(SendButton, &QPushButton::clicked, this, &DownloadWindow::startSend);
    // activated fires only on the user's choice, not when refresh sets the index, so refresh does
    // not loop back into profileChosen.
    connect(profileBox, &QComboBox::activated, this, &DownloadWindow::profileChosen);
    connect(helpLink, &LinkLabel::clicked, this, &DownloadWindow::showLinkHelp);
    connect(exitLink, &LinkLabel::clicked, this, &DownloadWindow::exitRequested);
    connect(settingsLink, &LinkLabel::clicked, this, &DownloadWindow::openSettings);
    connect(menuLink, &LinkLabel::clicked, this, &DownloadWindow::showLinkMenu);
    connect(LinkMenu, &QMenu::triggered, this,
            [this](QAction* action) { linkMenuChosen(action->data().toInt()); });
}

DownloadWindow::~DownloadWindow() {
    // The timer stops first so no tick reaches the core during teardown; the console is detached
    // because m_consoleView, declared after m_core, is destroyed before it, and the core must not
    // keep that pointer.
    PollTimer->stop();
    m_core.setConsole(nullptr);
}

template <class F>
void DownloadWindow::guarded(F&& handler) {
    // A counter rather than a flag, so a handler that runs inside another's dialog loop keeps the
    // window busy until the outermost one returns. reportError swallows its own errors, so the
    // decrement is always reached.
    ++m_busy;
    try {
        handler();
    } catch (const std::exception& e) {
        reportError(e.what());
    } catch (...) {
        reportError("Непредвиденная ошибка в окне связи с прибором.");
    }
    --m_busy;
}

void DownloadWindow::reportError(const std::string& text) {
    // A failing message box is ignored, so guarded itself never throws out of a Qt slot.
    try {
        m_ui->messageBox(m_core.Caption, text, MsgIcon::Error, MsgButtons::Ok);
    } catch (...) {
    }
}

QAction* DownloadWindow::menuAction(int command) const {
    for (QAction* action : LinkMenu->actions())
        if (!action->isSeparator() && action->data().toInt() == command) return action;
    return nullptr;
}

int DownloadWindow::ShowModal() {
    // windowShown runs before centring, so the labels already hold the core's texts when the
    // window is placed.
    windowShown();
    centreOnScreen(this);
    return exec();
}

void DownloadWindow::windowShown() {
    guarded([&] {
        m_core.windowShown(QCoreApplication::applicationDirPath().toStdString());
        // The stored geometry is applied before the console may be shown below, so it opens at its
        // remembered place.
        if (m_core.ConsoleGeometryRead) Console->applyStoredGeometry(*m_core.ConsoleGeometryRead);
        SetFlatButtons(m_core.state().FlatButtons);
        refresh();
        if (m_core.ConsoleOpenAtShow) Console->show();
    });
}

void DownloadWindow::refresh() {
    profileBox->setCurrentIndex(m_core.ProfComboIndex);
    portSummaryLabel->setText(qs(m_core.PortSummary));
    statusLabel->setText(qs(m_core.Status));
    exitLink->setText(qs(m_core.ExitLink));
    for (QWidget* w : {static_cast<QWidget*>(profileBox), static_cast<QWidget*>(helpLink),
                       static_cast<QWidget*>(settingsLink), static_cast<QWidget*>(menuLink)})
        w->setEnabled(m_core.ControlsEnabled);
    ReceiveButton->setEnabled(m_core.ButtonsEnabled);
    SendButton->setEnabled(m_core.ButtonsEnabled);
    Gauge->setMaximum(std::max(m_core.GaugeMax, 1));  // 0 would animate
    Gauge->setValue(m_core.GaugePosition);
    Gauge->setVisible(m_core.GaugeVisible);
    menuAction(CmdRememberFolder)->setChecked(m_core.isChecked(CmdRememberFolder));
    menuAction(CmdFlatButtons)->setChecked(m_core.isChecked(CmdFlatButtons));
}

void DownloadWindow::SetFlatButtons(bool on) {
    ReceiveButton->setFlat(on);
    SendButton->setFlat(on);
    Settings->setFlatButtons(on);
}

void DownloadWindow::SetControlsEnabled(bool on) {
    m_core.SetControlsEnabled(on);
    refresh();
}

void DownloadWindow::profileChosen(int index) {
    guarded([&] { m_core.profileChosen(index); });
    // refresh runs outside guarded, so the controls follow the core even after an error box was
    // shown.
    refresh();
}

void DownloadWindow::startReceive() {
    guarded([&] { m_core.startReceive(); });
    refresh();
}

void DownloadWindow::startSend() {
    guarded([&] { m_core.startSend(); });
    refresh();
}

void DownloadWindow::pollPort() {
    // A skipped tick is not made up; the first tick after the handler ends polls again.
    if (m_busy > 0) return;
    bool changed = false;
    guarded([&] { changed = m_core.poll(); });
    // Only a tick that changed the core's state redraws the controls, which keeps twenty ticks a
    // second cheap.
    if (changed) refresh();
}

void DownloadWindow::showLinkHelp() {
    guarded([&] {
        const QString file = QString::fromStdString(m_core.HelpFileName);
        // A missing help file is reported by name instead of opening an empty browser.
        if (!QFileInfo::exists(file)) {
            m_ui->messageBox(m_core.Caption, "Не найден файл помощи " + m_core.HelpFileName,
                             MsgIcon::Error, MsgButtons::Ok);
            return;
        }
        Help->showTopic(file, qs(kHelpTopic));
    });
}

void DownloadWindow::exitRequested() {
    bool closeNow = false;
    guarded([&] { closeNow = m_core.exitRequested(); });
    refresh();
    // close runs closeEvent, where mayCloseWindow is asked once more before the window goes.
    if (closeNow) close();
}

void DownloadWindow::openSettings() {
    guarded([&] {
        m_core.openSettings();
        // Shows what openSettings changed while the settings dialog is up; the port summary is
        // rebuilt afterwards from what the dialog left.
        refresh();
        Settings->setFlatButtons(m_core.state().FlatButtons);
        centreOnScreen(Settings);
        // A nested event loop; m_busy stays raised, so the poll keeps out until the dialog closes.
        Settings->exec();
        m_core.ShowPortSummary();
    });
    refresh();
}

void DownloadWindow::showLinkMenu() { LinkMenu->exec(QCursor::pos()); }

void DownloadWindow::linkMenuChosen(int command) {
    guarded([&] {
        switch (command) {
            case CmdAbout:
                showAbout();
                break;
            case CmdConsole:
                Console->show();
                Console->raise();
                Console->activateWindow();
                break;
            case CmdFlatButtons:
                m_core.LinkMenuCommand(command);
                // The core toggles the option in its state, and the buttons are redrawn from that
                // state, not from the menu's check mark.
                SetFlatButtons(m_core.state().FlatButtons);
                break;
            default:
                // The folder commands and the conversion are left to the core alone.
                m_core.LinkMenuCommand(command);
                break;
        }
    });
    refresh();
}

void DownloadWindow::showAbout() {
    QMessageBox about(QMessageBox::Information, QStringLiteral("О программе"),
                      displayText(aboutText(TACHLINK_VERSION, memoryStatus())), QMessageBox::Ok,
                      this);
    // Kept on top, or the main window, which stays on top itself, could hide it.
    about.setWindowFlag(Qt::WindowStaysOnTopHint);
    about.exec();
}

void DownloadWindow::closeEvent(QCloseEvent* event) {
    bool mayClose = true;
    guarded([&] {
        // Visibility and geometry are read before Console->close below, so the core gets the
        // console as the user left it.
        const ConsoleInfo console{Console->isVisible(), Console->storedGeometry()};
        mayClose = m_core.mayCloseWindow(console);
    });
    refresh();
    if (!mayClose) {
        event->ignore();
        return;
    }
    Console->close();
    Settings->hide();
    Help->close();
    // exec returns Rejected whichever way the window was closed.
    setResult(QDialog::Rejected);
    event->accept();
}

void DownloadWindow::keyPressEvent(QKeyEvent* event) {
    // The window has no cancel button; Esc does not close it.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Routed through close, so every dismissal reaches closeEvent and the core's consent.
void DownloadWindow::reject() { close(); }

}  // namespace tachlink
