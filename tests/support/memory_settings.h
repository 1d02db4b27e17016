// Settings kept in memory for tests, as the texts an INI file would hold,
// with every read and write recorded in order.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "edit/settings.h"

namespace ostrel::test {

// Holds settings in two maps picked by SettingsKey, stored as the texts an INI file would hold.
// Every read and write goes through text() or put(), which log only the name, so the same name
// under either key looks alike in reads and writes.
class MemorySettings : public SettingsStore {
public:
    std::map<std::string, std::string> values;   // the editor's key
    std::map<std::string, std::string> durvik;   // the link's key
    std::vector<std::string> reads, writes;

    // Fills the editor's map directly, without logging a write.
    void set(const std::string& name, const std::string& text) { values[name] = text; }

    // Parses with std::stoll and requires the whole text to be used. "12" gives 12, while "12x",
    // "" or an out-of-range number give nullopt; stoll skips leading whitespace, so " 12" still
    // gives 12.
    std::optional<long long> readInt(SettingsKey key, std::string_view name) override {
        auto t = text(key, name);
        if (!t) return std::nullopt;
        try {
            size_t used = 0;
            long long v = std::stoll(*t, &used);
            if (used != t->size()) return std::nullopt;
            return v;
        } catch (...) {
            return std::nullopt;
        }
    }
    // Any nonzero integer is true, so "2" reads as true and "yes" as nullopt; the read is logged
    // once, by readInt.
    std::optional<bool> readBool(SettingsKey key, std::string_view name) override {
        auto v = readInt(key, name);
        if (!v) return std::nullopt;
        return *v != 0;
    }
    std::optional<std::string> readString(SettingsKey key, std::string_view name) override {
        return text(key, name);
    }
    void writeInt(SettingsKey key, std::string_view name, long long value) override {
        put(key, name, std::to_string(value));
    }
    void writeBool(SettingsKey key, std::string_view name, bool value) override {
        put(key, name, value ? "1" : "0");
    }
    void writeString(SettingsKey key, std::string_view name, std::string_view value) override {
        put(key, name, std::string(value));
    }

private:
    std::map<std::string, std::string>& map(SettingsKey key) {
        return key == SettingsKey::Ostrel ? values : durvik;
    }
    std::optional<std::string> text(SettingsKey key, std::string_view name) {
        reads.emplace_back(name);
        auto& m = map(key);
        auto it = m.find(std::string(name));
        if (it == m.end()) return std::nullopt;
        return it->second;
    }
    void put(SettingsKey key, std::string_view name, std::string value) {
        writes.emplace_back(name);
        map(key)[std::string(name)] = std::move(value);
    }
};

}  // namespace ostrel::test
