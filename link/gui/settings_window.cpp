/*
 * A settings dialog that shows the core's SettingsLists in seven combo boxes and hands the
 * person's changes back to the core. When the program shows it, the core is told through
 * settingsShown and showLists then copies the core's indices and port text into the lists.
 * Choosing a profile asks the core to load that profile and shows the lists again. OK copies the
 * lists back with takeLists, checks that a typed port path exists, and closes only when the core's
 * acceptSettings agrees. Cancel, Esc and the close box all go through reject, which tells the core
 * to cancel.
 */
#include "settings_window.h"

#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

#include "core/port_reason.h"

#include "qt_link_ui.h"

namespace tachlink {

namespace {

// Turns an array of UTF-8 views into combo items in the same order, so an item's index is its
// position in the array; the sizes are passed because a view need not end in a zero.
template <std::size_t N>
QStringList itemsOf(const std::array<std::string_view, N>& items) {
    QStringList list;
    for (std::string_view s : items)
        list << QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    return list;
}

// The same for the core's own lists, such as the profiles and the ports.
QStringList itemsOf(const std::vector<std::string>& items) {
    QStringList list;
    for (const std::string& s : items) list << QString::fromStdString(s);
    return list;
}

}  // namespace

SettingsWindow::SettingsWindow(DownloadCore& core, LinkUi& ui, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      m_core(&core),
      m_ui(&ui) {
    setWindowTitle(QString::fromUtf8(kSettingsCaption));
    // The lists in a column beside their captions, the buttons at the right;
    // the window takes the size its texts need and keeps it.
    auto* lists = new QGridLayout;
    lists->setHorizontalSpacing(8);
    lists->setVerticalSpacing(4);

    // Each row pairs a caption with the member it fills, so one loop both lays out and creates the
    // seven lists. The members are unset until this loop has run, so nothing above it may use
    // them.
    struct Row {
        const char* label;
        QComboBox** list;
    };
    const Row rows[] = {
        {"Профиль:", &ProfileComboBox},  {"Порт:", &PortComboBox},
        {"Скорость:", &BaudComboBox},    {"Чётность:", &ParityComboBox},
        {"Длина бит:", &DataBitsComboBox}, {"Стоп бит:", &StopBitsComboBox},
        {"Поток:", &SwFlowComboBox},
    };
    int line = 0;
    for (const Row& row : rows) {
        auto* label = new QLabel(QString::fromUtf8(row.label), this);
        auto* list = new QComboBox(this);
        list->setMinimumWidth(150);
        list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        label->setBuddy(list);
        lists->addWidget(label, line, 0);
        lists->addWidget(list, line, 1);
        *row.list = list;
        ++line;
    }
    // The port can be typed. NoInsert keeps typed text out of the items, so acceptSettings can
    // still use findText to tell a typed path from a listed port.
    PortComboBox->setEditable(true);
    PortComboBox->setInsertPolicy(QComboBox::NoInsert);
    ProfileComboBox->setMaxVisibleItems(6);
    BaudComboBox->addItems(itemsOf(kBaudRates));
    ParityComboBox->addItems(itemsOf(kParityNames));
    DataBitsComboBox->addItems(itemsOf(kDataBitsNames));
    StopBitsComboBox->addItems(itemsOf(kStopBitsNames));
    SwFlowComboBox->addItems(itemsOf(kFlowNames));

    okButton = new FrameButton(this);
    okButton->setText(QStringLiteral("OK"));
    okButton->setMinimumSize(78, 26);
    okButton->setDefault(true);
    cancelButton = new FrameButton(this);
    cancelButton->setText(QStringLiteral("Отмена"));
    cancelButton->setMinimumSize(78, 26);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    buttons->addStretch(1);

    portReasonLabel = new QLabel(this);
    portReasonLabel->setObjectName("PortReason");
    portReasonLabel->setWordWrap(true);
    portReasonLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    portReasonLabel->hide();

    auto* top = new QHBoxLayout;
    top->addLayout(lists, 1);
    top->addSpacing(6);
    top->addLayout(buttons);
    auto* all = new QVBoxLayout(this);
    // The dialog takes exactly its layout's size and cannot be resized; activate applies this
    // before the first show.
    all->setSizeConstraint(QLayout::SetFixedSize);
    all->addLayout(top);
    all->addWidget(portReasonLabel);
    all->activate();

    // activated fires only on the person's choice and not on setCurrentIndex, so showLists setting
    // the profile does not start a profile change again.
    connect(ProfileComboBox, &QComboBox::activated, this, &SettingsWindow::settingsProfileChosen);
    connect(okButton, &QPushButton::clicked, this, &SettingsWindow::acceptSettings);
    connect(cancelButton, &QPushButton::clicked, this, &SettingsWindow::cancelSettings);
}

void SettingsWindow::setFlatButtons(bool on) {
    okButton->setFlat(on);
    cancelButton->setFlat(on);
}

void SettingsWindow::showLists() {
    const SettingsLists& s = m_core->settings;
    const QStringList profiles = itemsOf(s.profiles);
    // The profile items are rebuilt only when their count differs; a list of the same length keeps
    // its items.
    if (ProfileComboBox->count() != profiles.size()) {
        ProfileComboBox->clear();
        ProfileComboBox->addItems(profiles);
    }
    ProfileComboBox->setCurrentIndex(s.profile);
    PortComboBox->clear();
    PortComboBox->addItems(itemsOf(s.ports));
    const QString port = QString::fromStdString(s.port);
    // A port that is not listed gives index -1, so no item is selected, and setEditText still
    // shows it. For example, a stored "/dev/ttyX" that is missing from the list stays in the box
    // as text.
    PortComboBox->setCurrentIndex(PortComboBox->findText(port));
    PortComboBox->setEditText(port);
    // An empty list says why it is empty.
    if (s.ports.empty()) {
        portReasonLabel->setText(QString::fromStdString(emptyPortListReason(serialDevicesIn(m_deviceFolder))));
        // As wide as the lists and buttons above, as high as its lines; a
        // fixed-size window does not ask a wrapped label for its height.
        portReasonLabel->hide();
        layout()->activate();
        const int width = layout()->contentsRect().width();
        portReasonLabel->setFixedWidth(width);
        portReasonLabel->setFixedHeight(portReasonLabel->heightForWidth(width));
        portReasonLabel->show();
    } else {
        portReasonLabel->hide();
    }
    BaudComboBox->setCurrentIndex(s.baud);
    DataBitsComboBox->setCurrentIndex(s.dataBits);
    ParityComboBox->setCurrentIndex(s.parity);
    StopBitsComboBox->setCurrentIndex(s.stopBits);
    SwFlowComboBox->setCurrentIndex(s.flow);
}

void SettingsWindow::takeLists() {
    SettingsLists& s = m_core->settings;
    s.profile = ProfileComboBox->currentIndex();
    // The port is kept as trimmed text, not as an index, so a typed path is stored as written.
    s.port = PortComboBox->currentText().trimmed().toStdString();
    s.baud = BaudComboBox->currentIndex();
    s.dataBits = DataBitsComboBox->currentIndex();
    s.parity = ParityComboBox->currentIndex();
    s.stopBits = StopBitsComboBox->currentIndex();
    s.flow = SwFlowComboBox->currentIndex();
}

void SettingsWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, such as a window being restored. Only a
    // show that the program asked for reloads the lists from the core, so restoring the window
    // keeps the person's unsaved choices.
    if (event->spontaneous()) return;
    m_core->settingsShown();
    showLists();
}

void SettingsWindow::settingsProfileChosen(int index) {
    m_core->settingsProfileChosen(index);
    showLists();
}

void SettingsWindow::acceptSettings() {
    takeLists();
    // A typed path must name a device that is there; a listed port is.
    const QString typed = PortComboBox->currentText().trimmed();
    // Only non-empty text that is not one of the items is checked; an empty port goes to the core
    // unchecked.
    if (!typed.isEmpty() && PortComboBox->findText(typed) < 0) {
        const std::string device = devicePath(typed.toStdString());
        // decodeName turns the path's local 8-bit bytes into the QString that QFileInfo takes.
        if (!QFileInfo::exists(QFile::decodeName(QByteArray::fromStdString(device)))) {
            m_ui->messageBox(kSettingsCaption,
                             "Порт " + device + " не существует: нет такого устройства. "
                             "Выберите порт из списка или введите путь к устройству.",
                             MsgIcon::Error, MsgButtons::Ok);
            // takeLists has already run, so the core's settings hold the typed port even though
            // the dialog stays open here.
            PortComboBox->setFocus();
            return;
        }
    }
    // When the core refuses, the dialog stays open.
    if (m_core->acceptSettings()) accept();
}

void SettingsWindow::cancelSettings() { reject(); }

// The core is told before the dialog closes, whichever way it was cancelled.
void SettingsWindow::reject() {
    m_core->cancelSettings();
    QDialog::reject();
}

}  // namespace tachlink
