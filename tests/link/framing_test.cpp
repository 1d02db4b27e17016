/*
 * Checks the per-profile framing of a transfer. ReceiveFramer takes received chunks and, for each
 * one, returns the bytes to write, whether to acknowledge, and whether the transfer ended; flush
 * releases any bytes it held back. sendStart, sendLine and sendTrailer wrap an outgoing file,
 * while splitLines, CleanNikonLine and receiveExtension prepare it. Every test is table driven and
 * makes a fresh framer per case, so no state carries from one case to the next.
 */
#include <gtest/gtest.h>

#include "core/framing.h"

using namespace tachlink;

namespace {

// The cases pass these positions as the profile number, and the extension test indexes by the same
// numbers, so this order must match the profiles the framing functions take.
enum { Leica, Nikon, Sokkia, TrimbleM3, Trimble3600, Terminal };

using namespace std::string_literals;

}  // namespace

// A reception fed chunk by chunk: what reaches the file, which chunk ends
// it, how often the Leica acknowledgement goes back.
TEST(ReceiveFramer, EachProfileFramesItsStream) {
    struct Case {
        const char* what;
        int profile;
        std::vector<std::string> chunks;
        std::string file;
        int endAt;  // chunk index that ends the transfer; -1 none
        // The sum of Result::acknowledge over the whole reception, so a Leica w split across two
        // chunks must still count once.
        int acknowledgements;
    } cases[] = {
        {"Nikon: two chunks, the second ends with 1A", Nikon,
         {"A,1,2\r\n", "B,3,4\r\n\x1a"}, "A,1,2\r\nB,3,4\r\n", 1, 0},
        {"Nikon: only the first 1A goes", Nikon, {"X\x1aY\x1a"}, "XY\x1a", 0, 0},
        {"Sokkia: STX CR LF and ETX with five bytes go", Sokkia,
         {"\x02\r\n00NMSDR33\r\n", "08KI0001\r\n\x03\r\n\r\n\x1a"},
         "00NMSDR33\r\n08KI0001\r\n", 1, 0},
        {"Sokkia: STX cut by a chunk border", Sokkia, {"\x02", "\r\n10NM\r\n", "\x03\r\n..."},
         "10NM\r\n", 2, 0},
        {"Sokkia: ETX's bytes after the five stay", Sokkia, {"L1\r\n\x03" "12345Z"}, "L1\r\nZ", 0, 0},
        {"Leica: w CR LF goes and is acknowledged", Leica,
         {"w\r\n", "110001+00000P01 \r\n", "110002+00000P02 \r\n"},
         "110001+00000P01 \r\n110002+00000P02 \r\n", -1, 1},
        {"Leica: w cut by a chunk border", Leica, {"P1\r\nw", "\r\nP2\r\n"}, "P1\r\nP2\r\n", -1, 1},
        {"Leica: w between records in one chunk", Leica,
         {"110001+00000P01 \r\nw\r\n110002+00000P02 \r\n"},
         "110001+00000P01 \r\n110002+00000P02 \r\n", -1, 1},
        {"Leica: a w inside a word is data", Leica,
         {"110001+00000P01 71....+0000wall \r\n"}, "110001+00000P01 71....+0000wall \r\n", -1, 0},
        {"Leica: a chunk border before a w inside a word", Leica,
         {"71....+0000", "wall \r\n", "w\r\n"}, "71....+0000wall \r\n", -1, 1},
        {"Leica: a w after held marker bytes that were data", Leica,
         {"P1 !", "w\r\n"}, "P1 !w\r\n", -1, 0},
        {"Leica: a chunk that is the end marker is not written", Leica,
         {"P1\r\n", "! ----+----\r\n"}, "P1\r\n", 1, 0},
        {"Leica: data before the marker in its chunk is kept", Leica,
         {"P1\r\nP2\r\n! ----+----\r\n"}, "P1\r\nP2\r\n", 0, 0},
        {"Leica: marker cut by a chunk border", Leica, {"P1\r\n! --", "--+----\r\n"}, "P1\r\n", 1,
         0},
        {"Leica: 1A ends it too", Leica, {"P1\r\n\x1aP2"}, "P1\r\n", 0, 0},
        {"Leica: what looked like a marker's start was data", Leica, {"P1 !", " -x\r\n"},
         "P1 ! -x\r\n", -1, 0},
        {"Trimble M3: 1A goes and ends it", TrimbleM3, {"P1\r\n\x1a"}, "P1\r\n", 0, 0},
        {"Trimble M3: END stays and ends it", TrimbleM3, {"P1\r\nEND\r\n"}, "P1\r\nEND\r\n", 0, 0},
        {"Trimble 3300/3600: END cut by a chunk border", Trimble3600, {"P1\r\nEN", "D\r\n"},
         "P1\r\nEND\r\n", 1, 0},
        {"Trimble 3300/3600: END cut after its CR", Trimble3600, {"P1\r\nEND\r", "\n"},
         "P1\r\nEND\r\n", 1, 0},
        {"Trimble 3300/3600: 1A is data", Trimble3600, {"P1\x1a\r\n"}, "P1\x1a\r\n", -1, 0},
        {"Terminal: nothing is a marker", Terminal, {"w\r\n\x02\x03\x1a" "END\r\n! ----+"},
         "w\r\n\x02\x03\x1a" "END\r\n! ----+", -1, 0},
    };
    // A new framer per case, since held bytes and the Leica between-records state would otherwise
    // run into the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReceiveFramer framer(c.profile);
        std::string file;
        int endAt = -1, acks = 0;
        // Feeding stops with the chunk that ends the transfer, so nothing after it is ever framed.
        for (std::size_t i = 0; i < c.chunks.size() && endAt < 0; ++i) {
            ReceiveFramer::Result r = framer.feed(c.chunks[i]);
            file += r.data;
            acks += r.acknowledge;
            if (r.end) endAt = static_cast<int>(i);
        }
        // Held bytes are asked for only when no chunk ended the transfer. After an end they are
        // not added: in the marker-split case the held "! --" never reaches the file.
        if (endAt < 0) file += framer.flush();
        EXPECT_EQ(file, c.file);
        EXPECT_EQ(endAt, c.endAt);
        EXPECT_EQ(acks, c.acknowledgements);
    }
}

// After "P1\r\n! -" the framer cannot yet tell a Leica end marker from data, so it returns only
// the line and keeps the rest. Flush hands the kept bytes out once, and a second flush finds
// nothing.
TEST(ReceiveFramer, HeldBytesWaitForTheNextChunkOrTheEnd) {
    ReceiveFramer framer(Leica);
    EXPECT_EQ(framer.feed("P1\r\n! -").data, "P1\r\n");
    EXPECT_EQ(framer.flush(), "! -") << "a reception stopped here keeps them";
    EXPECT_EQ(framer.flush(), "");
}

// Each profile's wrapping of an outgoing file. Only Nikon changes the line itself, turning "1; 2"
// into "1,2" through the cleaning tested below.
TEST(SendFraming, StartLinesAndTrailerPerProfile) {
    struct Case {
        int profile;
        std::string start, line, trailer;
    } cases[] = {
        {Leica, "", "1; 2\r\n", ""},
        {Nikon, "", "1,2\r\n", "\x1a\r\n"},
        {Sokkia, "\x02\r\n", "1; 2\r\n", "\x03\r\n"},
        {TrimbleM3, "", "1; 2\r\n", "\x1a\r\n"},
        {Trimble3600, "", "1; 2\r\n", "END\r\n"},
        {Terminal, "", "1; 2\r\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile);
        EXPECT_EQ(sendStart(c.profile), c.start);
        EXPECT_EQ(sendLine(c.profile, "1; 2"), c.line);
        EXPECT_EQ(sendTrailer(c.profile), c.trailer);
    }
}

TEST(SendFraming, CleanNikonLine) {
    // Semicolons and tabs each become a comma, and spaces vanish. So "1; 100.000;\t200.000" gives
    // 1, a comma for the semicolon, 100.000, a comma for the semicolon, a comma for the tab, then
    // 200.000, hence the empty field.
    EXPECT_EQ(CleanNikonLine("1; 100.000;\t200.000"), "1,100.000,,200.000");
    EXPECT_EQ(CleanNikonLine("12 ;A B;\t3"), "12,AB,,3");
    EXPECT_EQ(CleanNikonLine("   "), "");
    // Bytes above 0x7F pass unchanged. The expected value is split into two literals so the hex
    // escape does not swallow the 2.
    EXPECT_EQ(CleanNikonLine("\xc0\xc1 2"), "\xc0\xc1" "2") << "other bytes stay";
}

// A terminator at the very end adds no empty line, but each further terminator does. LF followed
// by CR is two terminators, so "a\n\rb" has an empty middle line, while CR LF counts as one.
TEST(SendFraming, LinesEndWithCrLfLfOrCr) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\nb\rc\r\nd\n", {"a", "b", "c", "d"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"\n\n", {"", ""}},
        {"a\n\rb", {"a", "", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> got;
        for (std::string_view l : splitLines(c.text)) got.emplace_back(l);
        EXPECT_EQ(got, c.lines);
    }
}

// expected is indexed by profile number, so its order follows the enum above. The last three
// profiles all receive into .txt.
TEST(SendFraming, ReceivedFilesTakeTheFirstExtensionOfTheirFilter) {
    const char* expected[] = {".gsi", ".raw", ".sdr", ".txt", ".txt", ".txt"};
    for (int p = 0; p < kProfileCount; ++p) EXPECT_EQ(receiveExtension(p), expected[p]);
}
