// The editor's settings on disk: QSettings in INI form under the organisation
// "Tovrelan", one file for the editor ("Ostrel") and one shared with the
// instrument link ("Durvik").
#pragma once

#include "edit/settings.h"

class IniSettingsStore : public ostrel::SettingsStore {
public:
    std::optional<long long> readInt(ostrel::SettingsKey key, std::string_view name) override;
    std::optional<bool> readBool(ostrel::SettingsKey key, std::string_view name) override;
    std::optional<std::string> readString(ostrel::SettingsKey key, std::string_view name) override;
    void writeInt(ostrel::SettingsKey key, std::string_view name, long long value) override;
    void writeBool(ostrel::SettingsKey key, std::string_view name, bool value) override;
    void writeString(ostrel::SettingsKey key, std::string_view name, std::string_view value) override;
};
