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

// A millimetre word as metres with three decimals, or "-".
void appendMillimetres(std::string& out, std::string_view line, std::string_view key) {
    size_t p = line.find(key);
    if (p != std::string_view::npos) {
        std::string_view digits = StripZeros(chars(line, p + 1 + 7, p + 1 + 14));
        if (auto v = parseNumber(digits)) {
            appendFixed(out, *v / 1000.0L, 3);
            return;
        }
    }
    out += '-';
}

// "<sign><3 chars>.<5 chars>" from a word; nothing when the key is missing or
// the text is not a number.
std::optional<long double> angle(std::string_view line, size_t p, size_t signOffset,
                                 std::string& text) {
    text.assign(chars(line, p + 1 + signOffset, p + 1 + 9));
    text += '.';
    text += chars(line, p + 1 + 10, p + 1 + 14);
    return parseNumber(text);
}

bool isBlankLine(std::string_view line) {
    for (char c : line)
        if (c != ' ' && c != '\t' && c != '\x1a') return false;
    return true;
}

}  // namespace

void LoadGSI(Editor& ed) {
    LoadFrame frame(ed);
    if (!frame.ok()) return;

    std::string name, hz, v, dist, refl, inst, text;
    for (std::string_view line : frame.lines()) {
        // A blank line (often a stray line end at the end of the file) holds no
        // observation; it would only make an unnamed picket.
        if (isBlankLine(line)) {
            frame.progress();
            continue;
        }
        ed.InstrumentName = "Leica series";
        name.clear();
        if (line[0] == '*') {
            appendFromCp1251(name, pointName(line, kGsi16NameStart));
            frame.fillRow({name, kFaceLeft});
            frame.nextRow();
            continue;
        }
        appendFromCp1251(name, pointName(line, kGsi8NameStart));

        // The two angles are one unit: the first unreadable one ends them.
        hz.clear();
        v.clear();
        size_t p = line.find(kHzKey);
        if (p != std::string_view::npos) {
            if (auto h = angle(line, p, 6, text)) {
                if (text[0] == '+') {
                    appendFixed(hz, *h, 5);
                } else if (text[0] == '-') {
                    appendFixed(hz, DegToDms(DmsToDeg(*h) + 360.0L), 5);
                }
                size_t q = line.find(kVKey);
                if (q != std::string_view::npos) {
                    if (auto z = angle(line, q, 7, text)) appendFixed(v, *z, 5);
                }
            }
        }

        dist.clear();
        refl.clear();
        inst.clear();
        appendMillimetres(dist, line, kDistKey);
        appendMillimetres(refl, line, kReflKey);
        appendMillimetres(inst, line, kInstKey);
        frame.fillRow({name, kFaceLeft, hz, v, dist, refl, inst, kPicket, "-"});
        frame.nextRow();
    }
    frame.finish();
}

}  // namespace ostrel
