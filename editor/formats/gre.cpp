// Leica GRE: GSI8 words grouped in blocks, one block per line, CR LF.
//
//   41....+00000001 42....+00000ST1 43....+00001520 44....+00000000
//   110001+00000012 21.004+12345278 22.004+09012345 31..00+00123456 87..10+00001800
//
// A "41" block sets up a station or a reflector height, an "11" block is one
// observation. Characters 3-6 of a line are the block number (or "...."),
// characters 8-15 the data of the first word: the block marker of a "41"
// block, the point name of an "11" block. The other words are found by their
// keys. Names are right-aligned in eight characters padded with "0" and
// stored in CP866; angles are DDDMMSSs, lengths whole millimetres.
//
// The processing packages read two variants:
//   DOS (save filter 1): "41nnnn+00009999" station with the instrument height
//     in word 44; before every observation a "41nnnn+00099999" reflector
//     block with the reflector height in word 44; every block numbered.
//   3.x (save filter 2): "41....+00000001" station with the instrument height
//     in word 43; observations carry the reflector height in word 87 and
//     only they are numbered.
#include "formats/gre.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/cells.h"
#include "core/codec.h"
#include "core/general_form.h"
#include "core/loadframe.h"
#include "core/numbers.h"
#include "core/saveframe.h"
#include "formats/writers.h"

namespace ostrel {

namespace {

constexpr size_t kNameWidth = 8;         // name and value words: data characters
constexpr size_t kBlockWidth = 4;        // block number
constexpr long long kMaxBlock = 9999;    // what four digits hold

// Block markers (first word data after StripZeros) of the "41" blocks.
constexpr std::string_view kDosStationMarker = "9999";
constexpr std::string_view kDosReflectorMarker = "99999";
constexpr std::string_view k3xStationMarker = "1";

// Word keys, sign included.
constexpr std::string_view kNameKey = "42....+";       // station or point name
constexpr std::string_view kKey43 = "43....+";         // DOS: 0 / 1; 3.x: instrument height
constexpr std::string_view kKey44 = "44....+";         // DOS: instrument / reflector height
constexpr std::string_view kHzKey = "21.004+";         // horizontal direction
constexpr std::string_view kVKey = "22.004+";          // zenith angle
constexpr std::string_view kDistKey = "31..00+";       // slope distance, mm
constexpr std::string_view kReflectorKey = "87..10+";  // reflector height, mm
// The reader finds the angle words by their index alone.
constexpr std::string_view kHzIndex = "21.";
constexpr std::string_view kVIndex = "22.";

// A block number that no longer fits its four digits pushes the words of the
// line to the right; the user is told at the first row where that happens.
constexpr std::string_view kSuffixBlockNumber = " - номер блока больше 9999";

// ---- writing

// A name word: CP866, "???" when empty, the last eight characters of a longer
// name (the reader could not take a longer word apart); both reported. Into
// `name`, reused from row to row.
void nameWord(std::string& name, SaveFrame& frame, std::string_view cell, int row, std::string_view suffix) {
    name.clear();
    appendDosNameField(name, frame, cell, row, suffix);
    if (name.size() > kNameWidth) {
        frame.report(row, suffix);
        name.erase(0, name.size() - kNameWidth);
    }
    if (name.size() < kNameWidth) name.insert(0, kNameWidth - name.size(), '0');
}

// PadZeros(text, width) appended to `out`.
void appendPadZeros(std::string& out, std::string_view text, size_t width) {
    if (text.size() < width) out.append(width - text.size(), '0');
    out += text;
}

// Metres in a cell as millimetres in the general form, into `out` (reused
// from row to row); false when the cell is not a cell value (cellValue).
bool millimetres(std::string& out, std::string_view cell) {
    out.clear();
    if (auto mm = wholeMillimetres(cell)) {
        appendInt(out, *mm);
        return true;
    }
    auto v = cellValue(cell);
    if (!v) return false;
    long double mm = *v * 1000.0L;
    if (!std::isfinite(mm)) return false;
    out = formatGeneral(mm);
    return true;
}

// Whether millimetres as millimetres() writes them are 1 m or less. Whole
// millimetres, nearly every height, are compared as the integer they are.
bool atMostOneMetre(std::string_view mm) {
    std::string_view digits = mm.substr(!mm.empty() && mm[0] == '-');
    if (!digits.empty() && digits.size() <= 15 &&
        std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        long long value = 0;
        for (char c : digits) value = value * 10 + (c - '0');
        return mm[0] == '-' || value <= 1000;
    }
    auto v = parseNumber(mm);
    return v && *v / 1000.0L <= 1.0L;
}

// PadZeros(DelPoint(text), kNameWidth) appended to `out`.
void appendAngleWord(std::string& out, std::string_view text) {
    size_t dot = text.find('.');
    size_t length = text.size() - (dot == std::string_view::npos ? 0 : 1);
    if (length < kNameWidth) out.append(kNameWidth - length, '0');
    if (dot == std::string_view::npos) {
        out += text;
    } else {
        out += text.substr(0, dot);
        out += text.substr(dot + 1);
    }
}

// PadZeros(formatInt(n), kBlockWidth) appended to `out`.
void appendBlockNumber(std::string& out, long long n) {
    size_t at = out.size();
    appendInt(out, n);
    size_t length = out.size() - at;
    if (length < kBlockWidth) out.insert(at, kBlockWidth - length, '0');
}

// ---- reading

// Characters from..to (1-based, inclusive) of a line, clipped to the line.
std::string_view chars(std::string_view line, size_t from, size_t to) {
    if (from < 1 || to < from || from > line.size()) return {};
    return line.substr(from - 1, to - from + 1);
}

// The eight characters after the first occurrence of a key, without leading
// "0"; empty when the key is missing.
std::string_view word(std::string_view line, std::string_view key) {
    size_t p = line.find(key);
    if (p == std::string_view::npos) return {};
    return StripZeros(line.substr(p + key.size(), kNameWidth));
}

// A millimetre word as metres with three decimals, or nothing.
std::optional<std::string> metres(std::string_view digits) {
    auto v = parseNumber(digits);
    if (!v) return std::nullopt;
    return formatFixed(*v / 1000.0L, 3);
}

// A name from CP866 bytes, as UTF-8.
std::string nameText(std::string_view cp866) { return fromCp1251(DosToWin(cp866)); }

// An angle word: three degree digits after the sign, ".", five digits; the
// sign itself is not read. Nothing when the word is missing or unreadable.
std::optional<std::string> angleCell(std::string_view line, std::string_view index) {
    size_t p = line.find(index);
    if (p == std::string_view::npos) return std::nullopt;
    size_t pos = p + 1;  // 1-based
    std::string text(chars(line, pos + 7, pos + 9));
    text += '.';
    text += chars(line, pos + 10, pos + 14);
    auto v = parseNumber(text);
    if (!v) return std::nullopt;
    return formatFixed(*v, 5);
}

// The DOS variant's "41" block before a station's or an observation's data:
// block number, its kind word, the name, the 43 word and the 44 word holding
// `millimetres`.
void appendDosHeadBlock(std::string& line, long long n, std::string_view kind, std::string_view name,
                        std::string_view word43, std::string_view millimetres) {
    line += "41";
    appendBlockNumber(line, n);
    line += kind;
    line += kNameKey;
    line += name;
    line += ' ';
    line += kKey43;
    line += word43;
    line += kKey44;
    appendPadZeros(line, millimetres, kNameWidth);
}

}  // namespace

std::string PadZeros(std::string_view t, size_t n) {
    std::string out;
    if (t.size() < n) out.assign(n - t.size(), '0');
    out += t;
    return out;
}

std::string DelPoint(std::string_view t) {
    std::string out(t);
    if (size_t dot = out.find('.'); dot != std::string::npos) out.erase(dot, 1);
    return out;
}

bool SaveGRE(const WriteInput& in) {
    SaveFrame frame(in.output, in.options);
    if (!frame.ok()) return false;
    const bool dos = in.variant == Variant::GreDos;
    const TextGrid& g = in.doc.StringGrid;
    long long n = 1;  // the next block number
    bool overflowReported = false;
    std::string line, observation;
    // Cell texts, reused from row to row.
    std::string name, ih, sd, rh, hzText, vText;
    for (int r = 1; r < g.rowCount(); ++r) {
        std::string_view cells[kMeasurementColumns];
        g.rowViews(r, cells);
        long long highest = 0;  // the largest block number this row writes
        line.clear();
        if (cells[ColStatus] == kStation) {
            nameWord(name, frame, cells[ColPoint], r, kSuffixStationName);
            if (!millimetres(ih, cells[ColInstrument])) {
                frame.report(r, kSuffixInstrument);
                ih = "0";
            }
            // Lines are put together by appending: a million rows must not
            // make a dozen temporary strings each.
            if (dos) {
                highest = n;
                appendDosHeadBlock(line, n, "+00009999 ", name, "00000000 ", ih);
                n += 1;
            } else {
                line += "41....+00000001 ";
                line += kNameKey;
                line += name;
                line += ' ';
                line += kKey43;
                appendPadZeros(line, ih, kNameWidth);
                line += ' ';
                line += kKey44;
                line += "00000000";
            }
            frame.line(line);
        } else {
            nameWord(name, frame, cells[ColPoint], r, kSuffixPointName);
            std::string_view hz = dmsCellText(cells[ColHz], hzText);
            if (hz.empty()) {
                frame.report(r, kSuffixHz);
                hz = "0.00000";
            }
            std::string_view v = dmsCellText(cells[ColV], vText);
            if (v.empty()) {
                frame.report(r, kSuffixV);
                v = "90.00000";
            }
            if (!millimetres(sd, cells[ColDist])) {
                frame.report(r, kSuffixDist);
                sd = "0";
            }
            if (!millimetres(rh, cells[ColReflector])) {
                frame.report(r, kSuffixReflector);
                rh = "1000";
            } else if (atMostOneMetre(rh)) {
                frame.report(r, kSuffixReflector);
            }

            // Without a distance the observation has no distance word at all.
            observation.clear();
            observation += '+';
            observation += name;
            observation += ' ';
            observation += kHzKey;
            appendAngleWord(observation, hz);
            observation += ' ';
            observation += kVKey;
            appendAngleWord(observation, v);
            if (sd != "0") {
                observation += ' ';
                observation += kDistKey;
                appendPadZeros(observation, sd, kNameWidth);
            }
            if (dos) {
                appendDosHeadBlock(line, n, "+00099999 ", name, "00000001 ", rh);
                frame.line(line);
                line = "11";
                appendBlockNumber(line, n + 1);
                line += observation;
                frame.line(line);
                highest = n + 1;
                n += 2;
            } else {
                line = "11";
                appendBlockNumber(line, n);
                line += observation;
                line += ' ';
                line += kReflectorKey;
                appendPadZeros(line, rh, kNameWidth);
                frame.line(line);
                highest = n;
                n += 1;
            }
        }
        if (highest > kMaxBlock && !overflowReported) {
            frame.report(r, kSuffixBlockNumber);
            overflowReported = true;
        }
        frame.rowDone(r);
    }
    return frame.finish();
}

void LoadGRE(LoadFrame& frame) {
    frame.setProgressMax((long long)frame.lines().size() / 2);

    TextGrid& g = frame.grid();
    auto set = [&g](int col, int row, std::string_view text) {
        if (row >= g.rowCount()) g.setRowCount(row + 1);
        g.setCell(col, row, text);
    };
    std::string number;
    for (std::string_view line : frame.lines()) {
        frame.setInstrumentName("Default");
        const int r = frame.row();
        std::string_view t = chars(line, 1, 2);
        std::string_view m = StripZeros(chars(line, 8, 15));

        if (t == "41" && m == kDosStationMarker) {
            std::string name = nameText(word(line, kNameKey));
            if (name == "???") frame.report(r, kSuffixPointName);
            set(ColPoint, r, name);
            std::string ih = metres(word(line, kKey44)).value_or("0.000");
            if (ih == "0.000") frame.report(r, kSuffixInstrument);
            set(ColInstrument, r, ih);
            set(ColStatus, r, kStation);
        } else if (t == "41" && m == kDosReflectorMarker) {
            std::string rh = metres(word(line, kKey44)).value_or("1.000");
            if (auto v = parseNumber(rh); !v || *v <= 1.0L) frame.report(r, kSuffixReflector);
            set(ColReflector, r, rh);
            // The observation on the next line completes this row.
            frame.progress();
            continue;
        } else if (t == "11") {
            set(ColPoint, r, nameText(StripZeros(chars(line, 8, 15))));
            set(ColFace, r, kFaceLeft);
            if (auto hz = angleCell(line, kHzIndex)) set(ColHz, r, *hz);
            else frame.report(r, kSuffixHz);
            if (auto v = angleCell(line, kVIndex)) set(ColV, r, *v);
            else frame.report(r, kSuffixV);
            set(ColInstrument, r, "-");
            if (line.find(kDistKey) != std::string_view::npos)
                set(ColDist, r, metres(word(line, kDistKey)).value_or(""));
            if (g.cell(ColDist, r).empty()) frame.report(r, kSuffixDist);
            if (line.find(kReflectorKey) != std::string_view::npos) {
                auto rh = metres(word(line, kReflectorKey));
                if (auto v = rh ? parseNumber(*rh) : std::nullopt; !v || *v <= 1.0L)
                    frame.report(r, kSuffixReflector);
                set(ColReflector, r, rh.value_or(""));
            }
            set(ColStatus, r, kPicket);
        } else if (t == "41" && m == k3xStationMarker) {
            set(ColPoint, r, nameText(word(line, kNameKey)));
            set(ColInstrument, r, metres(word(line, kKey43)).value_or("0.000"));
            set(ColStatus, r, kStation);
        }
        // Every line that is not a reflector block ends its row, whatever it held.
        set(ColCode, r, "-");
        number.clear();
        appendInt(number, r);
        set(ColNumber, r, number);
        frame.nextRow();
    }
    frame.finish();
}

}  // namespace ostrel
