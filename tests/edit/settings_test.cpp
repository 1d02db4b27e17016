/*
 * Tests how editor settings are read from and written to an in-memory store. readEditorSettings
 * reads named values in a fixed order and stops at the first one that is missing or unreadable.
 * Values read before that point stay; the colours and the undo capacity fall back to their
 * defaults. SaveSize writes the values in its own order and skips the window bounds when the
 * window is maximized. settingsRegText turns the store into registry-file text, utf16leWithBom
 * encodes that text, and the VerticalFromHorizon flag is read and written outside the ordered
 * values.
 */
#include "edit/settings.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "support/memory_settings.h"

namespace ostrel {
namespace {

using test::MemorySettings;

TEST(Settings, LightGreenIsRedInTheLowestByte) {
    // The default station colour is pinned as a number, and the cursor default is checked through
    // its channel accessors.
    EXPECT_EQ(kDefaultColorSt, 11468718u);
    EXPECT_EQ(redOf(kDefaultColorCur), 255);
    EXPECT_EQ(blueOf(kDefaultColorCur), 196);
}

TEST(Settings, FirstStartGetsTheDesignedWindowAndDefaults) {
    MemorySettings store;
    EditorSettings s = readEditorSettings(store);
    EXPECT_FALSE(s.maximized);
    EXPECT_EQ(s.left, 186);
    EXPECT_EQ(s.top, 104);
    EXPECT_EQ(s.width, 760);
    EXPECT_EQ(s.height, 600);
    EXPECT_TRUE(s.stationsList);
    EXPECT_EQ(s.colorSt, kDefaultColorSt);
    EXPECT_EQ(s.colorCur, kDefaultColorCur);
    EXPECT_EQ(s.colorRow, kDefaultColorRow);
    EXPECT_EQ(s.undoCount, 10);
    // MemorySettings records each key that is asked for, so an empty store shows the read asking
    // only for "State" and then giving up with every designed default.
    EXPECT_TRUE(store.reads.size() == 1 && store.reads[0] == "State");  // the first miss stops it
}

// A complete set of stored values, then one of them spoilt: what was read
// before it stays, colours and capacity fall back.
TEST(Settings, AFailedReadKeepsWhatCameBeforeAndResetsColoursAndCapacity) {
    // Each case names the key to spoil and the values it expects for Left, Width and StationsList
    // once the read has stopped there.
    struct Case {
        const char* spoilt;
        int left, width;
        bool stationsList;
    };
    // For example, spoiling Width keeps the Left of 10 and Top of 20 read before it, while Width
    // stays at the designed 760. Spoiling ColorCur keeps Width 500 and StationsList false, so
    // StationsList is read before the colours, yet ColorSt falls back even though it parsed.
    const Case cases[] = {
        {"Width", 10, 760, true},      // Left and Top applied, the rest designed
        {"StationsList", 10, 500, true},
        {"ColorCur", 10, 500, false},  // ColorSt was read, but colours all reset
        {"UndoCount", 10, 500, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spoilt);
        MemorySettings store;
        store.set("State", "0");
        store.set("Left", "10");
        store.set("Top", "20");
        store.set("Width", "500");
        store.set("Height", "400");
        store.set("StationsList", "0");
        store.set("ColorSt", "255");
        store.set("ColorCur", "65280");
        store.set("ColorRow", "16711680");
        store.set("UndoCount", "20");
        // Overwriting the good value with text that is not a number makes only this key fail to
        // parse.
        store.set(c.spoilt, "abc");
        EditorSettings s = readEditorSettings(store);
        EXPECT_EQ(s.left, c.left);
        EXPECT_EQ(s.top, 20);
        EXPECT_EQ(s.width, c.width);
        EXPECT_EQ(s.stationsList, c.stationsList);
        // All four spoilt keys lie at or before the colour and capacity group, so every case
        // expects default colours and a capacity of 10.
        EXPECT_EQ(s.colorSt, kDefaultColorSt);
        EXPECT_EQ(s.colorCur, kDefaultColorCur);
        EXPECT_EQ(s.colorRow, kDefaultColorRow);
        EXPECT_EQ(s.undoCount, 10);
    }
}

TEST(Settings, EverythingReadWhenAllIsThere) {
    MemorySettings store;
    EditorSettings written;
    // A negative left edge must round-trip, so the store keeps signed values; the export below
    // shows it as fffffffb.
    written.left = -5;  // a window on a screen left of the main one
    written.top = 7;
    written.width = 900;
    written.height = 700;
    written.stationsList = false;
    written.colorSt = colorValue(1, 2, 3);
    written.colorCur = colorValue(250, 251, 252);
    written.colorRow = colorValue(0, 0, 255);
    written.undoCount = 50;
    SaveSize(store, written);
    // SaveSize writes in this order, which is not the order in which readEditorSettings reads; the
    // read-back below shows reading does not depend on how the keys were written.
    EXPECT_EQ(store.writes, (std::vector<std::string>{"State", "Height", "Width", "Left", "Top",
                                                       "UndoCount", "ColorSt", "ColorCur",
                                                       "ColorRow", "StationsList"}));
    EditorSettings s = readEditorSettings(store);
    EXPECT_EQ(s.left, -5);
    EXPECT_EQ(s.height, 700);
    EXPECT_FALSE(s.stationsList);
    EXPECT_EQ(s.colorSt, colorValue(1, 2, 3));
    EXPECT_EQ(s.colorCur, colorValue(250, 251, 252));
    EXPECT_EQ(s.colorRow, colorValue(0, 0, 255));
    EXPECT_EQ(s.undoCount, 50);
}

TEST(Settings, CapacityOutsideFiveToFiftyCountsAsUnreadable) {
    // "4" and "51" lie just outside the range, "-1" is negative, and "5" and "50" are the
    // inclusive bounds that must be accepted.
    for (const char* v : {"4", "51", "-1", "5", "50"}) {
        SCOPED_TRACE(v);
        MemorySettings store;
        SaveSize(store, EditorSettings{});
        // ColorRow is read successfully before the capacity, so an out-of-range capacity such as
        // "4" is shown to discard that colour too, giving kDefaultColorRow and an undo count of
        // 10.
        store.set("ColorRow", "255");
        store.set("UndoCount", v);
        EditorSettings s = readEditorSettings(store);
        bool valid = std::string(v) == "5" || std::string(v) == "50";
        EXPECT_EQ(s.undoCount, valid ? std::stoi(v) : 10);
        EXPECT_EQ(s.colorRow, valid ? 255u : kDefaultColorRow);
    }
}

TEST(Settings, MaximizedWindowNeitherReadsNorWritesBounds) {
    MemorySettings store;
    store.set("State", "1");
    // With State "1" the bound keys are skipped, so this unparsable Left never stops the read and
    // left keeps its designed 186.
    store.set("Left", "abc");  // never read
    store.set("StationsList", "1");
    store.set("ColorSt", "1");
    store.set("ColorCur", "2");
    store.set("ColorRow", "3");
    store.set("UndoCount", "7");
    EditorSettings s = readEditorSettings(store);
    EXPECT_TRUE(s.maximized);
    EXPECT_EQ(s.left, 186);
    EXPECT_EQ(s.undoCount, 7);
    EXPECT_EQ(s.colorSt, 1u);

    // A maximized SaveSize must not write Width or Left, so the 1234 held in memory never replaces
    // the stored "800".
    store.set("Width", "800");
    s.width = 1234;
    SaveSize(store, s);
    EXPECT_EQ(store.values["Width"], "800");
    EXPECT_EQ(store.values["Left"], "abc");
}

TEST(Settings, RegExportListsStoredValuesAsDwords) {
    MemorySettings store;
    EditorSettings s;
    s.left = -5;
    SaveSize(store, s);
    // Replacing a numeric value with text makes the export write that key as a quoted string
    // instead of a dword.
    store.set("UndoCount", "many");  // kept as it is: a string value
    std::string text = settingsRegText(store);
    // Lines end in CRLF and follow the write order. Left -5 becomes the 32-bit two's complement
    // fffffffb, height 600 becomes 00000258, width 760 becomes 000002f8 and top 104 becomes
    // 00000068, and a blank line closes the text.
    EXPECT_EQ(text,
              "Windows Registry Editor Version 5.00\r\n"
              "\r\n"
              "[HKEY_CURRENT_USER\\Software\\Tovrelan\\Ostrel]\r\n"
              "\"State\"=dword:00000000\r\n"
              "\"Height\"=dword:00000258\r\n"
              "\"Width\"=dword:000002f8\r\n"
              "\"Left\"=dword:fffffffb\r\n"
              "\"Top\"=dword:00000068\r\n"
              "\"UndoCount\"=\"many\"\r\n"
              "\"ColorSt\"=dword:00aeffae\r\n"
              "\"ColorCur\"=dword:00c4ffff\r\n"
              "\"ColorRow\"=dword:00eeeeee\r\n"
              "\"StationsList\"=dword:00000001\r\n"
              "\r\n");
    // An empty store still yields the header, the key line and the closing blank line.
    MemorySettings empty;
    EXPECT_EQ(settingsRegText(empty), "Windows Registry Editor Version 5.00\r\n\r\n"
                                      "[HKEY_CURRENT_USER\\Software\\Tovrelan\\Ostrel]\r\n\r\n");
}

TEST(Settings, Utf16HasTheByteOrderMarkAndSurvivesBrokenInput) {
    // The expected strings pass an explicit length because they contain zero bytes, which would
    // otherwise end a C string early.
    EXPECT_EQ(utf16leWithBom("A\xd0\x96"), std::string("\xff\xfe" "A\0\x16\x04", 6));
    EXPECT_EQ(utf16leWithBom("\xf0\x9f\x98\x80"), std::string("\xff\xfe\x3d\xd8\x00\xde", 6));
    // A cut sequence at the end becomes one replacement character.
    EXPECT_EQ(utf16leWithBom("\xd0"), std::string("\xff\xfe\xfd\xff", 4));
}

}  // namespace
TEST(Settings, TheVerticalAngleChoiceIsKeptApartFromTheOrderedValues) {
    MemorySettings store;
    // A missing flag and an unreadable flag both read as false.
    EXPECT_FALSE(readVerticalFromHorizon(store)) << "missing: a zenith angle";
    store.set("VerticalFromHorizon", "sideways");
    EXPECT_FALSE(readVerticalFromHorizon(store)) << "unreadable: a zenith angle";

    SaveSize(store, EditorSettings{});
    writeVerticalFromHorizon(store, true);
    EXPECT_TRUE(readVerticalFromHorizon(store));
    // The window's values still read in their order, and the export lists only them.
    EXPECT_EQ(readEditorSettings(store).undoCount, 10);
    EXPECT_EQ(settingsRegText(store).find("VerticalFromHorizon"), std::string::npos);

    writeVerticalFromHorizon(store, false);
    EXPECT_FALSE(readVerticalFromHorizon(store));
}

}  // namespace ostrel
