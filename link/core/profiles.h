// The six instrument families the link knows, and the serial settings each
// of them keeps.
//
// Port names are device paths ("/dev/ttyUSB0"). Lists and the port summary
// show a device right in /dev by its name alone ("ttyUSB0"); any other path
// (a virtual port made by socat, /dev/serial/by-id/...) is shown whole.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace tachlink {

inline constexpr int kProfileCount = 6;

// Profile names by index: the texts of the profile lists and the names of the
// profiles' settings groups.
inline constexpr std::array<std::string_view, kProfileCount> kProfileNames = {
    "Leica TC600/800", "Nikon RAW", "Sokkia SDR33/31",
    "Trimble M3",      "Trimble 3300/3600", "Терминал",
};
// The profile without an end marker: only the user ends its reception.
inline constexpr int kTerminalProfile = 5;

// Items of the settings window's lists. The positions of the last four are the
// stored indexes.
inline constexpr std::array<std::string_view, 17> kBaudRates = {
    "300",   "600",   "1200",   "2400",   "4800",   "9600",   "14400",  "19200", "38400",
    "56000", "57600", "115200", "128000", "230400", "256000", "460800", "921600",
};
inline constexpr std::array<std::string_view, 5> kParityNames = {"None", "Odd", "Even", "Mark",
                                                                 "Space"};
inline constexpr std::array<std::string_view, 5> kParityLetters = {"N", "O", "E", "M", "S"};
inline constexpr std::array<std::string_view, 4> kDataBitsNames = {"5", "6", "7", "8"};
inline constexpr std::array<std::string_view, 3> kStopBitsNames = {"1", "1.5", "2"};
inline constexpr std::array<std::string_view, 2> kFlowNames = {"None", "Xon/Xoff"};

inline constexpr std::string_view kDefaultPort = "/dev/ttyS0";

// The settings of the serial port: the device path, the rate in bits per
// second, and the four indexes as they are stored.
struct PortSettings {
    std::string portName;
    int baud = 9600;
    int dataBits = 3;  // 0..3 for 5..8 data bits
    int parity = 0;    // 0 none, 1 odd, 2 even, 3 mark, 4 space
    int stopBits = 0;  // 0 one, 1 one and a half, 2 two
    int flow = 1;      // 0 none, 1 XON/XOFF

    bool operator==(const PortSettings&) const = default;
};

// Whether each index lies in its list; a stored value outside counts as
// unreadable.
bool validDataBits(long long index);
bool validParity(long long index);
bool validStopBits(long long index);
bool validFlow(long long index);
bool validProfile(long long index);

// "ttyUSB0" for "/dev/ttyUSB0"; any other path stays whole.
std::string shortPortName(std::string_view device);

// The device path for a text of the port list: a text holding a "/" is taken
// as a path, anything else as a name in /dev. Blanks around are dropped.
std::string devicePath(std::string_view text);

// "ttyS1, 4800, E, 7, 2, None": the port without "/dev/", the rate, the parity
// letter, the data bits, the stop bits and the flow.
std::string portSummary(const PortSettings& settings);

// Compares port names as text without regard to case ("ttyS10" before "ttyS2").
bool portNameLess(std::string_view a, std::string_view b);

}  // namespace tachlink
