#include "download_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QStyle>

#include <algorithm>
#include <exception>

#ifndef TACHLINK_VERSION
#define TACHLINK_VERSION "0"
#endif

namespace tachlink {

namespace {

QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// LinkMenu's items in their order; 0 is a separator.
struct MenuItem {
    int command;
    const char* text;
    bool checkable;
};
constexpr MenuItem kMenuItems[] = {
    {CmdConsole, "Показать консоль приёма|передачи данных", false},
    {CmdConvertM5, "Конвертировать Trimble M3 (формат M5) -> Nikon TXT", false},
    {0, nullptr, false},
    {CmdWorkFolder, "Установка рабочей папки", false},
    {CmdRememberFolder, "Запоминать последюю рабочую папку", true},
    {0, nullptr, false},
    {CmdFlatButtons, "Плоские кнопки", true},
    {0, nullptr, false},
    {CmdAbout, "О программе...", false},
};

}  // namespace

TDownloadForm::TDownloadForm(LinkState& state, SettingsStore& store, SerialPort& port,
                             LinkUi* ui, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      m_dialogs(this),
      m_ui(ui != nullptr ? ui : &m_dialogs),
      m_core(state, store, port, *m_ui) {
    // FormCreate
    setWindowTitle(qs(m_core.Caption));
    setFixedSize(347, 163);

    Label1 = new QLabel(QStringLiteral("Профиль:"), this);
    Label1->setGeometry(10, 10, 120, 16);
    ProfComboBox = new QComboBox(this);
    ProfComboBox->setGeometry(10, 28, 235, 22);
    for (std::string_view name : kProfileNames) ProfComboBox->addItem(qs(name));
    Label2 = new QLabel(QStringLiteral("Настройки:"), this);
    Label2->setGeometry(10, 60, 120, 16);
    Label4 = new QLabel(this);
    Label4->setGeometry(10, 78, 240, 16);
    QPalette navy = Label4->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
    Label4->setPalette(navy);

    ReceiveButton = new FrameButton(this);
    ReceiveButton->setGeometry(257, 9, 73, 26);
    ReceiveButton->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    ReceiveButton->setToolTip(QStringLiteral("Из тахеометра в компьютер"));
    ReceiveButton->setAutoDefault(false);
    SendButton = new FrameButton(this);
    SendButton->setGeometry(257, 37, 73, 26);
    SendButton->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    SendButton->setToolTip(QStringLiteral("Из компьютера в тахеометр"));
    SendButton->setAutoDefault(false);

    Label7 = new LinkLabel(QStringLiteral("Настройки"), QStringLiteral("Изменить настройки связи"), this);
    Label7->setGeometry(259, 70, 80, 17);
    Label8 = new LinkLabel(QStringLiteral("Меню"), QStringLiteral("Дополнительные функции"), this);
    Label8->setGeometry(259, 88, 80, 17);
    Label3 = new LinkLabel(QStringLiteral("Помощь"), QStringLiteral("Помощь по программе"), this);
    Label3->setGeometry(259, 106, 80, 17);
    Label6 = new LinkLabel(qs(kExitLink), QStringLiteral("Выход из программы"), this);
    Label6->setGeometry(259, 124, 80, 17);

    Gauge = new QProgressBar(this);
    Gauge->setGeometry(10, 112, 235, 14);
    Gauge->setTextVisible(false);
    Gauge->hide();
    Label5 = new QLabel(qs(m_core.Label5), this);
    Label5->setGeometry(10, 140, 327, 16);

    auto* hints = new HintFilter(100, this);
    for (QWidget* w : {static_cast<QWidget*>(ReceiveButton), static_cast<QWidget*>(SendButton),
                       static_cast<QWidget*>(Label7), static_cast<QWidget*>(Label8),
                       static_cast<QWidget*>(Label6), static_cast<QWidget*>(Label3)})
        hints->watch(w);

    LinkMenu = new QMenu(this);
    for (const MenuItem& item : kMenuItems) {
        if (item.command == 0) {
            LinkMenu->addSeparator();
            continue;
        }
        QAction* action = LinkMenu->addAction(QString::fromUtf8(item.text));
        action->setData(item.command);
        action->setCheckable(item.checkable);
    }
    ConsoleForm = new TConsoleForm(this);
    m_consoleView = std::make_unique<ConsoleView>(ConsoleForm);
    m_core.setConsole(m_consoleView.get());
    SettingsForm = new TSettingsForm(m_core, this);
    Help = new HelpWindow(this);

    PollTimer = new QTimer(this);
    PollTimer->setInterval(50);
    connect(PollTimer, &QTimer::timeout, this, &TDownloadForm::pollPort);
    PollTimer->start();

    connect(ReceiveButton, &QPushButton::clicked, this, &TDownloadForm::ReceiveButtonClick);
    connect(SendButton, &QPushButton::clicked, this, &TDownloadForm::SendButtonClick);
    connect(ProfComboBox, &QComboBox::activated, this, &TDownloadForm::ProfComboBoxChange);
    connect(Label3, &LinkLabel::clicked, this, &TDownloadForm::Label3Click);
    connect(Label6, &LinkLabel::clicked, this, &TDownloadForm::Label6Click);
    connect(Label7, &LinkLabel::clicked, this, &TDownloadForm::Label7Click);
    connect(Label8, &LinkLabel::clicked, this, &TDownloadForm::Label8Click);
    connect(LinkMenu, &QMenu::triggered, this,
            [this](QAction* action) { LinkMenuClick(action->data().toInt()); });
}

TDownloadForm::~TDownloadForm() {
    PollTimer->stop();
    m_core.setConsole(nullptr);
}

template <class F>
void TDownloadForm::guarded(F&& handler) {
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

void TDownloadForm::reportError(const std::string& text) {
    try {
        m_ui->messageBox(m_core.Caption, text, MsgIcon::Error, MsgButtons::Ok);
    } catch (...) {
    }
}

QAction* TDownloadForm::menuAction(int command) const {
    for (QAction* action : LinkMenu->actions())
        if (!action->isSeparator() && action->data().toInt() == command) return action;
    return nullptr;
}

int TDownloadForm::ShowModal() {
    FormShow();
    centreOnScreen(this);
    return exec();
}

void TDownloadForm::FormShow() {
    guarded([&] {
        m_core.FormShow(QCoreApplication::applicationDirPath().toStdString());
        if (m_core.ConsoleGeometryRead) ConsoleForm->applyStoredGeometry(*m_core.ConsoleGeometryRead);
        SetFlatButtons(m_core.state().FlatButtons);
        refresh();
        if (m_core.ConsoleOpenAtShow) ConsoleForm->show();
    });
}

void TDownloadForm::refresh() {
    ProfComboBox->setCurrentIndex(m_core.ProfComboIndex);
    Label4->setText(qs(m_core.Label4));
    Label5->setText(qs(m_core.Label5));
    Label6->setText(qs(m_core.Label6));
    for (QWidget* w : {static_cast<QWidget*>(ProfComboBox), static_cast<QWidget*>(Label3),
                       static_cast<QWidget*>(Label7), static_cast<QWidget*>(Label8)})
        w->setEnabled(m_core.ControlsEnabled);
    ReceiveButton->setEnabled(m_core.ButtonsEnabled);
    SendButton->setEnabled(m_core.ButtonsEnabled);
    Gauge->setMaximum(std::max(m_core.GaugeMax, 1));  // 0 would animate
    Gauge->setValue(m_core.GaugePosition);
    Gauge->setVisible(m_core.GaugeVisible);
    menuAction(CmdRememberFolder)->setChecked(m_core.isChecked(CmdRememberFolder));
    menuAction(CmdFlatButtons)->setChecked(m_core.isChecked(CmdFlatButtons));
}

void TDownloadForm::SetFlatButtons(bool on) {
    ReceiveButton->setFlat(on);
    SendButton->setFlat(on);
    SettingsForm->setFlatButtons(on);
}

void TDownloadForm::SetControlsEnabled(bool on) {
    m_core.SetControlsEnabled(on);
    refresh();
}

void TDownloadForm::ProfComboBoxChange(int index) {
    guarded([&] { m_core.ProfComboBoxChange(index); });
    refresh();
}

void TDownloadForm::ReceiveButtonClick() {
    guarded([&] { m_core.ReceiveButtonClick(); });
    refresh();
}

void TDownloadForm::SendButtonClick() {
    guarded([&] { m_core.SendButtonClick(); });
    refresh();
}

void TDownloadForm::pollPort() {
    if (m_busy > 0) return;
    bool changed = false;
    guarded([&] { changed = m_core.poll(); });
    if (changed) refresh();
}

void TDownloadForm::Label3Click() {
    guarded([&] {
        const QString file = QString::fromStdString(m_core.HelpFileName);
        if (!QFileInfo::exists(file)) {
            m_ui->messageBox(m_core.Caption, "Не найден файл помощи " + m_core.HelpFileName,
                             MsgIcon::Error, MsgButtons::Ok);
            return;
        }
        Help->showTopic(file, qs(kHelpTopic));
    });
}

void TDownloadForm::Label6Click() {
    bool closeNow = false;
    guarded([&] { closeNow = m_core.Label6Click(); });
    refresh();
    if (closeNow) close();
}

void TDownloadForm::Label7Click() {
    guarded([&] {
        m_core.Label7Click();
        refresh();
        SettingsForm->setFlatButtons(m_core.state().FlatButtons);
        centreOnScreen(SettingsForm);
        SettingsForm->exec();
        m_core.ShowPortSummary();
    });
    refresh();
}

void TDownloadForm::Label8Click() { LinkMenu->exec(QCursor::pos()); }

void TDownloadForm::LinkMenuClick(int command) {
    guarded([&] {
        switch (command) {
            case CmdAbout:
                showAbout();
                break;
            case CmdConsole:
                ConsoleForm->show();
                ConsoleForm->raise();
                ConsoleForm->activateWindow();
                break;
            case CmdFlatButtons:
                m_core.LinkMenuCommand(command);
                SetFlatButtons(m_core.state().FlatButtons);
                break;
            default:
                m_core.LinkMenuCommand(command);
                break;
        }
    });
    refresh();
}

void TDownloadForm::showAbout() {
    QMessageBox about(QMessageBox::Information, QStringLiteral("О программе"),
                      displayText(aboutText(TACHLINK_VERSION, memoryStatus())), QMessageBox::Ok,
                      this);
    about.setWindowFlag(Qt::WindowStaysOnTopHint);
    about.exec();
}

void TDownloadForm::closeEvent(QCloseEvent* event) {
    bool mayClose = true;
    guarded([&] {
        const ConsoleInfo console{ConsoleForm->isVisible(), ConsoleForm->storedGeometry()};
        mayClose = m_core.FormCloseQuery(console);
    });
    refresh();
    if (!mayClose) {
        event->ignore();
        return;
    }
    ConsoleForm->close();
    SettingsForm->hide();
    Help->close();
    setResult(QDialog::Rejected);
    event->accept();
}

void TDownloadForm::keyPressEvent(QKeyEvent* event) {
    // The window has no cancel button; Esc does not close it.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TDownloadForm::reject() { close(); }

}  // namespace tachlink
