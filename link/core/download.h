// The download window and its settings window, free of any window code.
//
// DownloadWindow and SettingsWindow forward each user event to one call here
// and then show what they find in the public members. The link state is the
// library's, shared by every window of every call; the rest lives as long as
// one window.
#pragma once

#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/console.h"
#include "core/framing.h"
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

// Transfers.
inline constexpr std::string_view kWaitingStatus = "Ожидание приёма данных...";
inline constexpr std::string_view kReceivingStatus = "Выполняется приём данных: ";
inline constexpr std::string_view kBusyPortStart = "Порт ";
inline constexpr std::string_view kBusyPortEnd = " занят, проверьте настройки !";
inline constexpr std::string_view kSendQuestion =
    "Включите прибор на приём данных и нажмите \"Да\", отмена \"Нет\".";
inline constexpr std::string_view kSendingStatus = "Выполняется отправка данных: ";
inline constexpr std::string_view kSendFinished = "Отправка данных закончена.";
// The status line is one short line: these texts leave room for the counts.
inline constexpr std::string_view kSendFinishedNotSent = "Отправка закончена, не отправлено строк: ";
inline constexpr std::string_view kSendStopped = "Отправка прервана, отправлено строк: ";
inline constexpr std::string_view kReceiveStopped = "Приём прерван, получено байт: ";
inline constexpr std::string_view kReceiveLost = "Связь прервана, получено байт: ";
inline constexpr std::string_view kSendLost = "Связь прервана, отправлено строк: ";
inline constexpr std::string_view kWaitLost = "Связь с портом прервана, приём данных не начат.";
inline constexpr std::string_view kCannotCreate = "Не удалось создать файл ";
inline constexpr std::string_view kCannotWrite = "Не удалось записать в файл ";
inline constexpr std::string_view kCannotRead = "Не удалось прочитать файл ";
inline constexpr std::string_view kNoPermissionStart = "Нет доступа к порту ";
inline constexpr std::string_view kNoPermissionEnd =
    ".\r\nДобавьте пользователя в группу dialout командой\r\n"
    "sudo usermod -a -G dialout $USER\r\nи войдите в систему заново !";
inline constexpr std::string_view kCannotOpenStart = "Не удалось открыть порт ";

// The message for a port that did not open, naming the cause the port gave.
std::string openFailureText(const std::string& device, const OpenFailure& failure);

// How long a line may wait for the instrument (an XOFF pause) before it
// counts as not sent.
inline constexpr int kSendLineTimeoutMs = 65000;
// How long the Leica acknowledgement may find the line taking nothing.
inline constexpr int kAcknowledgeTimeoutMs = 500;
// The share of one poll that a send may spend handing lines to the port, so
// that the window stays responsive.
inline constexpr int kSendSliceMs = 20;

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
    ~DownloadCore();
    DownloadCore(const DownloadCore&) = delete;
    DownloadCore& operator=(const DownloadCore&) = delete;

    // The console window; null while there is none.
    void setConsole(TransferConsole* console) { m_console = console; }

    LinkState& state() { return *m_state; }
    SerialPort& port() { return *m_port; }

    // --- what the download window shows
    std::string Caption{kCaption};
    int ProfComboIndex = -1;
    std::string PortSummary;
    std::string Status{kStartStatus};
    // The exit link's text: it reads kStopLink while a transfer runs.
    std::string ExitLink{kExitLink};
    bool ControlsEnabled = true;  // the profile list and the help, settings and menu links
    bool ButtonsEnabled = true;   // ReceiveButton, SendButton
    std::string FolderDialogStart;
    std::string HelpFileName;
    // The console's stored place, when windowShown read one, and whether windowShown
    // found it open at the last close.
    std::optional<ConsoleGeometry> ConsoleGeometryRead;
    bool ConsoleOpenAtShow = false;
    // The send's progress bar.
    bool GaugeVisible = false;
    int GaugeMax = 0;
    int GaugePosition = 0;
    // Chunks of this reception that held a carriage return.
    long long ReceivedChunkCount = 0;

    // Clocks, replaceable by tests: today's date for the proposed file name,
    // and the time that paces a send.
    std::function<std::tm()> today;
    std::function<std::chrono::steady_clock::time_point()> now;
    int SendLineTimeoutMs = kSendLineTimeoutMs;

    // --- the serial port's settings (applied when it opens)
    PortSettings portSettings;

    // --- the settings window
    SettingsLists settings;

    // The profile in use: the settings window's selection.
    int profile() const;
    // Whether a check item of LinkMenu has its mark.
    bool isChecked(int command) const;

    // --- the download window's handlers
    // Reads the stored settings and applies the selected profile;
    // `programFolder` is the folder of the running program.
    void windowShown(const std::string& programFolder);
    // False when the window must stay open; otherwise the port and the receive
    // file are closed and the settings stored. `console` is the console's
    // state at this moment.
    bool mayCloseWindow(const ConsoleInfo& console);
    // The free serial ports into the settings window's port list.
    void ListFreePorts();
    // The selected profile's stored settings into portSettings, then a test open.
    void ApplyProfile();
    void ShowPortSummary();
    void profileChosen(int index);
    // Before the settings window is shown: closes a waiting port.
    void openSettings();
    // True when the window should close; during a transfer asks first.
    bool exitRequested();
    // Commands 1525, 1526 and 1528; the window handles the others.
    void LinkMenuCommand(int command);
    void SetControlsEnabled(bool on);

    // --- transfers
    // The save dialog, then the port opened to wait for the first chunk.
    void startReceive();
    // One chunk of received bytes.
    void portReceivedData(std::string_view chunk);
    // Ends a reception, and a send in the same way: the user's stop.
    void FinishReceive();
    // Writes the bytes held back, closes the receive file and reports a
    // failure of either; false then.
    bool CloseReceiveFile();
    // The open dialog and the question; the lines then go out with the polls.
    void startSend();
    // The 50 ms timer: received bytes to portReceivedData, the next lines of
    // a send, a vanished port noticed. True when something shown changed.
    bool poll();
    // Command 1527: a Trimble M5 file into a Nikon point list.
    void ConvertM5();

    bool sending() const { return m_send.has_value(); }
    // The port is open for a reception whose first chunk has not come.
    bool waiting() const;

    // --- the settings window's handlers
    void settingsShown();
    void settingsProfileChosen(int index);
    // False when the window must stay open (a list without a selection).
    bool acceptSettings();
    void cancelSettings();

private:
    // The stored values of windowShown, in their order; false at the first
    // integer or boolean that is missing or unreadable.
    bool readWindowSettings();
    std::string defaultPort();
    // Adds a port to the port list, keeping its order, unless it is there.
    void listPort(const std::string& device);
    void error(const std::string& text);

    // --- transfers
    struct Send {
        std::string text;                     // the whole file
        std::vector<std::string_view> lines;  // into text
        std::size_t step = 0;                 // 0 start, 1..n lines, n + 1 trailer
        std::string current;                  // the bytes of the step under way
        bool inFlight = false;
        // The step's bytes are with the port. A step is handed over only once
        // the driver has put the previous one on the wire, so that a step
        // given up after its wait can be taken back whole.
        bool handed = false;
        bool afterBytes = false;              // an earlier step handed bytes over
        bool draining = false;                // everything queued; the driver empties
        std::chrono::steady_clock::time_point since;
        int failedLines = 0;
        int sentLines = 0;
    };
    enum class ReceiveEnd { Marker, Stopped, Lost, Failed };
    enum class SendEnd { Finished, Stopped, Lost };
    std::chrono::steady_clock::time_point clock() const;
    bool pollSend();
    void startStep();
    void finishStep(bool written);
    void endSend(SendEnd how);
    void portLost();
    void endReception(ReceiveEnd how);
    // Writes the held bytes and closes the receive file; 0, or the system's
    // error number.
    int closeReceiveFile();
    void handStep();
    void openFailed();
    void fileError(std::string_view what, const std::string& name, int err);

    LinkState* m_state;
    SettingsStore* m_store;
    SerialPort* m_port;
    LinkUi* m_ui;
    int m_rememberedProfile = 0;
    TransferConsole* m_console = nullptr;
    std::FILE* m_receiveFile = nullptr;
    std::optional<ReceiveFramer> m_framer;
    std::optional<Send> m_send;
    long long m_receivedBytes = 0;  // written to the receive file
    bool m_receiving = false;       // a reception has its file, until it ends
};

// The About window's text: name, version, total physical memory and memory
// load (the last two left out when unknown).
std::string aboutText(std::string_view version, const std::optional<MemoryStatus>& memory);

}  // namespace tachlink
