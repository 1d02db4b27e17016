// SettingsWindow: the serial settings of the profiles. Its lists show the
// core's SettingsLists; OK stores them for the selected profile.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLabel>

#include <string>

#include "core/download.h"
#include "widgets.h"

namespace tachlink {

inline constexpr char kSettingsCaption[] = "Настройки связи";

class SettingsWindow : public QDialog {
    Q_OBJECT
public:
    // `ui` tells the person what is wrong with the settings.
    SettingsWindow(DownloadCore& core, LinkUi& ui, QWidget* owner);

    QComboBox* ProfileComboBox;
    QComboBox* PortComboBox;  // a device path can be typed in
    QComboBox* BaudComboBox;
    QComboBox* ParityComboBox;
    QComboBox* DataBitsComboBox;
    QComboBox* StopBitsComboBox;
    QComboBox* SwFlowComboBox;
    FrameButton* okButton;
    FrameButton* cancelButton;
    // Under the lists while the port list is empty: why it is.
    QLabel* portReasonLabel;

    // The folder the devices are looked for in when the list is empty.
    void setDeviceFolder(const std::string& folder) { m_deviceFolder = folder; }

    void setFlatButtons(bool on);

    // The lists from the core, and back.
    void showLists();
    void takeLists();

    void acceptSettings();
    void cancelSettings();

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;                      // Esc and the close box cancel

private:
    void settingsProfileChosen(int index);

    DownloadCore* m_core;
    LinkUi* m_ui;
    std::string m_deviceFolder = "/dev";
};

}  // namespace tachlink
