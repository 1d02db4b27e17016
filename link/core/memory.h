// The machine's memory figures shown in the About window.
#pragma once

#include <optional>
#include <string>

namespace tachlink {

struct MemoryStatus {
    unsigned long long totalBytes = 0;
    int loadPercent = 0;  // share of physical memory in use
};

// From /proc/meminfo; nothing when it cannot be read.
std::optional<MemoryStatus> memoryStatus();

// The same from the text of a meminfo file ("MemTotal:  16318412 kB" ...).
std::optional<MemoryStatus> parseMeminfo(const std::string& text);

}  // namespace tachlink
