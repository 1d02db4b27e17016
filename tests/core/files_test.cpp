/*
 * Tests the file helpers. They split text into lines at CR LF, LF or a lone CR, and drop a single
 * leading UTF-8 byte-order mark when reading. They also take the extension and file name of a path
 * and report why a file cannot be read.
 */
#include "core/files.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace ostrel {
namespace {

// Wraps each line in brackets, so empty lines and line boundaries show up in one string that can
// be compared.
std::string joined(std::string_view text) {
    std::string out;
    for (auto line : splitLines(text)) out += "[" + std::string(line) + "]";
    return out;
}

TEST(Files, LinesEndAtCrLfLfOrCr) {
    struct Case {
        std::string text;
        std::string lines;
    } cases[] = {
        {"", ""},
        {"a", "[a]"},
        {"a\r\nb\r\n", "[a][b]"},
        {"a\nb", "[a][b]"},
        {"a\rb\r", "[a][b]"},
        {"a\r\n\r\nb", "[a][][b]"},
        {"\r\n", "[]"},
        {"a\n\rb", "[a][][b]"},  // LF then a lone CR
        {"a\r\r\nb", "[a][][b]"},
        {std::string("a\0b\nc", 5), std::string("[a\0b][c]", 8)},
    };
    // A final line end adds no empty line, so "a\r\nb\r\n" gives two lines. A CR LF pair counts as
    // one end, while CR followed by CR LF counts as two.
    for (const auto& c : cases) EXPECT_EQ(joined(c.text), c.lines) << c.text;
}

TEST(Files, ManyCrOnlyLinesAreSplitOneByOne) {
    // Lines ended by CR alone, and one LF far behind them.
    std::string text;
    // Each CR ends its own line even though the only LF comes after all of them. That gives 100000
    // numbered lines plus "last" and "after".
    for (int i = 0; i < 100000; ++i) text += std::to_string(i) + "\r";
    text += "last\nafter";
    auto lines = splitLines(text);
    ASSERT_EQ(lines.size(), 100002u);
    EXPECT_EQ(lines[0], "0");
    EXPECT_EQ(lines[99999], "99999");
    EXPECT_EQ(lines[100000], "last");
    EXPECT_EQ(lines[100001], "after");
}

TEST(Files, AByteOrderMarkIsDroppedOnlyAtTheStart) {
    test::TempDir dir;
    struct Case {
        std::string bytes, read;
    } cases[] = {
        {"\xEF\xBB\xBF" "ab\r\n", "ab\r\n"},
        {"\xEF\xBB\xBF", ""},
        {"\xEF\xBB" "ab", "\xEF\xBB" "ab"},                       // not a whole mark
        {"ab\xEF\xBB\xBF", "ab\xEF\xBB\xBF"},                    // not at the start
        {"\xEF\xBB\xBF\xEF\xBB\xBF" "a", "\xEF\xBB\xBF" "a"},  // one mark only
    };
    for (const auto& c : cases) {
        std::string bytes;
        // Each case rewrites the same f.txt.
        ASSERT_TRUE(readWholeFile(dir.write("f.txt", c.bytes), bytes));
        EXPECT_EQ(bytes, c.read) << c.bytes;
    }
}

TEST(Files, ExtensionIsFromTheLastDot) {
    EXPECT_EQ(extensionOf("/data/survey.tar.gsi"), ".gsi");
    EXPECT_EQ(extensionOf("/data/survey.gsi.bak"), ".bak");
    // A trailing blank is dropped from the extension, and its case is kept.
    EXPECT_EQ(extensionOf("/data/work.GSI "), ".GSI");
    EXPECT_EQ(extensionOf("/data/noext"), "");
    EXPECT_EQ(fileNamePart("/a/b/Work.GSI"), "Work.GSI");
    EXPECT_EQ(fileNamePart("plain.gsi"), "plain.gsi");
}

TEST(Files, ReadWholeFileReportsTheReason) {
    test::TempDir dir;
    std::string bytes, error;
    std::string path = dir.write("x.gsi", std::string("ab\0\xff", 4));
    ASSERT_TRUE(readWholeFile(path, bytes, &error));
    EXPECT_EQ(bytes, std::string("ab\0\xff", 4));
    EXPECT_FALSE(readWholeFile((dir.path() / "missing").string(), bytes, &error));
    EXPECT_FALSE(error.empty());
    // A folder also fails, with a fixed message in place of a system error text.
    EXPECT_FALSE(readWholeFile(dir.path().string(), bytes, &error));  // a folder
    EXPECT_EQ(error, "Не является обычным файлом: папка");
}

}  // namespace
}  // namespace ostrel
