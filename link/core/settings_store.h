// Where the link keeps its settings: named values in a root group and in one
// group per profile. The library stores them with QSettings; the tests keep
// them in memory.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tachlink {

class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    // `group` is "" for the root values or a profile name. A read answers
    // nothing when the value is missing or cannot be read as its type.
    virtual std::optional<long long> readInt(std::string_view group, std::string_view name) = 0;
    virtual std::optional<bool> readBool(std::string_view group, std::string_view name) = 0;
    virtual std::optional<std::string> readString(std::string_view group,
                                                  std::string_view name) = 0;

    // Writes create the group when needed; a failed write is not reported.
    // They may be held back until flush(), a read, or the store's end: one
    // user action writes several values, and the file is written once.
    virtual void writeInt(std::string_view group, std::string_view name, long long value) = 0;
    virtual void writeBool(std::string_view group, std::string_view name, bool value) = 0;
    virtual void writeString(std::string_view group, std::string_view name,
                             std::string_view value) = 0;
    virtual void flush() {}
};

}  // namespace tachlink
