/*
 * Reads, writes and exports the editor's stored settings through a SettingsStore. Reading goes in
 * one fixed order and stops at the first value that fails; readEditorSettings then puts the
 * defaults back for the colours and the capacity and keeps whatever came before. SaveSize writes
 * the same values, and settingsRegText lists them in the same order. utf16leWithBom turns that
 * text into the bytes of the exported file.
 */
#include "edit/settings.h"

#include <array>
#include <cstdio>

#include "edit/rowops.h"

namespace ostrel {

namespace {

constexpr std::string_view kState = "State";
constexpr std::string_view kLeft = "Left";
constexpr std::string_view kTop = "Top";
constexpr std::string_view kWidth = "Width";
constexpr std::string_view kHeight = "Height";
constexpr std::string_view kStationsList = "StationsList";
constexpr std::string_view kColorSt = "ColorSt";
constexpr std::string_view kColorCur = "ColorCur";
constexpr std::string_view kColorRow = "ColorRow";
constexpr std::string_view kUndoCount = "UndoCount";
constexpr std::string_view kChecked = "Checked";
constexpr std::string_view kVerticalFromHorizon = "VerticalFromHorizon";

// The editor's values in the order the close writes them, which is the order
// the registry editor lists them in.
constexpr std::array<std::string_view, 10> kWrittenOrder = {
    kState, kHeight, kWidth, kLeft, kTop, kUndoCount, kColorSt, kColorCur, kColorRow, kStationsList};

// Accepts -2^31 through 2^32-1 and keeps the low 32 bits, so 4278190080 (0xFF000000) comes back as
// the int -16777216 with the same bits.
std::optional<int> readSmallInt(SettingsStore& store, std::string_view name) {
    auto v = store.readInt(SettingsKey::Ostrel, name);
    if (!v || *v < -2147483648LL || *v > 4294967295LL) return std::nullopt;
    return int(std::uint32_t(*v));  // a colour above 2^31 arrives as its 32 bits
}

// Every read in its order; false at the first value that cannot be read.
bool readInOrder(SettingsStore& store, EditorSettings& s) {
    // "State" decides whether the bounds are read at all: for a maximized window they are skipped
    // and keep their designed defaults.
    auto state = store.readBool(SettingsKey::Ostrel, kState);
    if (!state) return false;
    s.maximized = *state;
    if (!s.maximized) {
        for (auto [name, field] : {std::pair{kLeft, &s.left}, std::pair{kTop, &s.top},
                                   std::pair{kWidth, &s.width}, std::pair{kHeight, &s.height}}) {
            auto v = readSmallInt(store, name);
            if (!v) return false;
            *field = *v;
        }
    }
    auto list = store.readBool(SettingsKey::Ostrel, kStationsList);
    if (!list) return false;
    s.stationsList = *list;
    for (auto [name, field] : {std::pair{kColorSt, &s.colorSt}, std::pair{kColorCur, &s.colorCur},
                               std::pair{kColorRow, &s.colorRow}}) {
        // Each colour is then cut to its low 24 bits, so a stored 0x01FF0000 becomes 0xFF0000.
        auto v = readSmallInt(store, name);
        if (!v) return false;
        *field = std::uint32_t(*v) & 0xffffff;
    }
    auto undo = readSmallInt(store, kUndoCount);
    // An out-of-range capacity fails the whole read like a missing value, which also drops colours
    // that were read fine.
    if (!undo || *undo < kMinUndoCount || *undo > kMaxUndoCount) return false;
    s.undoCount = *undo;
    return true;
}

// Only a backslash and a quote are escaped, each with a backslash: a\b"c is written as "a\\b\"c".
void appendRegString(std::string& out, std::string_view text) {
    out += '"';
    for (char ch : text) {
        if (ch == '\\' || ch == '"') out += '\\';
        out += ch;
    }
    out += '"';
}

}  // namespace

EditorSettings readEditorSettings(SettingsStore& store) {
    EditorSettings s;
    // Only the colours and the capacity are reset; maximized, the bounds and stationsList keep the
    // values read before the failure.
    if (!readInOrder(store, s)) {
        EditorSettings defaults;
        s.colorSt = defaults.colorSt;
        s.colorCur = defaults.colorCur;
        s.colorRow = defaults.colorRow;
        s.undoCount = defaults.undoCount;
    }
    return s;
}

void SaveSize(SettingsStore& store, const EditorSettings& s) {
    auto key = SettingsKey::Ostrel;
    // Same sequence as kWrittenOrder, so the export lists values in the order they were written.
    store.writeBool(key, kState, s.maximized);
    if (!s.maximized) {
        store.writeInt(key, kHeight, s.height);
        store.writeInt(key, kWidth, s.width);
        store.writeInt(key, kLeft, s.left);
        store.writeInt(key, kTop, s.top);
    }
    store.writeInt(key, kUndoCount, s.undoCount);
    store.writeInt(key, kColorSt, s.colorSt);
    store.writeInt(key, kColorCur, s.colorCur);
    store.writeInt(key, kColorRow, s.colorRow);
    store.writeBool(key, kStationsList, s.stationsList);
}

bool readRememberWorkDir(SettingsStore& store) {
    return store.readBool(SettingsKey::Durvik, kChecked).value_or(false);
}

bool readVerticalFromHorizon(SettingsStore& store) {
    return store.readBool(SettingsKey::Ostrel, kVerticalFromHorizon).value_or(false);
}

void writeVerticalFromHorizon(SettingsStore& store, bool fromHorizon) {
    store.writeBool(SettingsKey::Ostrel, kVerticalFromHorizon, fromHorizon);
}

std::string settingsRegText(SettingsStore& store) {
    std::string out = "Windows Registry Editor Version 5.00\r\n\r\n";
    out += "[HKEY_CURRENT_USER\\Software\\Tovrelan\\Ostrel]\r\n";
    // Each name is tried as a number first and as a string only when that fails; a name with
    // neither is left out.
    for (std::string_view name : kWrittenOrder) {
        auto number = store.readInt(SettingsKey::Ostrel, name);
        auto text = number ? std::nullopt : store.readString(SettingsKey::Ostrel, name);
        if (!number && !text) continue;
        appendRegString(out, name);
        out += '=';
        // In-range numbers become dwords of their 32 bits, so -1 and 4294967295 both give
        // dword:ffffffff; larger numbers are written as decimal strings.
        if (number && *number >= -2147483648LL && *number <= 4294967295LL) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "dword:%08x", unsigned(std::uint32_t(*number)));
            out += hex;
        } else {
            appendRegString(out, text ? *text : std::to_string(*number));
        }
        out += "\r\n";
    }
    out += "\r\n";
    return out;
}

std::string utf16leWithBom(std::string_view utf8) {
    std::string out = "\xff\xfe";
    size_t i = 0;
    // Each UTF-16 unit goes out low byte first.
    auto unit = [&out](unsigned u) {
        out += char(u & 0xff);
        out += char(u >> 8 & 0xff);
    };
    while (i < utf8.size()) {
        unsigned char b = utf8[i];
        unsigned cp = 0xfffd;  // a broken sequence becomes the replacement character
        // The lead byte gives the number of continuation bytes: 110xxxxx one, 1110xxxx two,
        // 11110xxx three; a stray continuation byte or 0xF8 and above gives -1.
        int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
        if (extra == 0) {
            cp = b;
            i += 1;
        } else if (extra < 0 || i + size_t(extra) >= utf8.size()) {
            i += 1;
        } else {
            // Keeps the lead byte's payload bits: 0x1f for one extra byte, 0x0f for two, 0x07 for
            // three.
            unsigned v = b & (0x3fu >> extra);
            bool good = true;
            for (int k = 1; k <= extra; ++k) {
                unsigned char c = utf8[i + size_t(k)];
                good = good && (c & 0xc0) == 0x80;
                v = v << 6 | (c & 0x3f);
            }
            if (good && v <= 0x10ffff) {
                cp = v;
                i += size_t(extra) + 1;
            } else {
                i += 1;
            }
        }
        // Code points above the BMP become a surrogate pair: U+1F600 leaves 0xF600, giving 0xD83D
        // then 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            unit(0xd800 | cp >> 10);
            unit(0xdc00 | (cp & 0x3ff));
        } else {
            unit(cp);
        }
    }
    return out;
}

}  // namespace ostrel
