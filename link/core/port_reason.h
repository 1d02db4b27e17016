// Why the list of serial ports is empty: no serial device at all, or devices
// this user may not open. The settings window shows the reason beside the
// empty list.
#pragma once

#include <string>
#include <vector>

namespace tachlink {

struct SerialDevice {
    std::string path;     // "/dev/ttyUSB0"
    bool accessible;      // may be opened for reading and writing
};

// The device files in `folder` whose names serial devices have: ttyS*,
// ttyUSB*, ttyACM*, ttyAMA*, rfcomm*; in name order.
std::vector<SerialDevice> serialDevicesIn(const std::string& folder);

// The reason for an empty port list: devices there but none accessible, or
// no devices; the text names the first inaccessible device and the group that
// grants the access.
std::string emptyPortListReason(const std::vector<SerialDevice>& devices);

}  // namespace tachlink
