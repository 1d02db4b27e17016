// The link's settings in QSettings' INI format, organisation "Tovrelan",
// application "Durvik" (~/.config/Tovrelan/Durvik.ini), with the value names,
// types and defaults the link has always used. The editor reads and writes
// "Checked" and "WorkDir" in the same file.
#pragma once

#include <QSettings>

#include <memory>

#include "core/settings_store.h"

namespace tachlink {

class IniSettingsStore : public SettingsStore {
public:
    std::optional<long long> readInt(std::string_view group, std::string_view name) override;
    std::optional<bool> readBool(std::string_view group, std::string_view name) override;
    std::optional<std::string> readString(std::string_view group, std::string_view name) override;
    void writeInt(std::string_view group, std::string_view name, long long value) override;
    void writeBool(std::string_view group, std::string_view name, bool value) override;
    void writeString(std::string_view group, std::string_view name,
                     std::string_view value) override;
    // Writes the values held back to the file, once.
    void flush() override;
    ~IniSettingsStore() override;

private:
    // Each write of the file waits for the disk twice; the writes of one
    // action go to this one object and reach the file together.
    std::unique_ptr<QSettings> m_writes;
    QSettings& writes();
};

}  // namespace tachlink
