/*
 * Checks the conversion between Windows-1251 bytes and UTF-8 text. Each of the 256 bytes is
 * compared against a table of expected characters, and the whole set must survive a round trip.
 * Further cases cover characters outside the code page, the DOS Cyrillic mapping and lowercasing.
 * The table is indexed by byte minus 0x80, and bytes below 0x80 are expected to decode to
 * themselves.
 */
#include "core/codec.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// The character of each Windows-1251 byte 0x80-0xFF; the byte the code page
// leaves undefined (0x98) is the private U+F898 so that a save writes it back.
const char* const kHighByteCharacter[128] = {
    "\u0402", "\u0403", "\u201A", "\u0453", "\u201E", "\u2026", "\u2020", "\u2021",
    "\u20AC", "\u2030", "\u0409", "\u2039", "\u040A", "\u040C", "\u040B", "\u040F",
    "\u0452", "\u2018", "\u2019", "\u201C", "\u201D", "\u2022", "\u2013", "\u2014",
    "\uF898", "\u2122", "\u0459", "\u203A", "\u045A", "\u045C", "\u045B", "\u045F",
    "\u00A0", "\u040E", "\u045E", "\u0408", "\u00A4", "\u0490", "\u00A6", "\u00A7",
    "\u0401", "\u00A9", "\u0404", "\u00AB", "\u00AC", "\u00AD", "\u00AE", "\u0407",
    "\u00B0", "\u00B1", "\u0406", "\u0456", "\u0491", "\u00B5", "\u00B6", "\u00B7",
    "\u0451", "\u2116", "\u0454", "\u00BB", "\u0458", "\u0405", "\u0455", "\u0457",
    "\u0410", "\u0411", "\u0412", "\u0413", "\u0414", "\u0415", "\u0416", "\u0417",
    "\u0418", "\u0419", "\u041A", "\u041B", "\u041C", "\u041D", "\u041E", "\u041F",
    "\u0420", "\u0421", "\u0422", "\u0423", "\u0424", "\u0425", "\u0426", "\u0427",
    "\u0428", "\u0429", "\u042A", "\u042B", "\u042C", "\u042D", "\u042E", "\u042F",
    "\u0430", "\u0431", "\u0432", "\u0433", "\u0434", "\u0435", "\u0436", "\u0437",
    "\u0438", "\u0439", "\u043A", "\u043B", "\u043C", "\u043D", "\u043E", "\u043F",
    "\u0440", "\u0441", "\u0442", "\u0443", "\u0444", "\u0445", "\u0446", "\u0447",
    "\u0448", "\u0449", "\u044A", "\u044B", "\u044C", "\u044D", "\u044E", "\u044F",
};

TEST(Codec, EveryWindows1251ByteDecodesToItsCharacter) {
    for (int b = 0; b < 256; ++b) {
        // Bytes 0 to 127 map one to one. Higher bytes are looked up at b - 0x80, so byte 0xC0
        // reads entry 64.
        std::string expected = b < 0x80 ? std::string(1, char(b)) : kHighByteCharacter[b - 0x80];
        EXPECT_EQ(fromCp1251(std::string(1, char(b))), expected) << "byte " << b;
    }
}

TEST(Codec, EveryWindows1251ByteSurvivesTheRoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(char(b));
    std::string utf8 = fromCp1251(all);
    // All 256 bytes, the undefined one and NUL included, must come back unchanged. cp1251Length of
    // the UTF-8 text must be 256, one per original byte.
    EXPECT_EQ(toCp1251(utf8), all);
    EXPECT_EQ(cp1251Length(utf8), 256u);
}

TEST(Codec, LettersAndSigns) {
    EXPECT_EQ(fromCp1251("\xD1\xF2\x2E\xB9\xA8\xB8"), "Ст.№Ёё");
    EXPECT_EQ(toCp1251("пикет"), "\xEF\xE8\xEA\xE5\xF2");
    // A character outside the code page and a broken UTF-8 sequence each become one question mark.
    // The byte after the broken sequence is kept.
    EXPECT_EQ(toCp1251("日本"), "??");             // not in the code page
    EXPECT_EQ(toCp1251(std::string("\xC3(", 2)), "?(");  // broken UTF-8
}

TEST(Codec, DosLettersConvertOnlyTheCyrillicAlphabet) {
    std::string win = toCp1251("АБВпрясЁё1A");
    std::string dos = WinToDos(win);
    // Only the Cyrillic letters are remapped; the digit and the Latin A keep their bytes.
    EXPECT_EQ(dos, "\x80\x81\x82\xAF\xE0\xEF\xE1\xA8\xB8" "1A");
    // Ё (168) is written unchanged and comes back as и (232).
    EXPECT_EQ(fromCp1251(DosToWin(dos)), "АБВпрясиё1A");
}

TEST(Codec, LowerCase) {
    EXPECT_EQ(lowerCase("C:/Data/Work.GSI"), "c:/data/work.gsi");
    // Lowercasing also covers Cyrillic letters, including Ё and Ґ, not just ASCII.
    EXPECT_EQ(lowerCase("ПУНКТ Ё Ґ"), "пункт ё ґ");
}

}  // namespace
}  // namespace ostrel
