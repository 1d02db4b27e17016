// Settings kept in memory for the core tests: every value is a text, read
// back as its type the way the INI file is, and every write is recorded in
// order.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/settings_store.h"

namespace tachlink::test {

class MemoryStore : public SettingsStore {
public:
    // "group/name" -> text; root values have no "group/".
    std::map<std::string, std::string> values;
    std::vector<std::string> writes;  // keys in the order written

    static std::string key(std::string_view group, std::string_view name) {
        return group.empty() ? std::string(name) : std::string(group) + "/" + std::string(name);
    }

    std::optional<long long> readInt(std::string_view group, std::string_view name) override {
        auto it = values.find(key(group, name));
        if (it == values.end()) return std::nullopt;
        try {
            std::size_t used = 0;
            long long v = std::stoll(it->second, &used);
            if (used != it->second.size()) return std::nullopt;
            return v;
        } catch (...) {
            return std::nullopt;
        }
    }
    std::optional<bool> readBool(std::string_view group, std::string_view name) override {
        auto v = readInt(group, name);
        if (!v) return std::nullopt;
        return *v != 0;
    }
    std::optional<std::string> readString(std::string_view group, std::string_view name) override {
        auto it = values.find(key(group, name));
        if (it == values.end()) return std::nullopt;
        return it->second;
    }
    void writeInt(std::string_view group, std::string_view name, long long value) override {
        put(key(group, name), std::to_string(value));
    }
    void writeBool(std::string_view group, std::string_view name, bool value) override {
        put(key(group, name), value ? "1" : "0");
    }
    void writeString(std::string_view group, std::string_view name,
                     std::string_view value) override {
        put(key(group, name), std::string(value));
    }
    // Flushes, and the writes that each one closed.
    std::vector<std::vector<std::string>> flushes;
    void flush() override { flushes.push_back(writes); }

private:
    void put(const std::string& k, const std::string& v) {
        values[k] = v;
        writes.push_back(k);
    }
};

}  // namespace tachlink::test
