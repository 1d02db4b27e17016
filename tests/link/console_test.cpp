#include "core/console.h"

#include <gtest/gtest.h>

#include <string>

namespace tachlink {
namespace {

// What the console shows for each of the bytes 0x80-0xFF arriving alone: its
// Windows-1251 character, and the replacement character for 0x98, which the
// code page leaves undefined. Bytes below 0x80 show as themselves.
const char* const kShownHighByte[128] = {
    "\u0402", "\u0403", "\u201A", "\u0453", "\u201E", "\u2026", "\u2020", "\u2021",
    "\u20AC", "\u2030", "\u0409", "\u2039", "\u040A", "\u040C", "\u040B", "\u040F",
    "\u0452", "\u2018", "\u2019", "\u201C", "\u201D", "\u2022", "\u2013", "\u2014",
    "\uFFFD", "\u2122", "\u0459", "\u203A", "\u045A", "\u045C", "\u045B", "\u045F",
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

std::string shownByte(int byte) {
    return byte < 0x80 ? std::string(1, char(byte)) : std::string(kShownHighByte[byte - 0x80]);
}

TEST(ConsoleText, EveryByteAloneShowsItsWindows1251Character) {
    for (int byte = 0; byte < 256; ++byte)
        EXPECT_EQ(consoleText(std::string(1, char(byte))), shownByte(byte)) << "byte " << byte;
}

TEST(ConsoleText, AChunkThatIsNotUtf8IsReadByteForByte) {
    std::string all;
    std::string shown;
    for (int byte = 0; byte < 256; ++byte) {
        all.push_back(char(byte));
        shown += shownByte(byte);
    }
    EXPECT_EQ(consoleText(all), shown);
    // One stray byte makes the whole chunk Windows-1251, the valid UTF-8 of
    // "Ст" included.
    EXPECT_EQ(consoleText("\xD0\xA1\xD1\x82\x98 \xD1\xF2"), "Р\u040EС\u201A\uFFFD Ст");
}

TEST(ConsoleText, Utf8StaysAsItIs) {
    EXPECT_EQ(consoleText(""), "");
    EXPECT_EQ(consoleText("ST012 пикет №5 \u20AC\n"), "ST012 пикет №5 \u20AC\n");
}

}  // namespace
}  // namespace tachlink
