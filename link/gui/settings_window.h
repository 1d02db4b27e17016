// SettingsWindow: the serial settings of the profiles. Its lists show the
// core's SettingsLists; OK stores them for the selected profile.
#pragma once

#include <QComboBox>
#include <QDialog>

#include "core/download.h"
#include "widgets.h"

namespace tachlink {

inline constexpr char kSettingsCaption[] = "Настройки связи";

class SettingsWindow : public QDialog {
    Q_OBJECT
public:
    SettingsWindow(DownloadCore& core, QWidget* owner);

    QComboBox* ProfileComboBox;
    QComboBox* PortComboBox;  // a device path can be typed in
    QComboBox* BaudComboBox;
    QComboBox* ParityComboBox;
    QComboBox* DataBitsComboBox;
    QComboBox* StopBitsComboBox;
    QComboBox* SwFlowComboBox;
    FrameButton* okButton;
    FrameButton* cancelButton;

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
};

}  // namespace tachlink
