// Trimble M5: one record per line, blocks separated by "|".
//
//   For M5|Adr     4|PI1 101            TREE        |SD         45.678 m   |Hz      123.45300 DMS |V1       90.12340 DMS |
//
// After the prefix and the address come the line type ("PI1 " a point, "TG  "
// input values, "TI  " information), 27 characters of point identification or
// text, and three value blocks of 22 characters: 3 of block type, 14 of value
// (right-aligned) and 5 of unit. An empty block is 22 blanks. The point
// identification is the name in 15 and the code in 12 characters in ".txt"
// files, the code right-aligned in 11 and the name right-aligned in 16 in
// ".dat" files. Instruments do not keep to the extension (a job downloaded
// under either name has the instrument's own layout), so the reader takes the
// layout the lines show in those fixed columns and falls back on the
// extension only when they do not tell.
//
// A station is a "PI1" line with "X", "Y", "Z" blocks and an "O" after the
// last "|"; the instrument and reflector heights follow it in an input-values
// line ("s", "th", "ih" blocks) that applies to the point line just before
// it. Instruments also mark a station with the code "S", and after a shot
// they write the point's computed coordinates on a line of its own:
//
//   For M5|Adr     5|PI1                           2|SD          6.573 m   |Hz      109.58000 DMS |V1       90.17520 DMS |
//   For M5|Adr     6|PI1                           2|Y          -2.239 m   |X           6.156 m   |Z          -0.034 m   |
//
// That second line belongs to the shot before it and is not a station.
//
// R4 is the instruments' other line format, read but never written:
//
//   For R4|KR 101|HD 100.000 m|Hz 123.45300 DMS|h 10.000 m|
//
// "KR" lines are points ("X" marks a station), "TR" lines carry the
// reflector ("th") and instrument ("ih") heights for the point before them.
//
// Horizontal distance and height difference ("HD" and "h" blocks) come into
// the grid as zenith angle and slope distance. Names are written in CP866 and
// read back unconverted.
#include "formats/m5.h"

#include <optional>
#include <string>
#include <vector>

#include "core/cells.h"
#include "core/codec.h"
#include "core/files.h"
#include "core/loadframe.h"
#include "core/numbers.h"
#include "core/saveframe.h"
#include "formats/writers.h"
#include "formats/textcut.h"
#include "geo/polar.h"

namespace ostrel {

namespace {

using namespace textcut;

constexpr std::string_view kM5Prefix = "For M5|";
constexpr std::string_view kR4Prefix = "For R4|";
constexpr std::string_view kDatExtension = ".dat";  // code-first identification
constexpr std::string_view kTxtExtension = ".txt";  // name-first identification

// The point identification of a "PI1" line.
constexpr size_t kTypeWidth = 4;         // "PI1 ", "TG  ", "TI  "
constexpr size_t kFirstFieldWidth = 15;  // what the reader takes as the first field
constexpr size_t kTxtNameWidth = 15;     // ".txt": name, left-aligned
constexpr size_t kTxtCodeWidth = 12;     //         code, left-aligned
constexpr size_t kDatCodeWidth = 11;     // ".dat": code, right-aligned
constexpr size_t kDatNameWidth = 16;     //         name, right-aligned

// Value blocks.
constexpr size_t kBlockTypeWidth = 2;  // what the reader compares of the 3 type characters
constexpr size_t kValueWidth = 14;
constexpr std::string_view kMetres = " m   ";
constexpr std::string_view kDms = " DMS ";
constexpr std::string_view kEmptyBlock = "                      ";  // 22 blanks
constexpr size_t kAddressWidth = 6;

constexpr std::string_view kStationInformation = "TI  MEASURE                    ";  // type and 27 characters
constexpr std::string_view kInputValues = "TG  INPUT VALUES               ";
constexpr std::string_view kScaleBlock = "s        1.000000     ";
constexpr std::string_view kZeroCoordinate = "         0.000";
constexpr std::string_view kStationMark = "O";

// The code instruments give a station's own point line.
constexpr std::string_view kStationCode = "S";

constexpr std::string_view kReadError = "Ощибка чтения в строке:";
// Once per file: the coordinates written after a shot have no place in the
// grid, since the reader fills no coordinates (not even the stations').
constexpr std::string_view kComputedCoordinatesSkipped =
    "Координаты измеренных точек, вычисленные прибором, не загружены";
constexpr std::string_view kMessageTitle = "Ostrel";

std::string padLeft(std::string_view s, size_t width) {
    std::string out;
    if (s.size() < width) out.assign(width - s.size(), ' ');
    out += s;
    return out;
}

// The same, appended to a line being put together.
void appendPadLeft(std::string& out, std::string_view s, size_t width) {
    if (s.size() < width) out.append(width - s.size(), ' ');
    out += s;
}
void appendPadRight(std::string& out, std::string_view s, size_t width) {
    out += s;
    if (s.size() < width) out.append(width - s.size(), ' ');
}

// ---- reading

struct TrimbleState {
    bool dat = false;          // the identification layout: code first
    std::string reflector;     // the current reflector height, for every following picket
    std::string lastHd = "0";  // the last horizontal distance read, as its text
    // The point of the last row when that row is a shot, for the coordinate
    // lines that follow it; empty after any other row.
    std::optional<std::string> lastShot;
};

// Zenith angle (column 4) and slope distance (column 5) from the last
// horizontal distance and a height difference; a failure leaves both cells.
void putReduced(TextGrid& g, int row, const TrimbleState& st, std::string_view h) {
    auto zenith = ZenithFromHdDh(st.lastHd, h);
    auto slope = SlopeFromHdDh(st.lastHd, h);
    if (!zenith || !slope) return;
    put(g, ColV, row, *zenith);
    put(g, ColDist, row, *slope);
}

// What the value blocks of a point line add up to, read ahead of filling the
// row; the blocks are cut exactly as readM5Point cuts them.
struct PointBlocks {
    bool observation = false;     // a distance, angle or height difference
    bool stationMark = false;     // the "O" written after a station's blocks
    bool endsAsStation = false;   // the last block that sets the kind is "O" or "Z"
};

bool isObservationBlock(std::string_view type) {
    return type == "SD" || type == "HD" || type == "Hz" || type == "V1" || type == "V2" ||
           type == "V3" || type == "h";
}

PointBlocks summarizeBlocks(std::string_view rest) {
    PointBlocks b;
    while (!textcut::trim(rest).empty()) {
        std::string_view type = trimEnd(head(rest, kBlockTypeWidth));
        drop(rest, kBlockTypeWidth);
        if (isObservationBlock(type)) b.observation = true;
        if (type == "O") b.stationMark = true;
        if (type == "O" || type == "Z") b.endsAsStation = true;
        else if (!type.empty()) b.endsAsStation = false;
        dropThrough(rest, "|");
    }
    return b;
}

// The identification of a "PI1" line, 27 characters between the line type
// and the first value block, tells its layout where a name begins or ends:
// name first puts the name's first character in the first column and leaves
// the last one blank (a code fills it only when it takes all 12 columns);
// code first right-aligns the name into the last column and leaves the first
// one blank (an 11-character code fills it). A line with both or neither
// filled, or whose identification is not 27 characters long, tells nothing.
enum class LayoutHint { None, NameFirst, CodeFirst };

constexpr size_t kIdentificationWidth = kTxtNameWidth + kTxtCodeWidth;
static_assert(kDatCodeWidth + kDatNameWidth == kIdentificationWidth);

LayoutHint layoutOf(std::string_view line) {
    dropThrough(line, "|");  // prefix
    dropThrough(line, "|");  // address
    if (trimEnd(head(line, kTypeWidth)) != "PI1") return LayoutHint::None;
    drop(line, kTypeWidth);
    size_t bar = line.find('|');
    if (bar != kIdentificationWidth) return LayoutHint::None;
    const bool first = !isPad(line.front());
    const bool last = !isPad(line[kIdentificationWidth - 1]);
    if (first && !last) return LayoutHint::NameFirst;
    if (!first && last) return LayoutHint::CodeFirst;
    return LayoutHint::None;
}

// Code first or not: the layout that the point lines show when none of them
// shows the other; the extension's layout otherwise.
bool codeFirstLayout(const std::vector<std::string_view>& lines, bool datExtension) {
    bool nameFirst = false, codeFirst = false;
    for (std::string_view line : lines) {
        if (!line.starts_with(kM5Prefix)) continue;
        switch (layoutOf(line)) {
            case LayoutHint::NameFirst: nameFirst = true; break;
            case LayoutHint::CodeFirst: codeFirst = true; break;
            case LayoutHint::None: break;
        }
        if (nameFirst && codeFirst) return datExtension;
    }
    if (codeFirst) return true;
    if (nameFirst) return false;
    return datExtension;
}

// A horizontal distance before "m": kept as the last one when it reads.
bool takeHd(TrimbleState& st, std::string_view rest) {
    std::string_view text = textcut::trim(upTo(rest, "m"));
    if (!parseNumber(text)) return false;
    st.lastHd.assign(text);
    return true;
}

void readM5Point(LoadFrame& frame, TrimbleState& st, std::string_view rest) {
    TextGrid& g = frame.grid();
    const int r = frame.row();
    drop(rest, kTypeWidth);
    std::string_view name, code;
    if (st.dat) {
        code = textcut::trim(head(rest, kFirstFieldWidth));
        drop(rest, kFirstFieldWidth);
        name = trimStart(upTo(rest, "|"));
    } else {
        name = trimEnd(head(rest, kFirstFieldWidth));
        drop(rest, kFirstFieldWidth);
        code = trimEnd(upTo(rest, "|"));
    }
    dropThrough(rest, "|");

    const PointBlocks blocks = summarizeBlocks(rest);
    const bool markedStation = !blocks.observation && code == kStationCode;
    std::string nameCell = field(name);
    if (blocks.endsAsStation && !blocks.observation && !blocks.stationMark && !markedStation &&
        st.lastShot == nameCell) {
        // The coordinates of the point just measured.
        frame.note(kComputedCoordinatesSkipped);
        frame.progress();
        return;
    }
    put(g, ColCode, r, code.empty() ? std::string("-") : field(code));
    put(g, ColPoint, r, nameCell);

    // Every block sets the row kind; the last one wins, so "X Y Z O" ends as
    // a station and a measurement as a picket.
    while (!textcut::trim(rest).empty()) {
        std::string_view type = trimEnd(head(rest, kBlockTypeWidth));
        drop(rest, kBlockTypeWidth);
        if (type == "HD") {
            if (!takeHd(st, rest)) {
                std::string text(kReadError);
                appendInt(text, r);
                text += ", пикет ";
                text += g.cell(ColPoint, r);
                frame.message(std::string(kMessageTitle), text, MsgIcon::None, MsgButtons::Ok);
            }
        } else if (type == "SD") {
            put(g, ColDist, r, FormatDist(upTo(rest, "m")));
        } else if (type == "Hz") {
            put(g, ColHz, r, field(textcut::trim(upTo(rest, "DMS"))));
        } else if (type == "V1" || type == "V2" || type == "V3") {
            put(g, ColV, r, field(textcut::trim(upTo(rest, "DMS"))));
        } else if (type == "h") {
            putReduced(g, r, st, upTo(rest, "m"));
        }
        if (type == "O" || type == "Z") {
            put(g, ColFace, r, "");
            put(g, ColReflector, r, "-");
            put(g, ColStatus, r, kStation);
        } else if (!type.empty()) {
            put(g, ColFace, r, kFaceLeft);
            put(g, ColReflector, r, st.reflector);
            put(g, ColStatus, r, kPicket);
        }
        put(g, ColInstrument, r, "-");
        dropThrough(rest, "|");
    }
    if (markedStation) {
        put(g, ColFace, r, "");
        put(g, ColReflector, r, "-");
        put(g, ColInstrument, r, "-");
        put(g, ColStatus, r, kStation);
    }
    if (blocks.observation && !blocks.endsAsStation) st.lastShot = std::move(nameCell);
    else st.lastShot.reset();
    std::string number;
    appendInt(number, r);
    put(g, ColNumber, r, number);
    frame.nextRow();
}

// "TG" and "TI" lines: a new reflector height, and the instrument height of
// the station filled just before. "TG" has a scale block before "th".
void readM5Values(LoadFrame& frame, TrimbleState& st, std::string_view rest, bool skipScale) {
    TextGrid& g = frame.grid();
    const int target = frame.row() - 1;  // the row filled last; 0 before any
    dropThrough(rest, "|");               // type and information text
    if (skipScale) dropThrough(rest, "|");
    if (trimEnd(head(rest, kBlockTypeWidth)) == "th") {
        drop(rest, kBlockTypeWidth);
        st.reflector = FormatDist(upTo(rest, "m"));
        dropThrough(rest, "|");
        if (trimEnd(head(rest, kBlockTypeWidth)) == "ih" && target >= 1 &&
            g.cell(ColStatus, target) == kStation) {
            drop(rest, kBlockTypeWidth);
            put(g, ColInstrument, target, FormatDist(upTo(rest, "m")));
        }
    }
    frame.progress();
}

void readM5(LoadFrame& frame, TrimbleState& st, std::string_view rest) {
    dropThrough(rest, "|");  // prefix
    dropThrough(rest, "|");  // address
    std::string_view type = trimEnd(head(rest, kTypeWidth));
    if (type == "PI1") readM5Point(frame, st, rest);
    else if (type == "TG") readM5Values(frame, st, rest, true);
    else if (type == "TI") readM5Values(frame, st, rest, false);
    else frame.progress();
}

void readR4(LoadFrame& frame, TrimbleState& st, std::string_view rest) {
    TextGrid& g = frame.grid();
    dropThrough(rest, "|");  // prefix
    std::string_view type = head(rest, 2);
    // A field list runs from "|" to "|"; without a further "|" it has ended.
    if (type == "KR") {
        const int r = frame.row();
        drop(rest, 3);
        put(g, ColPoint, r, field(textcut::trim(upTo(rest, "|"))));
        while (!textcut::trim(rest).empty()) {
            dropThrough(rest, "|");
            std::string_view ft = textcut::trim(head(rest, 2));
            drop(rest, 2);
            if (ft == "X") {
                put(g, ColStatus, r, kStation);
            } else if (ft == "HD") {
                takeHd(st, rest);
                put(g, ColStatus, r, kPicket);
            } else if (ft == "Hz") {
                put(g, ColHz, r, field(textcut::trim(upTo(rest, "DMS"))));
            } else if (ft == "h") {
                putReduced(g, r, st, upTo(rest, "m"));
            }
        }
        put(g, ColFace, r, kFaceLeft);
        put(g, ColReflector, r, st.reflector);
        put(g, ColInstrument, r, "-");
        put(g, ColCode, r, "-");
    } else if (type == "TR") {
        // Heights for the row filled last. Before any row there is none: the
        // row above the first is the grid's header, which keeps its titles.
        const int target = frame.row() - 1;
        while (!textcut::trim(rest).empty()) {
            dropThrough(rest, "|");
            std::string_view ft = textcut::trim(head(rest, 2));
            if (ft == "th") {
                drop(rest, 2);
                st.reflector = field(textcut::trim(upTo(rest, "m")));
                if (target >= 1) put(g, ColReflector, target, "-");
            } else if (ft == "ih") {
                drop(rest, 2);
                if (target >= 1) put(g, ColInstrument, target, field(textcut::trim(upTo(rest, "m"))));
            }
        }
        frame.progress();
        return;
    }
    // No coordinate line after an R4 row belongs to a shot.
    st.lastShot.reset();
    // Any other R4 line still takes a row, holding only its number.
    std::string number;
    appendInt(number, frame.row());
    put(g, ColNumber, frame.row(), number);
    frame.nextRow();
}

// ---- writing

// A value block: type, value right-aligned in 14, unit; 22 blanks without a value.
void appendBlock(std::string& out, std::string_view type, std::string_view value, std::string_view unit) {
    if (value.empty()) {
        out += kEmptyBlock;
        return;
    }
    out += type;
    appendPadLeft(out, value, kValueWidth);
    out += unit;
}

// A name that does not fit its field keeps its last characters, where point
// numbers count up, so the identification stays in its columns and reads back.
std::string_view fitName(SaveFrame& frame, std::string_view name, size_t width, int row,
                         std::string_view suffix) {
    if (name.size() > width) {
        frame.report(row, suffix);
        name.remove_prefix(name.size() - width);
    }
    return name;
}

void appendIdentification(std::string& out, bool txt, std::string_view name, std::string_view code) {
    if (txt) {
        appendPadRight(out, name, kTxtNameWidth);
        appendPadRight(out, code, kTxtCodeWidth);
    } else {
        appendPadLeft(out, code, kDatCodeWidth);
        appendPadLeft(out, name, kDatNameWidth);
    }
}

// Column 9 as the file holds it: trimmed, "-" (no code) as nothing; into
// `out`, which is returned.
std::string_view codeBytes(std::string& out, std::string_view cell) {
    out.clear();
    std::string_view code = textcut::trim(cell);
    if (code != "-") appendToCp1251(out, code);
    return out;
}

class M5Writer {
public:
    explicit M5Writer(SaveFrame& frame) : m_frame(frame) {}

    void line(std::string_view body) {
        begin() += body;
        end();
    }

    // A line put together in place: the prefix and the next address, then
    // the caller appends the body to the returned output and calls end().
    std::string& begin() {
        std::string& out = m_frame.out();
        out += kM5Prefix;
        out += "Adr";
        size_t at = out.size();
        appendInt(out, ++m_count);
        size_t length = out.size() - at;
        if (length < kAddressWidth) out.insert(at, kAddressWidth - length, ' ');
        out += '|';
        return out;
    }
    void end() { m_frame.out() += "\r\n"; }

private:
    SaveFrame& m_frame;
    long long m_count = 0;
};

}  // namespace

void ReadTrimble(LoadFrame& frame) {
    TrimbleState st;
    st.dat = codeFirstLayout(frame.lines(),
                             lowerCase(extensionOf(frame.fileName())) == kDatExtension);
    for (std::string_view line : frame.lines()) {
        size_t bar = line.find('|');
        std::string_view kind = bar == std::string_view::npos ? std::string_view() : line.substr(0, bar + 1);
        if (kind == kM5Prefix) readM5(frame, st, line);
        else if (kind == kR4Prefix) readR4(frame, st, line);
        else frame.progress();
    }
}

bool SaveTRM(const WriteInput& in) {
    SaveFrame frame(in.output, in.options);
    if (!frame.ok()) return false;
    const bool txt = extensionOf(in.output.fileName) == kTxtExtension;
    const bool reduced = in.doc.ReducedView;
    const size_t nameWidth = txt ? kTxtNameWidth : kDatNameWidth;
    const TextGrid& g = in.doc.StringGrid;
    M5Writer out(frame);

    std::string stationHeight;                   // instrument height of the current station, padded
    std::string writtenReflector, writtenHeight;  // as last written in an input-values line
    std::string text;
    std::string nameBytes, codeText;  // reused for every row
    ObservationTexts values;
    for (int r = 1; r < g.rowCount(); ++r) {
        std::string_view cells[kMeasurementColumns];
        g.rowViews(r, cells);
        if (cells[ColStatus] == kStation) {
            nameBytes.clear();
            appendDosNameField(nameBytes, frame, cells[ColPoint], r, kSuffixStationName);
            std::string_view name = fitName(frame, nameBytes, nameWidth, r, kSuffixStationName);
            auto height = reformatFixed(cells[ColInstrument], 3);
            if (!height) {
                frame.report(r, kSuffixInstrument);
                height = "0.000";
            }
            stationHeight = padLeft(*height, kValueWidth);
            out.line(std::string(kStationInformation) + "|" + std::string(kEmptyBlock) + "|" + std::string(kEmptyBlock) +
                     "|" + std::string(kEmptyBlock) + "|");
            text = "PI1 ";
            appendIdentification(text, txt, name, codeBytes(codeText, cells[ColCode]));
            text += '|';
            for (std::string_view axis : {"X  ", "Y  ", "Z  "}) {
                text += axis;
                text += kZeroCoordinate;
                text += kMetres;
                text += '|';
            }
            text += kStationMark;
            out.line(text);
        } else {
            nameBytes.clear();
            appendToCp866(nameBytes, cells[ColPoint]);
            if (nameBytes.empty()) frame.report(r, kSuffixPointName);
            std::string_view name = fitName(frame, nameBytes, nameWidth, r, kSuffixPointName);
            values.read(frame, cells, r, reduced);
            const std::string_view reflector = values.reflector;

            if ((!reflector.empty() && reflector != writtenReflector) ||
                (!stationHeight.empty() && stationHeight != writtenHeight)) {
                // Both height blocks keep their type even without a value.
                std::string& body = out.begin();
                body += kInputValues;
                body += '|';
                body += kScaleBlock;
                body += "|th ";
                appendPadLeft(body, reflector, kValueWidth);
                body += kMetres;
                body += "|ih ";
                appendPadLeft(body, stationHeight, kValueWidth);
                body += kMetres;
                body += '|';
                out.end();
                writtenReflector = reflector;
                writtenHeight = stationHeight;
            }

            std::string& body = out.begin();
            body += "PI1 ";
            appendIdentification(body, txt, name, codeBytes(codeText, cells[ColCode]));
            body += '|';
            if (reduced) appendBlock(body, "HD ", values.second, kMetres);
            else appendBlock(body, "SD ", values.third, kMetres);
            body += "|Hz ";
            appendPadLeft(body, values.hz, kValueWidth);
            body += kDms;
            body += '|';
            if (reduced) appendBlock(body, "h  ", values.third, kMetres);
            else appendBlock(body, "V1 ", values.second, kDms);
            body += '|';
            out.end();
        }
        frame.rowDone(r);
    }
    return frame.finish();
}

}  // namespace ostrel
