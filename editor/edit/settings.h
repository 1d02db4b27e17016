// The editor's stored settings: the window's bounds, the station list, the
// grid colours and the deleted-rows capacity, kept between runs; and the two
// values it shares with the instrument link ("Checked", "WorkDir").
//
// The window stores them with QSettings; the tests keep them in memory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/colours.h"

namespace ostrel {

// Where a value lives: the editor's own key or the one it shares with the link.
enum class SettingsKey { Ostrel, Durvik };

class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // A read answers nothing when the value is missing or is not of its type.
    virtual std::optional<long long> readInt(SettingsKey key, std::string_view name) = 0;
    virtual std::optional<bool> readBool(SettingsKey key, std::string_view name) = 0;
    virtual std::optional<std::string> readString(SettingsKey key, std::string_view name) = 0;
    // Writes create the key when needed; a failed write is not reported.
    virtual void writeInt(SettingsKey key, std::string_view name, long long value) = 0;
    virtual void writeBool(SettingsKey key, std::string_view name, bool value) = 0;
    virtual void writeString(SettingsKey key, std::string_view name, std::string_view value) = 0;
};

// The designed bounds of the main window.
inline constexpr int kDesignedLeft = 186, kDesignedTop = 104;
inline constexpr int kDesignedWidth = 760, kDesignedHeight = 600;

// What the editor keeps between runs.
struct EditorSettings {
    bool maximized = false;  // "State"
    int left = kDesignedLeft, top = kDesignedTop;
    int width = kDesignedWidth, height = kDesignedHeight;
    bool stationsList = true;  // "StationsList"
    std::uint32_t colorSt = kDefaultColorSt;
    std::uint32_t colorCur = kDefaultColorCur;
    std::uint32_t colorRow = kDefaultColorRow;
    int undoCount = 10;  // "UndoCount"
};

// Reads the stored values in the order "State", then (only when not
// maximized) "Left", "Top", "Width", "Height", then "StationsList", "ColorSt",
// "ColorCur", "ColorRow", "UndoCount". The first value that cannot be read
// stops the reading: what was read before it stays, the colours and the
// capacity get their defaults. A capacity outside 5..50 counts as unreadable.
EditorSettings readEditorSettings(SettingsStore& store);

// Writes the settings when the window closes: "State", and only when the
// window is not maximized "Height", "Width", "Left", "Top"; then "UndoCount",
// "ColorSt", "ColorCur", "ColorRow", "StationsList".
void SaveSize(SettingsStore& store, const EditorSettings& settings);

// "Запоминать последнюю рабочую папку": the stored "Checked", false when unreadable.
bool readRememberWorkDir(SettingsStore& store);

// How the computed coordinates read the vertical angle, as the reduced view was
// last switched: from the horizon (true) or as a zenith angle. Kept between
// runs as "VerticalFromHorizon", apart from the values above (not in their
// order, nor in the settings export); false when missing or unreadable.
bool readVerticalFromHorizon(SettingsStore& store);
void writeVerticalFromHorizon(SettingsStore& store, bool fromHorizon);

// The editor's stored values in the registry editor's text format: the
// version line, the key "HKEY_CURRENT_USER\Software\Tovrelan\Ostrel" and each
// value that is stored, whole numbers as dwords, anything else as a string.
std::string settingsRegText(SettingsStore& store);

// The registry editor's files are UTF-16 (little-endian, with its byte-order mark).
std::string utf16leWithBom(std::string_view utf8);

}  // namespace ostrel
