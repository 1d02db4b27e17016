/*
 * Scans a device folder for serial-port files and turns the scan into the text shown when no port
 * can be listed. serialDevicesIn produces the list and emptyPortListReason reads it, favouring
 * plugged-in devices over built-in ttyS ports when naming one that cannot be opened.
 */
#include "core/port_reason.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>

namespace tachlink {

namespace {

constexpr std::string_view kSerialPrefixes[] = {"ttyS", "ttyUSB", "ttyACM", "ttyAMA", "rfcomm"};

// A name matches only when a known prefix is followed by at least one character and all of those
// are decimal digits: "ttyUSB0" matches, "ttyUSB" and "ttyS0a" do not.
bool serialName(std::string_view name) {
    for (std::string_view prefix : kSerialPrefixes)
        if (name.size() > prefix.size() && name.substr(0, prefix.size()) == prefix &&
            std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                        [](char c) { return c >= '0' && c <= '9'; }))
            return true;
    return false;
}

}  // namespace

std::vector<SerialDevice> serialDevicesIn(const std::string& folder) {
    std::vector<SerialDevice> devices;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return devices;
    while (const dirent* entry = ::readdir(dir)) {
        if (!serialName(entry->d_name)) continue;
        std::string path = folder + "/" + entry->d_name;
        // Devices this user cannot open are kept too; accessible records whether read and write
        // access is granted at scan time.
        devices.push_back({path, ::access(path.c_str(), R_OK | W_OK) == 0});
    }
    ::closedir(dir);
    // readdir returns entries in no set order, so sorting by path keeps the list stable.
    std::sort(devices.begin(), devices.end(),
              [](const SerialDevice& a, const SerialDevice& b) { return a.path < b.path; });
    return devices;
}

std::string emptyPortListReason(const std::vector<SerialDevice>& devices) {
    // The built-in ttyS ports exist as files on almost every machine, with
    // or without a port behind them: a plugged-in device is named first.
    auto closedOf = [&](bool builtIn) {
        return std::find_if(devices.begin(), devices.end(), [builtIn](const SerialDevice& d) {
            return !d.accessible && (d.path.find("/ttyS") != std::string::npos) == builtIn;
        });
    };
    // An inaccessible non-ttyS device is named first, then an inaccessible ttyS port; an empty
    // list, or one where every device is accessible, gives the not-found text.
    auto closed = closedOf(false);
    if (closed == devices.end()) closed = closedOf(true);
    if (closed != devices.end())
        return "Нет доступа к последовательным портам (" + closed->path +
               "). Пользователь должен входить в группу dialout: "
               "sudo adduser $USER dialout, затем войти в систему заново.";
    return "Последовательные порты не найдены. Подключите прибор или введите путь к "
           "устройству (например, /dev/ttyUSB0).";
}

}  // namespace tachlink
