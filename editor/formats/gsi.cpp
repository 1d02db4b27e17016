// Leica GSI raw data: one observation per line, made of 16-character words.
//
//   110012+000ST012 21.324+12345278 22.324+09012345 31..00+00123456 87..10+00001500
//
// A word is a two-digit index, four characters of information, a sign, eight
// data characters and a blank. "11" is the point, "21." and "22." the
// horizontal and vertical angles as DDDMMSSs, "31.." the slope distance,
// "87.." and "88.." the reflector and instrument heights in millimetres. A
// line starting with "*" is GSI16: its first word carries 16 data characters,
// and only the point name is taken from it.
//
// The reader finds each word by the first occurrence of its key in the line
// and does not look at units. Every row it fills is a picket; the user marks
// stations and backsights afterwards.
#include "formats/gsi.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <exception>
#include <iterator>
#include <span>
#include <system_error>
#include <thread>

#include "core/cells.h"
#include "core/codec.h"
#include "core/editor.h"
#include "core/loadframe.h"
#include "core/numbers.h"

namespace ostrel {

namespace {

constexpr std::string_view kHzKey = "21.";     // horizontal angle
constexpr std::string_view kVKey = "22.";      // vertical angle
constexpr std::string_view kDistKey = "31..";  // slope distance, mm
constexpr std::string_view kReflKey = "87..";  // reflector height, mm
constexpr std::string_view kInstKey = "88..";  // instrument height, mm
constexpr int kGsi8NameStart = 8;               // 1-based first data character
constexpr int kGsi16NameStart = 9;

// Characters from..to (1-based, inclusive) of a line, clipped to the line.
std::string_view chars(std::string_view line, size_t from, size_t to) {
    if (from < 1 || to < from || from > line.size()) return {};
    return line.substr(from - 1, to - from + 1);
}

// The point name: data of the first word, from `start` up to the first blank.
std::string_view pointName(std::string_view line, int start) {
    size_t blank = line.find(' ');
    if (blank == std::string_view::npos || blank + 1 <= size_t(start)) return {};
    return StripZeros(chars(line, size_t(start), blank));  // blank is b - 1, 1-based
}

// Instruments write the data of a word as plain digits, and for those the
// cell follows from the digits alone: a decimal text parsed and formatted
// again with as many decimals as it has gives back its digits, and a count of
// millimetres over 1000 with three decimals is the same digits with the point
// moved. Building such cells straight from the digits skips two conversions
// through long double per number, which would otherwise be most of the time a
// large file takes to load. Any other text goes the general way.
bool allDigits(std::string_view s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// The text of a number cell while its line is read: built from plain digits
// in `digits`, or formatted into `text`.
struct NumberCell {
    char digits[12];
    std::string text;
};

// Eight plain digits as "<whole>.<fraction>", Whole of them before the point
// and the leading zeros of that part dropped (one kept); built in `buf`.
template <size_t Whole>
std::string_view plainDecimal(const char* digits, char (&buf)[12]) {
    static_assert(Whole >= 1 && Whole < 8);
    std::memcpy(buf, digits, Whole);
    buf[Whole] = '.';
    std::memcpy(buf + Whole + 1, digits + Whole, 8 - Whole);
    size_t first = 0;
    while (first + 1 < Whole && buf[first] == '0') ++first;
    return std::string_view(buf + first, 9 - first);
}

// The cell of an angle word at p whose text is plain digits: three degree
// digits (after a "+" for the horizontal angle), then five of minutes,
// seconds and tenths. False, with `out` untouched, for any other text.
bool plainAngle(std::string_view line, size_t p, size_t signOffset, NumberCell& cell,
                std::string_view& out) {
    std::string_view digits = chars(line, p + 1 + 7, p + 1 + 14);
    if (digits.size() != 8 || !allDigits(digits)) return false;
    if (signOffset == 6 && line[p + 6] != '+') return false;
    out = plainDecimal<3>(digits.data(), cell.digits);
    return true;
}

// A millimetre word found at p (npos when missing) as metres with three
// decimals, or "-".
std::string_view millimetres(NumberCell& cell, std::string_view line, size_t p) {
    if (p != std::string_view::npos) {
        std::string_view data = chars(line, p + 1 + 7, p + 1 + 14);
        if (data.size() == 8 && allDigits(data)) return plainDecimal<5>(data.data(), cell.digits);
        if (auto v = parseNumber(StripZeros(data))) {
            cell.text.clear();
            appendFixed(cell.text, *v / 1000.0L, 3);
            return cell.text;
        }
    }
    return "-";
}

// "<sign><3 chars>.<5 chars>" from the word at p, built in `buf`; `text` is
// set to it. Nothing when the text is not a number.
std::optional<long double> angle(std::string_view line, size_t p, size_t signOffset, char (&buf)[16],
                                 std::string_view& text) {
    std::string_view whole = chars(line, p + 1 + signOffset, p + 1 + 9);
    std::string_view fraction = chars(line, p + 1 + 10, p + 1 + 14);
    char* out = buf;
    for (char c : whole) *out++ = c;
    *out++ = '.';
    for (char c : fraction) *out++ = c;
    text = std::string_view(buf, size_t(out - buf));
    return parseNumber(text);
}

// Where each key first occurs in a line; npos when it does not.
struct KeyPositions {
    size_t hz = std::string_view::npos;
    size_t v = std::string_view::npos;
    size_t dist = std::string_view::npos;
    size_t refl = std::string_view::npos;
    size_t inst = std::string_view::npos;
};

// Every key is two digits and "." (the distance and height keys add a
// second "."), so one pass over the line's dots finds the first occurrence of
// each, wherever it stands. The dots are found eight bytes at a time.
KeyPositions findKeys(std::string_view line) {
    static_assert(kHzKey == "21." && kVKey == "22." && kDistKey == "31.." && kReflKey == "87.." &&
                  kInstKey == "88..");
    constexpr size_t npos = std::string_view::npos;
    KeyPositions k;
    const char* s = line.data();
    const size_t n = line.size();
    auto dotAt = [&](size_t i) {
        if (i < 2) return;
        const char a = s[i - 2], b = s[i - 1];
        const size_t at = i - 2;
        if (a == '2') {
            if (b == '1' && k.hz == npos) k.hz = at;
            else if (b == '2' && k.v == npos) k.v = at;
        } else if (i + 1 < n && s[i + 1] == '.') {
            if (a == '3' && b == '1' && k.dist == npos) k.dist = at;
            else if (a == '8' && b == '7' && k.refl == npos) k.refl = at;
            else if (a == '8' && b == '8' && k.inst == npos) k.inst = at;
        }
    };
    size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        constexpr uint64_t kDots = 0x2E2E2E2E2E2E2E2EULL;
        constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
        for (; i + 8 <= n; i += 8) {
            uint64_t w;
            std::memcpy(&w, s + i, 8);
            w ^= kDots;  // dots become zero bytes
            uint64_t dots = ~(((w & kLow7) + kLow7) | w | kLow7);  // 0x80 in each zero byte
            for (; dots; dots &= dots - 1) dotAt(i + size_t(std::countr_zero(dots)) / 8);
        }
    }
    for (; i < n; ++i)
        if (s[i] == '.') dotAt(i);
    return k;
}

// The cell of a point name: plain ASCII names, nearly all of them, are their
// own bytes; others are decoded into `decoded`.
std::string_view nameCell(std::string& decoded, std::string_view bytes) {
    for (char c : bytes) {
        if ((unsigned char)c >= 0x80) {
            decoded.clear();
            appendFromCp1251(decoded, bytes);
            return decoded;
        }
    }
    return bytes;
}

bool isBlankLine(std::string_view line) {
    for (char c : line)
        if (c != ' ' && c != '\t' && c != '\x1a') return false;
    return true;
}

// The cells of one line, columns 1 on: views into the line or into the
// reader's own scratch space, valid until the reader takes the next line.
// Lines do not depend on each other, so one reader per thread can take any
// part of a file.
class LineReader {
public:
    std::span<const std::string_view> read(std::string_view line) {
        if (line[0] == '*') {
            m_cells[0] = nameCell(m_decodedName, pointName(line, kGsi16NameStart));
            m_cells[1] = kFaceLeft;
            return std::span<const std::string_view>(m_cells, 2);
        }
        std::string_view name = nameCell(m_decodedName, pointName(line, kGsi8NameStart));
        const KeyPositions keys = findKeys(line);

        // The two angles are one unit: the first unreadable one ends them.
        std::string_view hz, v, text;
        if (keys.hz != std::string_view::npos) {
            bool readable = plainAngle(line, keys.hz, 6, m_hz, hz);
            if (!readable) {
                if (auto h = angle(line, keys.hz, 6, m_angleText, text)) {
                    readable = true;
                    m_hz.text.clear();
                    if (text[0] == '+') {
                        appendFixed(m_hz.text, *h, 5);
                    } else if (text[0] == '-') {
                        appendDegreesAsDms(m_hz.text, DmsToDeg(*h) + 360.0L);
                    }
                    hz = m_hz.text;
                }
            }
            if (readable && keys.v != std::string_view::npos && !plainAngle(line, keys.v, 7, m_v, v)) {
                if (auto z = angle(line, keys.v, 7, m_angleText, text)) {
                    m_v.text.clear();
                    appendFixed(m_v.text, *z, 5);
                    v = m_v.text;
                }
            }
        }
        std::string_view cells[] = {name,
                                    kFaceLeft,
                                    hz,
                                    v,
                                    millimetres(m_dist, line, keys.dist),
                                    millimetres(m_refl, line, keys.refl),
                                    millimetres(m_inst, line, keys.inst),
                                    kPicket,
                                    "-"};
        static_assert(std::size(cells) == std::size(decltype(m_cells){}));
        std::copy(std::begin(cells), std::end(cells), m_cells);
        return m_cells;
    }

private:
    std::string m_decodedName;
    NumberCell m_hz, m_v, m_dist, m_refl, m_inst;
    char m_angleText[16];
    std::string_view m_cells[9];
};

// From this many lines on, the second half of a file is read on a thread of
// its own while this one reads the first half.
constexpr size_t kTwoThreadsFrom = 100000;

size_t nonBlankLines(std::span<const std::string_view> lines) {
    size_t n = 0;
    for (std::string_view line : lines) n += !isBlankLine(line);
    return n;
}

// Rows from `firstRow` on from the non-blank lines, without the row counter
// (the rows exist already); with progress when `progress` (one of two halves).
void readRows(LoadFrame& frame, std::span<const std::string_view> lines, int firstRow, bool progress) {
    LineReader reader;
    int row = firstRow;
    long long position = 0;
    for (std::string_view line : lines) {
        if (!isBlankLine(line)) frame.fillRowAt(row++, reader.read(line));
        if (progress && (++position & 0xFF) == 0) frame.progressAt(2 * position);
    }
}

// A large file in two halves at once; false (and nothing filled) when no
// second thread can be had.
bool readInTwoHalves(LoadFrame& frame) {
    const std::span<const std::string_view> lines = frame.lines();
    const auto first = lines.first(lines.size() / 2);
    const auto second = lines.subspan(first.size());
    const int firstRows = int(nonBlankLines(first));
    const int rows = firstRows + int(nonBlankLines(second));
    frame.prepareRows(rows);
    std::exception_ptr secondFailed;
    {
        std::jthread helper;
        try {
            helper = std::jthread([&] {
                try {
                    readRows(frame, second, 1 + firstRows, false);
                } catch (...) {
                    secondFailed = std::current_exception();
                }
            });
        } catch (const std::system_error&) {
            return false;
        }
        readRows(frame, first, 1, true);
    }  // the helper is joined here, also when this half failed
    if (secondFailed) std::rethrow_exception(secondFailed);
    frame.advanceRows(rows);
    return true;
}

}  // namespace

void LoadGSI(Editor& ed) {
    LoadFrame frame(ed);
    if (!frame.ok()) return;
    const auto& lines = frame.lines();
    if (std::any_of(lines.begin(), lines.end(), [](std::string_view l) { return !isBlankLine(l); }))
        ed.InstrumentName = "Leica series";
    if (lines.size() >= kTwoThreadsFrom && readInTwoHalves(frame)) {
        frame.finish();
        return;
    }
    LineReader reader;
    for (std::string_view line : lines) {
        // A blank line (often a stray line end at the end of the file) holds no
        // observation; it would only make an unnamed picket.
        if (isBlankLine(line)) {
            frame.progress();
            continue;
        }
        frame.fillRow(reader.read(line));
        frame.nextRow();
    }
    frame.finish();
}

}  // namespace ostrel
