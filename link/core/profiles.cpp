/*
 * Checks stored setting indices against their table ranges and turns port device paths into the
 * short names and one-line summary shown to the person. devicePath and shortPortName convert in
 * opposite directions, and portNameLess orders names without regard to ASCII case.
 */
#include "core/profiles.h"

#include <algorithm>
#include <cctype>

namespace tachlink {

namespace {

constexpr std::string_view kDevFolder = "/dev/";

template <std::size_t N>
std::string_view itemOr(const std::array<std::string_view, N>& items, int index) {
    // An index outside the table shows as "?" instead of reading past it, so a damaged stored
    // setting still yields a summary.
    return index >= 0 && index < static_cast<int>(N) ? items[index] : std::string_view("?");
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

}  // namespace

bool validDataBits(long long index) { return index >= 0 && index < 4; }
bool validParity(long long index) { return index >= 0 && index < 5; }
bool validStopBits(long long index) { return index >= 0 && index < 3; }
bool validFlow(long long index) { return index >= 0 && index < 2; }
bool validProfile(long long index) { return index >= 0 && index < kProfileCount; }

std::string shortPortName(std::string_view device) {
    // Only a device right in /dev loses its folder; a deeper path would read
    // back as a path of its own.
    if (device.substr(0, kDevFolder.size()) == kDevFolder &&
        device.find('/', kDevFolder.size()) == std::string_view::npos)
        device.remove_prefix(kDevFolder.size());
    return std::string(device);
}

std::string devicePath(std::string_view text) {
    text = trimmed(text);
    if (text.empty()) return {};
    // Text holding any slash is taken as a full path; a bare name gets /dev/ in front, so "
    // ttyUSB0 " becomes "/dev/ttyUSB0".
    if (text.find('/') != std::string_view::npos) return std::string(text);
    return std::string(kDevFolder) + std::string(text);
}

std::string portSummary(const PortSettings& s) {
    std::string out = shortPortName(s.portName);
    out += ", ";
    out += std::to_string(s.baud);
    out += ", ";
    out += itemOr(kParityLetters, s.parity);
    out += ", ";
    out += itemOr(kDataBitsNames, s.dataBits);
    out += ", ";
    out += itemOr(kStopBitsNames, s.stopBits);
    out += ", ";
    out += itemOr(kFlowNames, s.flow);
    return out;
}

bool portNameLess(std::string_view a, std::string_view b) {
    // Bytes compare after tolower, so "ttyS0" and "TTYS0" are equivalent and neither sorts before
    // the other.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) <
               std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace tachlink
