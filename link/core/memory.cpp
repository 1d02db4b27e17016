/*
 * Works out the machine's total memory and the share in use from meminfo text; memoryStatus only
 * loads the file and leaves the parsing to parseMeminfo.
 */
#include "core/memory.h"

#include <fstream>
#include <sstream>
#include <string>

namespace tachlink {

std::optional<MemoryStatus> parseMeminfo(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    std::optional<unsigned long long> totalKb, availableKb;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string key;
        unsigned long long value = 0;
        // Lines without a numeric second field are skipped; a repeated key keeps its last value.
        if (!(fields >> key >> value)) continue;
        if (key == "MemTotal:") totalKb = value;
        if (key == "MemAvailable:") availableKb = value;
    }
    if (!totalKb || *totalKb == 0) return std::nullopt;
    MemoryStatus status;
    status.totalBytes = *totalKb * 1024ULL;
    // Without MemAvailable the load reads 100%; capping at the total keeps the subtraction from
    // wrapping. Total 1000 kB and available 250 kB give (750 * 100) / 1000 = 75.
    unsigned long long available = availableKb ? *availableKb : 0;
    if (available > *totalKb) available = *totalKb;
    status.loadPercent = static_cast<int>((*totalKb - available) * 100ULL / *totalKb);
    return status;
}

std::optional<MemoryStatus> memoryStatus() {
    std::ifstream file("/proc/meminfo");
    if (!file) return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    return parseMeminfo(text.str());
}

}  // namespace tachlink
