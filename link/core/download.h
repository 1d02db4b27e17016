// The download window and its settings window, free of any window code.
//
// TDownloadForm and TSettingsForm forward each user event to one call here
// and then show what they find in the public members. The link state is the
// library's, shared by every window of every call; the rest lives as long as
// one window.
#pragma once

#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/link_state.h"
#include "core/link_ui.h"
#include "core/memory.h"
#include "core/profiles.h"
#include "core/serial_port.h"
#include "core/settings_store.h"

namespace tachlink {

inline constexpr std::string_view kCaption = "Durvik";
inline constexpr std::string_view kStartStatus = "Проверьте настройки связи...";
inline constexpr std::string_view kExitLink = "Выход";
inline constexpr std::string_view kStopLink = "Остановить";
inline constexpr std::string_view kReceiveFinished = "Приём данных закончен.";
inline constexpr std::string_view kCloseQuestion = "Разорвать связь и выйти из программы ?";
inline constexpr std::string_view kStopQuestion = "Прервать передачу данных и разорвать связь ?";
inline constexpr std::string_view kNoPorts =
    "В системе не найдено ни одного последовательного порта,\r\nподключите адаптер USB->COM !";
inline constexpr std::string_view kBadPortStart = "В настройках профиля выбран не существующий порт ";
inline constexpr std::string_view kBadPortEnd = ",\r\nвыберите другой порт !";
inline constexpr std::string_view kChooseSettings = "Выберите в списках все настройки связи !";
inline constexpr std::string_view kFolderCaption = "Выберите папку...";
inline constexpr std::string_view kFolderTitle = "Выберите рабочую папку для файлов...";
inline constexpr std::string_view kHelpFile = "help/durvik.html";
inline constexpr std::string_view kHelpTopic = "durvik.htm";

// LinkMenu's command numbers.
enum LinkCommand {
    CmdAbout = 1524,
    CmdWorkFolder = 1525,
    CmdRememberFolder = 1526,
    CmdConvertM5 = 1527,
    CmdFlatButtons = 1528,
    CmdConsole = 1529,
};

// The console window's place and size as stored.
struct ConsoleGeometry {
    int top = 0;
    int left = 0;
    int width = 0;
    int height = 0;
};

struct ConsoleInfo {
    bool open = false;
    ConsoleGeometry geometry;
};

// What the settings window's lists show. A list index of -1 is no selection;
// the port list can be typed into, so it holds a text.
struct SettingsLists {
    std::vector<std::string> profiles;
    int profile = -1;
    std::vector<std::string> ports;  // short names, see shortPortName
    std::string port;
    int baud = -1;  // position in kBaudRates
    int dataBits = -1;
    int parity = -1;
    int stopBits = -1;
    int flow = -1;
};

class DownloadCore {
public:
    DownloadCore(LinkState& state, SettingsStore& store, SerialPort& port, LinkUi& ui);
    DownloadCore(const DownloadCore&) = delete;
    DownloadCore& operator=(const DownloadCore&) = delete;

    LinkState& state() { return *m_state; }
    SerialPort& port() { return *m_port; }

    // --- what the download window shows
    std::string Caption{kCaption};
    int ProfComboIndex = -1;
    std::string Label4;  // port summary
    std::string Label5{kStartStatus};
    std::string Label6{kExitLink};
    bool ControlsEnabled = true;  // ProfComboBox, Label3, Label7, Label8
    bool ButtonsEnabled = true;   // ReceiveButton, SendButton
    std::string FolderDialogStart;
    std::string HelpFileName;
    // The console's stored place, when FormShow read one, and whether FormShow
    // found it open at the last close.
    std::optional<ConsoleGeometry> ConsoleGeometryRead;
    bool ConsoleOpenAtShow = false;

    // --- the serial port's settings (applied when it opens)
    PortSettings cpDrv;

    // --- the settings window
    SettingsLists settings;

    // The profile in use: the settings window's selection.
    int profile() const;
    // Whether a check item of LinkMenu has its mark.
    bool isChecked(int command) const;

    // --- the download window's handlers
    // Reads the stored settings and applies the selected profile;
    // `programFolder` is the folder of the running program.
    void FormShow(const std::string& programFolder);
    // False when the window must stay open; otherwise the port and the receive
    // file are closed and the settings stored. `console` is the console's
    // state at this moment.
    bool FormCloseQuery(const ConsoleInfo& console);
    // The free serial ports into the settings window's port list.
    void ListFreePorts();
    // The selected profile's stored settings into cpDrv, then a test open.
    void ApplyProfile();
    void ShowPortSummary();
    void ProfComboBoxChange(int index);
    // Before the settings window is shown: closes a waiting port.
    void Label7Click();
    // True when the window should close; during a transfer asks first.
    bool Label6Click();
    // Commands 1525, 1526 and 1528; the window handles the others.
    void LinkMenuCommand(int command);
    void SetControlsEnabled(bool on);
    void FinishReceive();
    void CloseReceiveFile();

    // --- the settings window's handlers
    void SettingsFormShow();
    void ProfileComboBoxChange(int index);
    // False when the window must stay open (a list without a selection).
    bool OkButtonClick();
    void CancelButtonClick();

private:
    // The stored values of FormShow, in their order; false at the first
    // integer or boolean that is missing or unreadable.
    bool readWindowSettings();
    std::string defaultPort();
    // Adds a port to the port list, keeping its order, unless it is there.
    void listPort(const std::string& device);
    void error(const std::string& text);

    LinkState* m_state;
    SettingsStore* m_store;
    SerialPort* m_port;
    LinkUi* m_ui;
    int m_rememberedProfile = 0;
    std::ofstream m_receiveFile;
};

// The About window's text: name, version, total physical memory and memory
// load (the last two left out when unknown).
std::string aboutText(std::string_view version, const std::optional<MemoryStatus>& memory);

}  // namespace tachlink
