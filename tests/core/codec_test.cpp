#include "core/codec.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(Codec, EveryWindows1251ByteSurvivesTheRoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(char(b));
    std::string utf8 = fromCp1251(all);
    EXPECT_EQ(toCp1251(utf8), all);
    EXPECT_EQ(cp1251Length(utf8), 256u);
}

TEST(Codec, LettersAndSigns) {
    EXPECT_EQ(fromCp1251("\xD1\xF2\x2E\xB9\xA8\xB8"), "Ст.№Ёё");
    EXPECT_EQ(toCp1251("пикет"), "\xEF\xE8\xEA\xE5\xF2");
    EXPECT_EQ(toCp1251("日本"), "??");             // not in the code page
    EXPECT_EQ(toCp1251(std::string("\xC3(", 2)), "?(");  // broken UTF-8
}

TEST(Codec, DosLettersConvertOnlyTheCyrillicAlphabet) {
    std::string win = toCp1251("АБВпрясЁё1A");
    std::string dos = WinToDos(win);
    EXPECT_EQ(dos, "\x80\x81\x82\xAF\xE0\xEF\xE1\xA8\xB8" "1A");
    // Ё (168) is written unchanged and comes back as и (232).
    EXPECT_EQ(fromCp1251(DosToWin(dos)), "АБВпрясиё1A");
}

TEST(Codec, LowerCase) {
    EXPECT_EQ(lowerCase("C:/Data/Work.GSI"), "c:/data/work.gsi");
    EXPECT_EQ(lowerCase("ПУНКТ Ё Ґ"), "пункт ё ґ");
}

}  // namespace
}  // namespace ostrel
