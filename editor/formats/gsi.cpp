// Leica GSI raw data: one record per line, made of words.
//
//   110012+000ST012 21.324+12345278 22.324+09012345 31..00+00123456 87..10+00001500
//   *110002+00000000GDEM5415 21.024+0000000003545100 22.024+0000000009117510 ...
//
// A word is a two-digit index, four characters of information, a sign, the
// data and a blank: eight data characters in GSI8, sixteen in GSI16 (a line
// starting with "*"). The last information character is the unit. "11" is the
// point, "21" and "22" the horizontal and vertical angles, "31" the slope
// distance, "87" and "88" the reflector and instrument heights, "41" to "49"
// a code and its information, "81" to "83" the point's easting, northing and
// height and "84" to "86" those of the station.
//
// GSI8 lines in D.MMSS and millimetres are read as they always were: each of
// the observation words is found by the first occurrence of its key in the
// line. Other units are converted to D.MMSS and metres, with a line in the
// import protocol. GSI16 lines are read word by word.
//
// A line of code words alone makes no row: the instrument stores the code
// block before the measurement it describes, so the code goes to the next
// point. A line with coordinates and no observation is a known point for the
// coordinate grid. Every row is a picket; the user marks stations and
// backsights afterwards.
#include "formats/gsi.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <exception>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "core/cells.h"
#include "core/codec.h"
#include "core/files.h"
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

// ---- words

constexpr size_t kGsi8Width = 15;   // a GSI8 word without its blank
constexpr size_t kGsi16Width = 23;  // a GSI16 word without its blank
constexpr size_t kGsi8Data = 8;
constexpr size_t kGsi16Data = 16;
constexpr size_t kUnitAt = 5;  // 0-based within a word: the last information character
constexpr size_t kSignAt = 6;
constexpr size_t kDataAt = 7;

// The words the reader looks at, by index.
enum Slot : int {
    kPointWord,        // 11
    kHzWord,           // 21
    kVWord,            // 22
    kSlopeWord,        // 31
    kHorizontalWord,   // 32
    kHeightDiffWord,   // 33
    kFirstCodeWord,    // 41, the code; 42 to 49 its information
    kLastCodeWord = kFirstCodeWord + 8,
    kEastWord,         // 81
    kNorthWord,        // 82
    kHeightWord,       // 83
    kStationEastWord,  // 84
    kStationNorthWord, // 85
    kStationHeightWord,// 86
    kReflectorWord,    // 87
    kInstrumentWord,   // 88
    kSlots
};

int slotOf(char a, char b) {
    if (a < '0' || a > '9' || b < '0' || b > '9') return -1;
    switch ((a - '0') * 10 + (b - '0')) {
        case 11: return kPointWord;
        case 21: return kHzWord;
        case 22: return kVWord;
        case 31: return kSlopeWord;
        case 32: return kHorizontalWord;
        case 33: return kHeightDiffWord;
        case 41: case 42: case 43: case 44: case 45: case 46: case 47: case 48: case 49:
            return kFirstCodeWord + (b - '1');
        case 81: case 82: case 83: case 84: case 85: case 86: case 87: case 88:
            return kEastWord + (b - '1');
        default: return -1;
    }
}

// The first word of each index on a line, from its index to its end; empty
// when the line has none.
struct Words {
    std::string_view at[kSlots];
    bool has(int slot) const { return !at[slot].empty(); }
    bool hasAny(int from, int to) const {
        for (int s = from; s <= to; ++s)
            if (has(s)) return true;
        return false;
    }
};

// Words follow each other at their fixed width, whatever blanks stand
// between them. A word that does not end with a blank at its width (a word
// some program wrote shorter) ends at the first blank after its sign.
Words scanWords(std::string_view line, bool gsi16) {
    Words w;
    const size_t width = gsi16 ? kGsi16Width : kGsi8Width;
    const size_t n = line.size();
    size_t i = gsi16 ? 1 : 0;
    while (i < n) {
        if (line[i] == ' ') {
            ++i;
            continue;
        }
        size_t end = i + width;
        if (end >= n) {
            end = n;
        } else if (line[end] != ' ') {
            size_t blank = line.find(' ', std::min(i + kDataAt, n));
            end = blank == std::string_view::npos ? n : blank;
        }
        if (end - i >= 2) {
            int slot = slotOf(line[i], line[i + 1]);
            if (slot >= 0 && w.at[slot].empty()) {
                std::string_view word = line.substr(i, end - i);
                // The words of 32, 33, codes and coordinates count only with
                // their sign, so that data that slipped out of place in a
                // damaged line is not taken for one.
                const bool strict = slot == kHorizontalWord || slot == kHeightDiffWord ||
                                    (slot >= kFirstCodeWord && slot <= kLastCodeWord) ||
                                    (slot >= kEastWord && slot <= kStationHeightWord);
                const char sign = word.size() > kSignAt ? word[kSignAt] : ' ';
                if (!strict || sign == '+' || sign == '-') w.at[slot] = word;
            }
        }
        i = end;
    }
    return w;
}

char unitOf(std::string_view word) { return word.size() > kUnitAt ? word[kUnitAt] : ' '; }
char signOf(std::string_view word) { return word.size() > kSignAt ? word[kSignAt] : ' '; }
std::string_view dataOf(std::string_view word) {
    return word.size() > kDataAt ? word.substr(kDataAt) : std::string_view();
}

// The data of a whole word as a count of its last digit's units; nothing
// when the word is cut short or holds anything but digits.
std::optional<long long> wholeCount(std::string_view word, size_t dataWidth) {
    std::string_view data = dataOf(word);
    if (data.size() != dataWidth || !allDigits(data)) return std::nullopt;
    long long n = 0;
    for (char c : data) n = n * 10 + (c - '0');
    return n;
}

// A word that carries a sign where words have it; a key found inside other
// data does not.
bool hasSign(std::string_view word) {
    const char sign = signOf(word);
    return sign == '+' || sign == '-';
}

// A signed word with all its data characters, all digits.
bool isWholeWord(std::string_view word, size_t dataWidth) {
    return hasSign(word) && wholeCount(word, dataWidth).has_value();
}

// ---- units

// Angle units other than D.MMSS, by the unit character: 2 gon, 3 decimal
// degrees (both to 0.00001), 5 mil (to 0.0001). 4 is D.MMSS; so are "." and
// a blank, which is how the angles were always read.
struct AngleScale {
    AngleUnit unit;
    long double perDigit;
};
std::optional<AngleScale> angleScale(char unit) {
    switch (unit) {
        case '2': return AngleScale{AngleUnit::Gon, 1e-5L};
        case '3': return AngleScale{AngleUnit::Degrees, 1e-5L};
        case '5': return AngleScale{AngleUnit::Mil, 1e-4L};
        default: return std::nullopt;
    }
}
bool isDmsUnit(char unit) { return unit == '4' || unit == '.' || unit == ' '; }

// Length units other than millimetres, as the millimetres in a number of
// units of the last digit: 1 is 1/1000 ft, 6 is 0.1 mm, 7 is 1/10000 ft,
// 8 is 0.01 mm (the international foot). 0 is the millimetre; so are "." and
// a blank, which is how the lengths were always read.
struct LengthScale {
    long long mm;      // millimetres in `digits` units of the last digit
    long long digits;
};
std::optional<LengthScale> lengthScale(char unit) {
    switch (unit) {
        case '1': return LengthScale{3048, 10000};   // 1/1000 ft = 0.3048 mm
        case '6': return LengthScale{1, 10};
        case '7': return LengthScale{3048, 100000};  // 1/10000 ft = 0.03048 mm
        case '8': return LengthScale{1, 100};
        default: return std::nullopt;
    }
}
bool isMillimetreUnit(char unit) { return unit == '0' || unit == '.' || unit == ' '; }

// A count of a unit as whole millimetres, halves away from zero; exact for
// every count of sixteen digits.
long long roundedMillimetres(long long count, LengthScale s) {
    long long whole = count / s.digits, rest = count % s.digits;
    return whole * s.mm + (2 * rest * s.mm + s.digits) / (2 * s.digits);
}

void appendMetres(std::string& out, long long mm, bool negative) {
    if (negative && mm != 0) out += '-';
    appendInt(out, mm / 1000);
    out += '.';
    const long long part = mm % 1000;
    out += char('0' + part / 100);
    out += char('0' + part / 10 % 10);
    out += char('0' + part % 10);
}

// The unit character as the protocol shows it.
std::string unitText(char unit) {
    std::string s;
    if ((unsigned char)unit < 0x20 || unit == 0x7f) {
        s = "#";
        appendInt(s, (unsigned char)unit);
    } else {
        appendFromCp1251(s, std::string_view(&unit, 1));
    }
    return s;
}

// A length word in `scale` (millimetres when none) as metres, into `out`;
// false when the word holds no whole number.
bool appendLength(std::string& out, std::string_view word, size_t dataWidth,
                  std::optional<LengthScale> scale, bool withSign) {
    auto count = wholeCount(word, dataWidth);
    if (!count) return false;
    bool negative = false;
    if (withSign) {
        char sign = signOf(word);
        if (sign != '+' && sign != '-') return false;
        negative = sign == '-';
    }
    appendMetres(out, roundedMillimetres(*count, scale.value_or(LengthScale{1, 1})), negative);
    return true;
}

// ---- the reader

// A point for the coordinate grid: X northing, Y easting, H height or "-".
struct KnownPoint {
    std::string name, x, y, h, code;
};

// What a reader found beside the rows; the frame's thread publishes it.
struct Findings {
    std::vector<std::string> notes;
    std::vector<KnownPoint> points;
};

enum class LineKind { Blank, Row, Code, KnownPoint };

// A line of code words alone is a code block; a line with a point's or a
// station's easting and northing and neither observation nor height words is
// a known point. Anything else makes a row as it always did; for GSI8 also a
// line in which the observation keys occur anywhere.
LineKind classify(std::string_view line, const Words& w, bool gsi16) {
    const bool observation = w.hasAny(kHzWord, kHeightDiffWord) || w.has(kReflectorWord) ||
                             w.has(kInstrumentWord);
    if (observation) return LineKind::Row;
    LineKind kind = LineKind::Row;
    if ((w.has(kEastWord) && w.has(kNorthWord)) || (w.has(kStationEastWord) && w.has(kStationNorthWord)))
        kind = LineKind::KnownPoint;
    else if (!w.has(kPointWord) && !w.hasAny(kEastWord, kStationHeightWord) &&
             w.hasAny(kFirstCodeWord, kLastCodeWord))
        kind = LineKind::Code;
    if (kind != LineKind::Row && !gsi16) {
        KeyPositions k = findKeys(line);
        constexpr size_t npos = std::string_view::npos;
        if (k.hz != npos || k.v != npos || k.dist != npos || k.refl != npos || k.inst != npos)
            kind = LineKind::Row;
    }
    return kind;
}

bool isGsi16(std::string_view line) { return !line.empty() && line[0] == '*'; }

LineKind kindOf(std::string_view line) {
    if (isBlankLine(line)) return LineKind::Blank;
    const bool gsi16 = isGsi16(line);
    return classify(line, scanWords(line, gsi16), gsi16);
}

// The text of the code words of a line: the code (41), then each piece of
// information (42 to 49) that is not all zeros, after a blank.
std::string codeText(const Words& w) {
    std::string bytes;
    for (int s = kFirstCodeWord; s <= kLastCodeWord; ++s) {
        if (!w.has(s)) continue;
        std::string_view data = trim(dataOf(w.at[s]));
        if (data.empty()) continue;
        std::string_view text = StripZeros(data);
        if (s != kFirstCodeWord && text == "0") continue;
        if (!bytes.empty()) bytes += ' ';
        bytes += text;
    }
    return fromCp1251(bytes);
}

// The cells of one line, columns 1 on: views into the line or into the
// reader's own scratch space, valid until the reader takes the next line.
// A reader keeps the code of a code block until the point it belongs to, so
// one reader reads the lines of one part of a file in order; a second reader
// can take a later part once told the code pending where that part begins.
class LineReader {
public:
    // Rows of `lines` from `firstRow` on (the rows exist already); the first
    // line is line `firstLine` of the file. With progress when `progress`.
    void readRows(LoadFrame& frame, std::span<const std::string_view> lines, size_t firstLine,
                  int firstRow, bool progress) {
        int row = firstRow;
        long long position = 0;
        for (std::string_view line : lines) {
            auto cells = read(line, firstLine++);
            if (!cells.empty()) frame.fillRowAt(row++, cells);
            if (progress && (++position & 0xFF) == 0) frame.progressAt(2 * position);
        }
    }

    // The cells of a row, or none when the line makes no row. `lineNumber`
    // counts from 1 and names the line in the protocol.
    std::span<const std::string_view> read(std::string_view line, size_t lineNumber) {
        if (isBlankLine(line)) return {};
        m_lineNumber = lineNumber;
        const bool gsi16 = isGsi16(line);
        const Words words = scanWords(line, gsi16);
        switch (classify(line, words, gsi16)) {
            case LineKind::Blank: return {};
            case LineKind::Code: takeCodeBlock(words, lineNumber); return {};
            case LineKind::KnownPoint: {
                std::string code = pointCode(words);
                if (!takeCoordinates(words, gsi16, code)) {
                    std::string note = "Строка ";
                    appendInt(note, (long long)lineNumber);
                    note += " файла: координаты точки «" + wordName(words, gsi16) + "» не прочитаны";
                    addNote(std::move(note));
                }
                return {};
            }
            case LineKind::Row: break;
        }
        if (gsi16) noteCutGsi16Word(line, words);
        if (gsi16) readGsi16(line, words);
        else readGsi8(line);
        m_code = pointCode(words);
        m_cells[8] = m_code.empty() ? std::string_view("-") : std::string_view(m_code);
        if (words.hasAny(kEastWord, kStationHeightWord)) takeCoordinates(words, gsi16, m_code);
        if (!words.has(kSlopeWord) && (words.has(kHorizontalWord) || words.has(kHeightDiffWord)))
            noteOnce(kNoteReducedDistances,
                     "Горизонтальные проложения и превышения без наклонного расстояния "
                     "(слова 32 и 33) в таблицу не перенесены");
        return m_cells;
    }

    // The code of a code block that stands right before `lines` ends (blank
    // lines aside) waits for the first point of the part after them.
    void takePendingCodeFrom(std::span<const std::string_view> lines) {
        for (size_t i = lines.size(); i-- > 0;) {
            const LineKind kind = kindOf(lines[i]);
            if (kind == LineKind::Blank) continue;
            if (kind == LineKind::Code) {
                m_pending = codeText(scanWords(lines[i], isGsi16(lines[i])));
                m_pendingLine = i + 1;
            }
            return;
        }
    }

    // The end of the reader's part: a code still pending belongs to no
    // point when the file ends here; otherwise the next part takes it.
    void finish(bool endOfFile) {
        if (endOfFile) reportPendingCode();
    }

    Findings& findings() { return m_findings; }

private:
    enum NoteKind : unsigned {
        kNoteGon = 1u << 0,
        kNoteDegrees = 1u << 1,
        kNoteMil = 1u << 2,
        kNoteFeet = 1u << 3,
        kNoteTenthMm = 1u << 4,
        kNoteHundredthMm = 1u << 5,
        kNoteReducedDistances = 1u << 6,
        kNoteStationOnObservation = 1u << 7,
        kNoteIncompleteCoordinates = 1u << 8,
    };

    void addNote(std::string line) { m_findings.notes.push_back(std::move(line)); }
    void noteOnce(unsigned kind, std::string_view line) {
        if (m_noted & kind) return;
        m_noted |= kind;
        addNote(std::string(line));
    }

    void noteAngleUnit(char unit) {
        if (auto s = angleScale(unit)) {
            const unsigned kind = s->unit == AngleUnit::Gon       ? kNoteGon
                                  : s->unit == AngleUnit::Degrees ? kNoteDegrees
                                                                  : kNoteMil;
            if (m_noted & kind) return;
            noteOnce(kind, anglesConvertedNote(s->unit));
        } else if (!isDmsUnit(unit) && !m_unknownAngleUnits[(unsigned char)unit]) {
            m_unknownAngleUnits[(unsigned char)unit] = true;
            addNote("Неизвестная единица углов «" + unitText(unit) +
                    "»: углы прочитаны как градусы, минуты и секунды");
        }
    }

    void noteLengthUnit(char unit) {
        switch (unit) {
            case '1': case '7':
                noteOnce(kNoteFeet, "Длины в футах пересчитаны в метры (1 фут = 0.3048 м)");
                return;
            case '6':
                noteOnce(kNoteTenthMm,
                         "Длины в десятых долях миллиметра пересчитаны в метры с округлением до миллиметра");
                return;
            case '8':
                noteOnce(kNoteHundredthMm,
                         "Длины в сотых долях миллиметра пересчитаны в метры с округлением до миллиметра");
                return;
            default:
                if (!isMillimetreUnit(unit) && !m_unknownLengthUnits[(unsigned char)unit]) {
                    m_unknownLengthUnits[(unsigned char)unit] = true;
                    addNote("Неизвестная единица длин «" + unitText(unit) +
                            "»: длины прочитаны как миллиметры");
                }
        }
    }

    // An angle word read whole (GSI16, or GSI8 in a unit other than D.MMSS)
    // into `cell`: nothing when unreadable, an empty cell for a horizontal
    // angle whose sign is neither "+" nor "-". A negative horizontal angle is
    // turned into 0..360; the sign of a vertical angle is not read.
    std::optional<std::string_view> wholeAngle(NumberCell& cell, std::string_view word, size_t dataWidth,
                                               bool horizontal) {
        const char unit = unitOf(word);
        noteAngleUnit(unit);
        auto count = wholeCount(word, dataWidth);
        if (!count) return std::nullopt;
        const char sign = signOf(word);
        if (horizontal && sign != '+' && sign != '-') return std::string_view();
        const bool turn = horizontal && sign == '-';
        cell.text.clear();
        if (auto scale = angleScale(unit)) {
            long double degrees = angleToDegrees((long double)*count * scale->perDigit, scale->unit);
            cell.text = degreesToDmsCell(turn ? 360.0L - degrees : degrees);
            return std::string_view(cell.text);
        }
        // D.MMSSs digits: the point goes before the last five.
        std::string_view data = dataOf(word);
        std::string_view whole = StripZeros(data.substr(0, dataWidth - 5));
        if (turn) {
            long double v = (long double)*count / 100000.0L;
            appendDegreesAsDms(cell.text, DmsToDeg(-v) + 360.0L);
        } else {
            cell.text.append(whole);
            cell.text += '.';
            cell.text.append(data.substr(dataWidth - 5));
        }
        return std::string_view(cell.text);
    }

    // A length word read whole into `cell`, or "-".
    std::string_view wholeLength(NumberCell& cell, std::string_view word, size_t dataWidth) {
        if (word.empty()) return "-";
        const char unit = unitOf(word);
        noteLengthUnit(unit);
        cell.text.clear();
        return appendLength(cell.text, word, dataWidth, lengthScale(unit), false) ? std::string_view(cell.text)
                                                                                  : std::string_view("-");
    }

    // A GSI8 length found by its key: millimetres as always, other units whole.
    std::string_view gsi8Length(NumberCell& cell, std::string_view line, size_t p) {
        if (p != std::string_view::npos) {
            std::string_view word = line.substr(p, std::min(kGsi8Width, line.size() - p));
            const char unit = unitOf(word);
            if (lengthScale(unit) && isWholeWord(word, kGsi8Data)) return wholeLength(cell, word, kGsi8Data);
            if (!lengthScale(unit) && hasSign(word)) noteLengthUnit(unit);
        }
        return millimetres(cell, line, p);
    }

    // A word that the line ends inside (the last word of an interrupted
    // transfer, "87..10+00") holds no value: it is read as unreadable, with a
    // protocol line, rather than as the number its first digits make.
    void noteCutWord(std::string_view word) {
        std::string note = "Строка ";
        appendInt(note, (long long)m_lineNumber);
        note += " файла: слово «" + fromCp1251(word) + "» оборвано, значение не прочитано";
        addNote(std::move(note));
    }

    void noteCutGsi16Word(std::string_view line, const Words& w) {
        for (int slot : {kHzWord, kVWord, kSlopeWord, kReflectorWord, kInstrumentWord}) {
            std::string_view word = w.at[slot];
            if (word.empty() || word.data() + word.size() != line.data() + line.size()) continue;
            if (dataOf(word).size() < kGsi16Data) noteCutWord(word);
        }
    }

    void readGsi8(std::string_view line) {
        std::string_view name = nameCell(m_decodedName, pointName(line, kGsi8NameStart));
        KeyPositions keys = findKeys(line);
        for (size_t* p : {&keys.hz, &keys.v, &keys.dist, &keys.refl, &keys.inst}) {
            if (*p == std::string_view::npos || *p + kGsi8Width <= line.size()) continue;
            noteCutWord(line.substr(*p));
            *p = std::string_view::npos;
        }

        // The two angles are one unit: the first unreadable one ends them.
        std::string_view hz, v, text;
        if (keys.hz != std::string_view::npos) {
            std::string_view hzWord = line.substr(keys.hz, std::min(kGsi8Width, line.size() - keys.hz));
            bool readable = false;
            if (angleScale(unitOf(hzWord)) && isWholeWord(hzWord, kGsi8Data)) {
                auto h = wholeAngle(m_hz, hzWord, kGsi8Data, true);
                readable = h.has_value();
                if (h) hz = *h;
            } else {
                if (!angleScale(unitOf(hzWord)) && hasSign(hzWord)) noteAngleUnit(unitOf(hzWord));
                readable = plainAngle(line, keys.hz, 6, m_hz, hz);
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
            }
            if (readable && keys.v != std::string_view::npos) {
                std::string_view vWord = line.substr(keys.v, std::min(kGsi8Width, line.size() - keys.v));
                if (angleScale(unitOf(vWord)) && isWholeWord(vWord, kGsi8Data)) {
                    if (auto z = wholeAngle(m_v, vWord, kGsi8Data, false)) v = *z;
                } else {
                    if (!angleScale(unitOf(vWord)) && hasSign(vWord)) noteAngleUnit(unitOf(vWord));
                    if (!plainAngle(line, keys.v, 7, m_v, v)) {
                        if (auto z = angle(line, keys.v, 7, m_angleText, text)) {
                            m_v.text.clear();
                            appendFixed(m_v.text, *z, 5);
                            v = m_v.text;
                        }
                    }
                }
            }
        }
        std::string_view cells[] = {name,
                                    kFaceLeft,
                                    hz,
                                    v,
                                    gsi8Length(m_dist, line, keys.dist),
                                    gsi8Length(m_refl, line, keys.refl),
                                    gsi8Length(m_inst, line, keys.inst),
                                    kPicket,
                                    "-"};
        static_assert(std::size(cells) == std::size(decltype(m_cells){}));
        std::copy(std::begin(cells), std::end(cells), m_cells);
    }

    void readGsi16(std::string_view line, const Words& w) {
        std::string_view name = nameCell(m_decodedName, pointName(line, kGsi16NameStart));
        std::string_view hz, v;
        if (w.has(kHzWord)) {
            if (auto h = wholeAngle(m_hz, w.at[kHzWord], kGsi16Data, true)) {
                hz = *h;
                if (w.has(kVWord)) v = wholeAngle(m_v, w.at[kVWord], kGsi16Data, false).value_or("");
            }
        }
        std::string_view cells[] = {name,
                                    kFaceLeft,
                                    hz,
                                    v,
                                    wholeLength(m_dist, w.at[kSlopeWord], kGsi16Data),
                                    wholeLength(m_refl, w.at[kReflectorWord], kGsi16Data),
                                    wholeLength(m_inst, w.at[kInstrumentWord], kGsi16Data),
                                    kPicket,
                                    "-"};
        static_assert(std::size(cells) == std::size(decltype(m_cells){}));
        std::copy(std::begin(cells), std::end(cells), m_cells);
    }

    // The name of the point word of a line, for the coordinate grid.
    static std::string wordName(const Words& w, bool gsi16) {
        if (!w.has(kPointWord)) return {};
        std::string_view data = dataOf(w.at[kPointWord]);
        data = data.substr(0, gsi16 ? kGsi16Data : kGsi8Data);
        return fromCp1251(StripZeros(data));
    }

    // The code of a point: its own code words, else the code block before it.
    std::string pointCode(const Words& w) {
        std::string own = w.hasAny(kFirstCodeWord, kLastCodeWord) ? codeText(w) : std::string();
        if (m_pendingLine == 0) return own;
        if (own.empty()) {
            m_pendingLine = 0;
            return std::move(m_pending);
        }
        reportPendingCode();
        return own;
    }

    void takeCodeBlock(const Words& w, size_t lineNumber) {
        reportPendingCode();
        m_pending = codeText(w);
        m_pendingLine = lineNumber;
    }

    void reportPendingCode() {
        if (m_pendingLine == 0) return;
        std::string note = "Строка ";
        appendInt(note, (long long)m_pendingLine);
        note += " файла: код «" + m_pending + "» не относится ни к одной точке и не перенесён";
        addNote(std::move(note));
        m_pendingLine = 0;
        m_pending.clear();
    }

    // The point's coordinates (81 to 83), or when it has none the station's
    // (84 to 86), as a known point named by the point word. False when the
    // line's coordinates could not be read.
    bool takeCoordinates(const Words& w, bool gsi16, std::string_view code) {
        const size_t width = gsi16 ? kGsi16Data : kGsi8Data;
        int east = kEastWord, north = kNorthWord, height = kHeightWord;
        if (w.has(kEastWord) && w.has(kNorthWord)) {
            if (w.hasAny(kStationEastWord, kStationHeightWord))
                noteOnce(kNoteStationOnObservation,
                         "Координаты станции (слова 84–86) в строках с координатами точки не перенесены");
        } else if (w.has(kStationEastWord) && w.has(kStationNorthWord)) {
            east = kStationEastWord, north = kStationNorthWord, height = kStationHeightWord;
            if (w.hasAny(kEastWord, kHeightWord)) noteIncompleteCoordinates();
        } else {
            noteIncompleteCoordinates();
            return false;
        }
        KnownPoint p;
        for (int s : {east, north, height})
            if (w.has(s)) noteLengthUnit(unitOf(w.at[s]));
        if (!appendLength(p.y, w.at[east], width, lengthScale(unitOf(w.at[east])), true) ||
            !appendLength(p.x, w.at[north], width, lengthScale(unitOf(w.at[north])), true)) {
            noteIncompleteCoordinates();
            return false;
        }
        if (!w.has(height) || !appendLength(p.h, w.at[height], width, lengthScale(unitOf(w.at[height])), true))
            p.h = "-";
        p.name = wordName(w, gsi16);
        p.code = code.empty() ? std::string("-") : std::string(code);
        m_findings.points.push_back(std::move(p));
        return true;
    }

    void noteIncompleteCoordinates() {
        noteOnce(kNoteIncompleteCoordinates,
                 "Неполные или нечитаемые координаты точек в таблицу координат не перенесены");
    }

    std::string m_decodedName;
    NumberCell m_hz, m_v, m_dist, m_refl, m_inst;
    char m_angleText[16];
    std::string_view m_cells[9];
    size_t m_lineNumber = 0;
    std::string m_code;
    std::string m_pending;     // the code of the last code block, waiting for its point
    size_t m_pendingLine = 0;  // its line in the file; 0 when none is waiting
    unsigned m_noted = 0;
    bool m_unknownAngleUnits[256] = {};
    bool m_unknownLengthUnits[256] = {};
    Findings m_findings;
};

// From this many lines on, the second half of a file is read on a thread of
// its own while this one reads the first half.
constexpr size_t kTwoThreadsFrom = 100000;

size_t rowLines(std::span<const std::string_view> lines) {
    size_t n = 0;
    for (std::string_view line : lines) n += kindOf(line) == LineKind::Row;
    return n;
}

// The notes and known points of the readers, in the order of the file.
void publish(LoadFrame& frame, std::initializer_list<Findings*> parts) {
    int coordRow = 1;
    for (Findings* f : parts) {
        for (const std::string& note : f->notes) frame.note(note);
        TextGrid& g = frame.coordinates();
        if (!f->points.empty()) g.setRowCount(coordRow + int(f->points.size()));
        for (KnownPoint& p : f->points) {
            std::string number = formatInt(coordRow);
            g.setRow(coordRow++, {number, p.name, p.x, p.y, kWorking, p.h, kWorking, p.code});
        }
    }
    // A job without known points leaves the coordinate grid as loaders that
    // read none do; one with them shows them beside the measurements.
    if (coordRow > 1) {
        frame.setCoordinateRows(coordRow);
        frame.putMeasurementsInFront();
    }
}

// A large file in two halves at once; false (and nothing filled) when no
// second thread can be had.
bool readInTwoHalves(LoadFrame& frame) {
    const std::span<const std::string_view> lines = frame.lines();
    const auto first = lines.first(lines.size() / 2);
    const auto second = lines.subspan(first.size());
    const int firstRows = int(rowLines(first));
    const int rows = firstRows + int(rowLines(second));
    LineReader firstReader, secondReader;
    secondReader.takePendingCodeFrom(first);
    frame.prepareRows(rows);
    std::exception_ptr secondFailed;
    {
        std::jthread helper;
        try {
            helper = std::jthread([&] {
                try {
                    secondReader.readRows(frame, second, 1 + first.size(), 1 + firstRows, false);
                    secondReader.finish(true);
                } catch (...) {
                    secondFailed = std::current_exception();
                }
            });
        } catch (const std::system_error&) {
            return false;
        }
        firstReader.readRows(frame, first, 1, 1, true);
        firstReader.finish(false);
    }  // the helper is joined here, also when this half failed
    if (secondFailed) std::rethrow_exception(secondFailed);
    frame.advanceRows(rows);
    publish(frame, {&firstReader.findings(), &secondReader.findings()});
    return true;
}

}  // namespace

void LoadGSI(LoadFrame& frame) {
    const auto& lines = frame.lines();
    if (std::any_of(lines.begin(), lines.end(), [](std::string_view l) { return !isBlankLine(l); }))
        frame.setInstrumentName("Leica series");
    if (lines.size() >= kTwoThreadsFrom && readInTwoHalves(frame)) {
        frame.finish();
        return;
    }
    LineReader reader;
    size_t lineNumber = 0;
    for (std::string_view line : lines) {
        // Blank lines (often a stray line end at the end of the file), code
        // blocks and known points make no row.
        auto cells = reader.read(line, ++lineNumber);
        if (cells.empty()) {
            frame.progress();
            continue;
        }
        frame.fillRow(cells);
        frame.nextRow();
    }
    reader.finish(true);
    publish(frame, {&reader.findings()});
    frame.finish();
}

}  // namespace ostrel
