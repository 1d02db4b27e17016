#include "settings_window.h"

#include <QLabel>
#include <QShowEvent>

#include "qt_link_ui.h"

namespace tachlink {

namespace {

template <std::size_t N>
QStringList itemsOf(const std::array<std::string_view, N>& items) {
    QStringList list;
    for (std::string_view s : items)
        list << QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    return list;
}

QStringList itemsOf(const std::vector<std::string>& items) {
    QStringList list;
    for (const std::string& s : items) list << QString::fromStdString(s);
    return list;
}

}  // namespace

SettingsWindow::SettingsWindow(DownloadCore& core, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      m_core(&core) {
    setWindowTitle(QString::fromUtf8(kSettingsCaption));
    setFixedSize(328, 200);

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
    int y = 12;
    for (const Row& row : rows) {
        auto* label = new QLabel(QString::fromUtf8(row.label), this);
        label->setGeometry(8, y + 3, 72, 18);
        auto* list = new QComboBox(this);
        list->setGeometry(80, y, 150, 22);
        *row.list = list;
        y += 26;
    }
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
    okButton->setGeometry(240, 10, 78, 26);
    okButton->setDefault(true);
    cancelButton = new FrameButton(this);
    cancelButton->setText(QStringLiteral("Отмена"));
    cancelButton->setGeometry(240, 38, 78, 26);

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
    if (ProfileComboBox->count() != profiles.size()) {
        ProfileComboBox->clear();
        ProfileComboBox->addItems(profiles);
    }
    ProfileComboBox->setCurrentIndex(s.profile);
    PortComboBox->clear();
    PortComboBox->addItems(itemsOf(s.ports));
    const QString port = QString::fromStdString(s.port);
    PortComboBox->setCurrentIndex(PortComboBox->findText(port));
    PortComboBox->setEditText(port);
    BaudComboBox->setCurrentIndex(s.baud);
    DataBitsComboBox->setCurrentIndex(s.dataBits);
    ParityComboBox->setCurrentIndex(s.parity);
    StopBitsComboBox->setCurrentIndex(s.stopBits);
    SwFlowComboBox->setCurrentIndex(s.flow);
}

void SettingsWindow::takeLists() {
    SettingsLists& s = m_core->settings;
    s.profile = ProfileComboBox->currentIndex();
    s.port = PortComboBox->currentText().trimmed().toStdString();
    s.baud = BaudComboBox->currentIndex();
    s.dataBits = DataBitsComboBox->currentIndex();
    s.parity = ParityComboBox->currentIndex();
    s.stopBits = StopBitsComboBox->currentIndex();
    s.flow = SwFlowComboBox->currentIndex();
}

void SettingsWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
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
    if (m_core->acceptSettings()) accept();
}

void SettingsWindow::cancelSettings() { reject(); }

void SettingsWindow::reject() {
    m_core->cancelSettings();
    QDialog::reject();
}

}  // namespace tachlink
