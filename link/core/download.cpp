/*
 * Turns the user's actions in the download and settings windows into reads and writes of the
 * stored settings, test opens of the serial port, and changes to the public members the windows
 * display. The root group holds the window's values and the profile groups hold the port values,
 * always read in the order port, baud, data, parity, stop, flow. windowShown fills the port list,
 * reads the root values and applies the selected profile to portSettings. settingsShown copies
 * portSettings into the settings lists, and acceptSettings copies them back and stores them.
 * mayCloseWindow ends any transfer and writes the root values.
 */
#include "core/download.h"

#include <algorithm>
#include <climits>

namespace tachlink {

namespace {

// Values of the link's root group.
constexpr std::string_view kRoot = "";
// When Checked is true the work folder comes from LastDir, otherwise from WorkDir.
constexpr std::string_view kChecked = "Checked";
constexpr std::string_view kLastDir = "LastDir";
constexpr std::string_view kWorkDir = "WorkDir";
constexpr std::string_view kFlat = "Flat";
constexpr std::string_view kProfile = "Profile";
constexpr std::string_view kTop = "Top";
constexpr std::string_view kLeft = "Left";
constexpr std::string_view kWidth = "Width";
constexpr std::string_view kHeight = "Height";
constexpr std::string_view kConsole = "Console";

// Values of a profile's group.
constexpr std::string_view kPort = "Port";
// Each reader stops at the first of these that is missing or invalid, so a value is used only when
// every value before it was read.
constexpr std::string_view kBaud = "Baud";
constexpr std::string_view kData = "Data";
constexpr std::string_view kParity = "Parity";
constexpr std::string_view kStop = "Stop";
constexpr std::string_view kFlow = "Flow";

// Values outside int's range count as unreadable rather than wrapping; for example 3000000000
// gives nullopt, as does a missing value.
std::optional<int> asInt(const std::optional<long long>& v) {
    if (!v || *v < INT_MIN || *v > INT_MAX) return std::nullopt;
    return static_cast<int>(*v);
}

// Zero or a negative rate counts as unreadable, like a missing one.
std::optional<int> asBaud(const std::optional<long long>& v) {
    if (!v || *v <= 0 || *v > INT_MAX) return std::nullopt;
    return static_cast<int>(*v);
}

// The cast has no range check of its own, so `valid` must reject anything that does not fit in an
// int.
std::optional<int> asIndex(const std::optional<long long>& v, bool (*valid)(long long)) {
    if (!v || !valid(*v)) return std::nullopt;
    return static_cast<int>(*v);
}

// Matches the rate's decimal text against kBaudRates, so 9600 is looked up as "9600"; a rate not
// in the table gives -1, which the lists show as no selection.
int baudPosition(int baud) {
    const std::string text = std::to_string(baud);
    for (std::size_t i = 0; i < kBaudRates.size(); ++i)
        if (kBaudRates[i] == text) return static_cast<int>(i);
    return -1;
}

bool contains(const std::vector<std::string>& items, const std::string& item) {
    return std::find(items.begin(), items.end(), item) != items.end();
}

// An invalid index falls back to the first profile, so reads and writes never index past
// kProfileNames.
std::string_view profileGroup(int index) {
    return kProfileNames[validProfile(index) ? index : 0];
}

}  // namespace

// Keeps pointers to the four objects without owning them, so they must outlive this core.
DownloadCore::DownloadCore(LinkState& state, SettingsStore& store, SerialPort& port, LinkUi& ui)
    : m_state(&state), m_store(&store), m_port(&port), m_ui(&ui) {
    settings.profiles.assign(kProfileNames.begin(), kProfileNames.end());
    today = [] {
        const std::time_t t = std::time(nullptr);
        std::tm local{};
        // localtime_r writes into `local` rather than into a shared static buffer.
        localtime_r(&t, &local);
        return local;
    };
    now = [] { return std::chrono::steady_clock::now(); };
}

// An invalid selection, such as the initial -1, counts as the first profile.
int DownloadCore::profile() const { return validProfile(settings.profile) ? settings.profile : 0; }

// Only these two commands carry a check mark; all others report unchecked.
bool DownloadCore::isChecked(int command) const {
    if (command == CmdRememberFolder) return m_state->RememberLastFolder;
    if (command == CmdFlatButtons) return m_state->FlatButtons;
    return false;
}

void DownloadCore::error(const std::string& text) {
    m_ui->messageBox(Caption, text, MsgIcon::Error, MsgButtons::Ok);
}

// --- the download window

void DownloadCore::windowShown(const std::string& programFolder) {
    settings.profiles.assign(kProfileNames.begin(), kProfileNames.end());
    HelpFileName = programFolder + "/" + std::string(kHelpFile);
    // Runs before the stored values are read; while settings.profile is not yet valid,
    // ListFreePorts reads the stored profile itself.
    ListFreePorts();
    // Values read before the failure stay in effect; only the profile is reset.
    if (!readWindowSettings()) {
        settings.profile = 0;
        ProfComboIndex = 0;
    }
    ApplyProfile();
    ShowPortSummary();
}

bool DownloadCore::readWindowSettings() {
    const auto checked = m_store->readBool(kRoot, kChecked);
    if (!checked) return false;
    m_state->RememberLastFolder = *checked;
    m_state->WorkFolder = m_store->readString(kRoot, *checked ? kLastDir : kWorkDir).value_or("");

    const auto flat = m_store->readBool(kRoot, kFlat);
    if (!flat) return false;
    m_state->FlatButtons = *flat;

    // The folder dialog always starts at the chosen WorkDir, even when the work folder comes from
    // LastDir.
    FolderDialogStart = m_store->readString(kRoot, kWorkDir).value_or("");

    // A profile number outside the list would leave both lists without a
    // selection; it counts as unreadable.
    const auto profile = asIndex(m_store->readInt(kRoot, kProfile), validProfile);
    if (!profile) return false;
    settings.profile = *profile;
    ProfComboIndex = *profile;

    // The geometry is published only when all four numbers are read; otherwise ConsoleGeometryRead
    // keeps its earlier value.
    ConsoleGeometry g;
    const std::string_view names[] = {kTop, kLeft, kWidth, kHeight};
    int* fields[] = {&g.top, &g.left, &g.width, &g.height};
    for (int i = 0; i < 4; ++i) {
        const auto v = asInt(m_store->readInt(kRoot, names[i]));
        if (!v) return false;
        *fields[i] = *v;
    }
    ConsoleGeometryRead = g;

    const auto console = m_store->readBool(kRoot, kConsole);
    if (!console) return false;
    ConsoleOpenAtShow = *console;
    return true;
}

bool DownloadCore::mayCloseWindow(const ConsoleInfo& console) {
    if (m_port->isOpen()) {
        if (m_ui->messageBox(Caption, std::string(kCloseQuestion), MsgIcon::Warning,
                             MsgButtons::YesNo) != MsgAnswer::Yes)
            return false;
        // What the instrument has not taken yet would hold the close.
        if (m_send) m_port->discardOutput();
        m_port->close();
        // With the port closed no transfer can go on; the next window must not
        // find one still marked as running.
        m_state->LinkIdle = true;
    }
    // A send is dropped even when the port was already closed, so the gauge and the idle flag are
    // always reset.
    if (m_send) {
        m_send.reset();
        m_state->LinkIdle = true;
        GaugeVisible = false;
        GaugePosition = 0;
    }
    // Closing the window ends a reception as the stop link does: a terminal's
    // is complete then, any other is cut short.
    if (m_receiving && m_state->ProfileIndex == kTerminalProfile)
        m_state->ReceiveInterrupted = false;
    m_receiving = false;
    // CloseReceiveFile reports its own failure, and the window closes anyway.
    CloseReceiveFile();

    // WorkDir is not written here: only the work folder command stores it, while LastDir takes
    // whatever folder is current.
    m_store->writeBool(kRoot, kChecked, m_state->RememberLastFolder);
    m_store->writeBool(kRoot, kConsole, console.open);
    m_store->writeInt(kRoot, kTop, console.geometry.top);
    m_store->writeInt(kRoot, kLeft, console.geometry.left);
    m_store->writeInt(kRoot, kWidth, console.geometry.width);
    m_store->writeInt(kRoot, kHeight, console.geometry.height);
    m_store->writeBool(kRoot, kFlat, m_state->FlatButtons);
    m_store->writeString(kRoot, kLastDir, m_state->WorkFolder);
    // profile() stores an invalid selection as 0, so the next readWindowSettings finds a valid
    // number.
    m_store->writeInt(kRoot, kProfile, profile());
    m_store->flush();
    return true;
}

// Picks the port whose short name sorts first by portNameLess, or kDefaultPort when the system
// lists none.
std::string DownloadCore::defaultPort() {
    std::vector<std::string> ports = m_port->systemPorts();
    if (ports.empty()) return std::string(kDefaultPort);
    return *std::min_element(ports.begin(), ports.end(), [](const auto& a, const auto& b) {
        return portNameLess(shortPortName(a), shortPortName(b));
    });
}

// upper_bound keeps the list in portNameLess order, given that it is already sorted; an empty or
// duplicate short name is skipped.
void DownloadCore::listPort(const std::string& device) {
    const std::string name = shortPortName(device);
    if (name.empty() || contains(settings.ports, name)) return;
    auto at = std::upper_bound(settings.ports.begin(), settings.ports.end(), name,
                               [](const std::string& a, const std::string& b) {
                                   return portNameLess(a, b);
                               });
    settings.ports.insert(at, name);
}

void DownloadCore::ListFreePorts() {
    settings.ports.clear();
    std::vector<std::string> candidates = m_port->systemPorts();

    // The stored port of the current profile counts too, so that a port the
    // system does not list (a virtual or Bluetooth port) can be chosen again.
    int current = settings.profile;
    if (!validProfile(current))
        current = asIndex(m_store->readInt(kRoot, kProfile), validProfile).value_or(0);
    const std::string stored =
        devicePath(m_store->readString(profileGroup(current), kPort).value_or(""));
    if (!stored.empty() && !contains(candidates, stored)) candidates.push_back(stored);

    if (candidates.empty()) {
        error(std::string(kNoPorts));
        return;
    }
    // The stable sort keeps system order between devices with the same short name, so the first of
    // them that probes successfully is listed and the rest are skipped.
    std::stable_sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
        return portNameLess(shortPortName(a), shortPortName(b));
    });
    for (const std::string& device : candidates) {
        const std::string name = shortPortName(device);
        if (contains(settings.ports, name)) continue;
        // Only ports that the probe accepts are listed, so a busy or absent device stays out of
        // the list.
        if (m_port->probe(device)) settings.ports.push_back(name);
    }
}

// A partial read leaves a mix. For example, if baud and data are stored but parity is missing, the
// stored data bits are kept while the name becomes defaultPort() and the baud 9600.
void DownloadCore::ApplyProfile() {
    const std::string_view group = profileGroup(settings.profile);
    // Each value goes into the port as it is read; the first integer that is
    // missing or unreadable stops the reading.
    bool complete = false;
    portSettings.portName = m_store->readString(group, kPort).value_or("");
    if (auto baud = asBaud(m_store->readInt(group, kBaud))) {
        portSettings.baud = *baud;
        if (auto data = asIndex(m_store->readInt(group, kData), validDataBits)) {
            portSettings.dataBits = *data;
            if (auto parity = asIndex(m_store->readInt(group, kParity), validParity)) {
                portSettings.parity = *parity;
                if (auto stop = asIndex(m_store->readInt(group, kStop), validStopBits)) {
                    portSettings.stopBits = *stop;
                    if (auto flow = asIndex(m_store->readInt(group, kFlow), validFlow)) {
                        portSettings.flow = *flow;
                        complete = true;
                    }
                }
            }
        }
    }
    if (complete) {
        // An incomplete profile leaves ButtonsEnabled as it was; only a failed test open turns the
        // buttons off.
        ButtonsEnabled = true;
    } else {
        portSettings.portName = defaultPort();
        portSettings.baud = 9600;
    }

    // The test open is how a port gets into the list here, and its failure is reported at once.
    if (m_port->open(portSettings)) {
        listPort(portSettings.portName);
    } else {
        error(openFailureText(portSettings.portName, m_port->openFailure()));
        ButtonsEnabled = false;
    }
    // Applying a profile never leaves the port open; a reception opens it again when it starts.
    if (m_port->isOpen()) m_port->close();
}

void DownloadCore::ShowPortSummary() {
    ProfComboIndex = profile();
    PortSummary = portSummary(portSettings);
}

void DownloadCore::profileChosen(int index) {
    if (!validProfile(index)) return;
    if (m_port->isOpen()) {
        // The port waits for data with the profile in use; the list goes back
        // to that profile rather than show one that does not apply.
        ProfComboIndex = profile();
        return;
    }
    settings.profile = index;
    ApplyProfile();
    ShowPortSummary();
}

// Closing drops a reception that is still waiting, and the waiting status goes with it.
void DownloadCore::openSettings() {
    if (m_port->isOpen()) {
        m_port->close();
        Status.clear();
    }
}

// Confirming the stop ends the transfer but still returns false: the window stays open and a later
// exit finds the link idle.
bool DownloadCore::exitRequested() {
    if (m_state->LinkIdle) return true;
    if (m_ui->messageBox(Caption, std::string(kStopQuestion), MsgIcon::Question,
                         MsgButtons::YesNo) == MsgAnswer::Yes)
        FinishReceive();
    return false;
}

void DownloadCore::LinkMenuCommand(int command) {
    switch (command) {
        case CmdWorkFolder: {
            auto folder = m_ui->selectFolder(std::string(kFolderCaption),
                                             std::string(kFolderTitle), FolderDialogStart);
            if (!folder) return;
            // The work folder is stored and flushed at once, while the two toggles below are
            // stored only when the window closes.
            m_store->writeString(kRoot, kWorkDir, *folder);
            m_store->flush();
            m_state->WorkFolder = *folder;
            FolderDialogStart = *folder;
            return;
        }
        case CmdRememberFolder:
            m_state->RememberLastFolder = !m_state->RememberLastFolder;
            return;
        case CmdFlatButtons:
            m_state->FlatButtons = !m_state->FlatButtons;
            return;
        case CmdConvertM5:
            ConvertM5();
            return;
        default:
            return;
    }
}

void DownloadCore::SetControlsEnabled(bool on) {
    ControlsEnabled = on;
    ButtonsEnabled = on;
}

// --- the settings window

void DownloadCore::settingsShown() {
    // Kept so that cancelSettings can undo profile changes made in the list.
    m_rememberedProfile = settings.profile;
    const std::string name = shortPortName(portSettings.portName);
    // A port that is not in the list is shown as empty text rather than an entry the list lacks.
    settings.port = contains(settings.ports, name) ? name : std::string();
    settings.baud = baudPosition(portSettings.baud);
    settings.dataBits = validDataBits(portSettings.dataBits) ? portSettings.dataBits : -1;
    settings.parity = validParity(portSettings.parity) ? portSettings.parity : -1;
    settings.stopBits = validStopBits(portSettings.stopBits) ? portSettings.stopBits : -1;
    settings.flow = validFlow(portSettings.flow) ? portSettings.flow : -1;
}

// Changes only the lists; portSettings and the store are untouched until acceptSettings.
void DownloadCore::settingsProfileChosen(int index) {
    if (!validProfile(index)) return;
    settings.profile = index;
    const std::string_view group = kProfileNames[index];

    const std::string stored = devicePath(m_store->readString(group, kPort).value_or(""));
    // A stored port missing from the list is probed and added, so it can be chosen again if it
    // answers.
    if (!stored.empty() && !contains(settings.ports, shortPortName(stored)) &&
        m_port->probe(stored))
        listPort(stored);
    const std::string name = shortPortName(stored);
    settings.port = contains(settings.ports, name) ? name : std::string();

    // Each value is read only if the one before it was, as in ApplyProfile, and is placed in its
    // list as soon as it is read.
    const auto baud = asBaud(m_store->readInt(group, kBaud));
    if (baud) settings.baud = baudPosition(*baud);
    const auto data = baud ? asIndex(m_store->readInt(group, kData), validDataBits) : std::nullopt;
    if (data) settings.dataBits = *data;
    const auto parity = data ? asIndex(m_store->readInt(group, kParity), validParity) : std::nullopt;
    if (parity) settings.parity = *parity;
    const auto stop = parity ? asIndex(m_store->readInt(group, kStop), validStopBits) : std::nullopt;
    if (stop) settings.stopBits = *stop;
    const auto flow = stop ? asIndex(m_store->readInt(group, kFlow), validFlow) : std::nullopt;
    if (flow) {
        settings.flow = *flow;
        return;
    }
    // Something is missing: the lists show a new profile's defaults.
    settings.port = settings.ports.empty() ? std::string() : settings.ports.front();
    settings.baud = baudPosition(9600);
    settings.dataBits = 3;
    settings.parity = 0;
    settings.stopBits = 0;
    settings.flow = 0;
}

bool DownloadCore::acceptSettings() {
    const std::string device = devicePath(settings.port);
    // With no device path the window closes and nothing changes or is stored.
    if (device.empty()) return true;
    if (settings.baud < 0 || settings.baud >= static_cast<int>(kBaudRates.size()) ||
        !validDataBits(settings.dataBits) || !validParity(settings.parity) ||
        !validStopBits(settings.stopBits) || !validFlow(settings.flow)) {
        error(std::string(kChooseSettings));
        return false;
    }
    portSettings.portName = device;
    // Safe to convert, because the index was range-checked above; the port gets the rate's number,
    // not its list position.
    portSettings.baud = std::stoi(std::string(kBaudRates[settings.baud]));
    portSettings.dataBits = settings.dataBits;
    portSettings.parity = settings.parity;
    portSettings.stopBits = settings.stopBits;
    portSettings.flow = settings.flow;

    // The values go to the group of the profile selected in the settings list.
    const std::string_view group = profileGroup(settings.profile);
    m_store->writeString(group, kPort, portSettings.portName);
    m_store->writeInt(group, kBaud, portSettings.baud);
    m_store->writeInt(group, kData, portSettings.dataBits);
    m_store->writeInt(group, kParity, portSettings.parity);
    m_store->writeInt(group, kStop, portSettings.stopBits);
    m_store->writeInt(group, kFlow, portSettings.flow);
    m_store->flush();
    ButtonsEnabled = true;
    return true;
}

// Undoes only the profile selection; the other lists are refilled by the next settingsShown.
void DownloadCore::cancelSettings() { settings.profile = m_rememberedProfile; }

std::string openFailureText(const std::string& device, const OpenFailure& failure) {
    switch (failure.cause) {
        case OpenFailure::NoDevice:
            return std::string(kBadPortStart) + shortPortName(device) + std::string(kBadPortEnd);
        case OpenFailure::NoPermission:
            return std::string(kNoPermissionStart) + device + std::string(kNoPermissionEnd);
        case OpenFailure::Other:
            if (!failure.systemText.empty())
                return std::string(kCannotOpenStart) + device + ":\r\n" + failure.systemText;
            break;
        default:
            break;
    }
    // An Other failure without system text, and any unlisted cause, falls back to the busy-port
    // message.
    return std::string(kBusyPortStart) + device + std::string(kBusyPortEnd);
}

std::string aboutText(std::string_view version, const std::optional<MemoryStatus>& memory) {
    std::string text = "Durvik - связь с тахеометром\r\nВерсия ";
    text += version;
    if (memory) {
        text += "\r\n\r\nВсего физической памяти: ";
        // Whole megabytes by integer division; for example 8589934592 bytes gives 8192.
        text += std::to_string(memory->totalBytes / (1024ULL * 1024ULL));
        text += " МБ\r\nЗагрузка памяти: ";
        text += std::to_string(memory->loadPercent);
        text += " %";
    }
    return text;
}

}  // namespace tachlink
