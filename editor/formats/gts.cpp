// Topcon GTS records: a keyword padded to 8 characters, then values
// separated by ",". A file in this form carries the line "GTS-6".
//
//   GTS-6
//   JOB     SAMPLE.TXT
//   UNITS   M,D
//   STN     ST1,1.500,SS
//   SS      101,1.600,TREE
//   SD      123.45300,90.12340,45.678
//
// "STN" is a station (name, instrument height, code), "SS" a target (name,
// reflector height, code) whose observation is the next line: "SD" with the
// horizontal angle, zenith angle and slope distance, "HD" with horizontal
// angle, horizontal distance and height difference, or "HV" with the two
// angles. Angles are D.MMSS, lengths metres. Names are written in CP866 and
// read back unconverted.
//
// Files without the "GTS-6" line are the Topcon raw stream: every line loses
// its first character and its last five, and what remains runs together as
// one text of records:
//
//   *_+101_ R+00045678m0051234+1234530d,1.600_+102_ <0895959+0450000,1.450_00000
//
// A record is "+", the point name up to "_", one skipped character, then
// "R+" with the distance in millimetres before "m", the vertical angle before
// "+" and the horizontal angle before "d", or "<" (angles only) with the
// vertical angle before "+" and seven digits of horizontal angle; then "," and
// the reflector height up to "_". Angles are D.MMSS times 10000. The grid's
// distance is the recorded one divided by the cosine of the vertical angle.
#include "formats/gts.h"

#include <optional>
#include <string>

#include "core/cells.h"
#include "core/codec.h"
#include "core/editor.h"
#include "core/files.h"
#include "core/loadframe.h"
#include "core/numbers.h"
#include "core/saveframe.h"
#include "formats/textcut.h"
#include "geo/UGeo.h"

namespace ostrel {

namespace {

using namespace textcut;

constexpr std::string_view kGtsMarker = "GTS-6";   // the whole line, nothing around it
constexpr std::string_view kKeywordPad = "        ";  // keywords are padded to 8 characters
constexpr size_t kValuesFrom = 4;                  // 1-based first character after "STN"/"SS"

// Raw stream lines: characters dropped at the start and at the end.
constexpr size_t kRawLead = 1;
constexpr size_t kRawTrail = 5;
constexpr size_t kRawHzDigits = 7;  // horizontal angle of a "<" record

constexpr std::string_view kComputeError = "Ощибка расчёта вертикального угла в строке:";
constexpr std::string_view kMessageTitle = "Ostrel";
constexpr std::string_view kNoCode = "SS";  // what the writer puts for a code "-"

// ---- reading GTS records

std::string_view valuesOf(std::string_view line) {
    return line.size() >= kValuesFrom ? line.substr(kValuesFrom - 1) : std::string_view();
}

// The text before the first blank; the whole line when it has none.
std::string_view keywordOf(std::string_view line) { return upTo(line, " "); }

// The first field of an observation (the horizontal angle) is removed from `rest`.
std::string_view firstField(std::string_view& rest) {
    std::string_view first = trimStart(upTo(rest, ","));
    dropThrough(rest, ",");
    return first;
}

void readStation(LoadFrame& frame, std::string_view line) {
    std::string_view rest = valuesOf(line);
    std::string name = field(firstField(rest));
    std::string height = field(upTo(rest, ","));
    // The code after the second "," stays in the file.
    frame.fillRow({name, "", "", "", "", "-", height, kStation});
    frame.nextRow();
}

// A target line and the observation line after it (nothing when the target
// is the file's last line).
void readTarget(LoadFrame& frame, std::string_view line, const std::string_view* observation) {
    const int r = frame.row();
    std::string_view rest = valuesOf(line);
    std::string name = field(firstField(rest));
    std::string reflector = field(upTo(rest, ","));
    dropThrough(rest, ",");
    std::string code = rest.empty() ? std::string("-") : field(rest);

    std::string hz, v, dist, instrument;
    if (observation) {
        std::string_view keyword = keywordOf(*observation);
        std::string_view obs = valuesOf(*observation);
        if (keyword == "HD") {
            hz = field(firstField(obs));
            // Three decimals at most of the horizontal distance.
            std::string_view hd = upTo(obs, ",");
            if (size_t dot = hd.find('.'); dot != std::string_view::npos) hd = head(hd, dot + 4);
            dropThrough(obs, ",");
            if (auto z = HdToZenith(kFaceLeft, hd, obs)) {
                v = z->angle;
                dist = z->slope;
            } else {
                std::string text(kComputeError);
                appendInt(text, r);
                text += ", пикет ";
                text += name;
                frame.editor().ui().messageBox(std::string(kMessageTitle), text, MsgIcon::None,
                                               MsgButtons::Ok);
            }
            instrument = "-";
        } else if (keyword == "HV") {
            hz = field(firstField(obs));
            v = field(obs);
            instrument = "-";
        } else if (keyword == "SD") {
            hz = field(firstField(obs));
            v = field(upTo(obs, ","));
            dropThrough(obs, ",");
            dist = FormatDist(obs);
            instrument = "-";
        }
    }
    frame.fillRow({name, kFaceLeft, hz, v, dist, reflector, instrument, kPicket, code});
    frame.nextRow();
}

// ---- reading the raw stream

std::string_view rawPart(std::string_view line) {
    if (line.size() <= kRawLead + kRawTrail) return {};
    return line.substr(kRawLead, line.size() - kRawLead - kRawTrail);
}

std::optional<long double> rawNumber(std::string_view digits) { return parseNumber(digits); }

// One record from the front of `rest`, which starts just after its "+".
// A number that does not read leaves the record's angles and distance empty;
// the text is taken apart all the same, so the next record is found.
void readRawRecord(LoadFrame& frame, std::string_view& rest) {
    std::string name = field(upTo(rest, "_"));
    dropThrough(rest, "_");
    drop(rest, 1);

    std::string hz, v, dist;
    if (!rest.empty() && rest.front() == '<') {
        drop(rest, 1);
        auto vertical = rawNumber(upTo(rest, "+"));
        dropThrough(rest, "+");
        auto horizontal = rawNumber(head(rest, kRawHzDigits));
        if (vertical && horizontal) {
            v = formatFixed(*vertical / 10000.0L, 5);
            hz = formatFixed(*horizontal / 10000.0L, 5);
        }
    } else if (!rest.empty() && rest.front() == 'R') {
        dropThrough(rest, "R+");
        auto millimetres = rawNumber(upTo(rest, "m"));
        dropThrough(rest, "m");
        auto vertical = rawNumber(upTo(rest, "+"));
        dropThrough(rest, "+");
        auto horizontal = rawNumber(upTo(rest, "d"));
        if (millimetres && vertical && horizontal) {
            v = formatFixed(*vertical / 10000.0L, 5);
            hz = formatFixed(*horizontal / 10000.0L, 5);
            // Whole millimetres are exact with six decimals.
            dist = DivideByCos(v, formatFixed(*millimetres / 1000.0L, 6)).value_or("");
        }
    }
    dropThrough(rest, ",");
    std::string reflector = field(upTo(rest, "_"));
    dropThrough(rest, "_");
    frame.fillRow({name, kFaceLeft, hz, v, dist, reflector, "-", kPicket, "-"});
    frame.nextRow();
}

// The raw text of lines[next - 1] and the records in it; a record that runs
// on takes the following line along (and `next` past it).
void readRaw(LoadFrame& frame, std::string_view line, size_t& next) {
    const auto& lines = frame.lines();
    std::string text(rawPart(line));
    std::string_view rest = text;
    while (!textcut::trim(rest).empty()) {
        // Text without a further "+" holds no record: the rest of the line is
        // left, whatever it is.
        size_t plus = rest.find('+');
        if (plus == std::string_view::npos) break;
        rest.remove_prefix(plus + 1);
        // The marker line is never part of the stream: records before it
        // must not swallow the switch to GTS records.
        if (rest.find("_+") == std::string_view::npos && next < lines.size() && lines[next] != kGtsMarker) {
            std::string joined(rest);
            joined += rawPart(lines[next++]);
            text.swap(joined);
            rest = text;
        }
        readRawRecord(frame, rest);
    }
}

// ---- writing

// Column 9 as the file holds it: trimmed; "-" (no code) as "SS".
std::string codeBytes(std::string_view cell) {
    std::string code = toCp1251(textcut::trim(cell));
    if (code == "-") code = kNoCode;
    return code;
}

std::string keyword(std::string_view word) {
    std::string out(word);
    if (out.size() < kKeywordPad.size()) out += kKeywordPad.substr(out.size());
    return out;
}

}  // namespace

void ReadTopcon(LoadFrame& frame) {
    const auto& lines = frame.lines();
    frame.setProgressMax((long long)lines.size() / 2);
    bool gts = false;
    size_t next = 0;
    while (next < lines.size()) {
        std::string_view line = lines[next++];
        if (line == kGtsMarker) gts = true;
        if (!gts) {
            readRaw(frame, line, next);
            frame.progress();
            continue;
        }
        std::string_view word = keywordOf(line);
        if (word == "STN") {
            readStation(frame, line);
        } else if (word == "SS") {
            const std::string_view* observation = next < lines.size() ? &lines[next++] : nullptr;
            readTarget(frame, line, observation);
        } else {
            frame.progress();
        }
    }
}

void SaveGTS(Editor& ed) {
    SaveFrame frame(ed);
    if (!frame.ok()) return;
    const bool reduced = ed.ReducedView;
    const TextGrid& g = frame.grid();
    frame.line(kGtsMarker);
    frame.line(keyword("JOB") + toCp1251(fileNamePart(ed.SaveFileName)));
    frame.line(keyword("UNITS") + "M,D");
    const std::string ss = keyword("SS");
    const std::string observation = keyword(reduced ? "HD" : "SD");

    std::string text;
    std::string pointName;  // reused for every row
    ObservationTexts values;
    for (int r = 1; r < g.rowCount(); ++r) {
        std::string_view cells[kMeasurementColumns];
        g.rowViews(r, cells);
        if (cells[ColStatus] == kStation) {
            std::string name = dosNameField(frame, cells[ColPoint], r, kSuffixStationName);
            std::string code = codeBytes(cells[ColCode]);
            auto height = reformatFixed(cells[ColInstrument], 3);
            if (!height) {
                frame.report(r, kSuffixInstrument);
                height = "0.000";
            }
            frame.line(keyword("STN") + name + "," + *height + "," + code);
        } else {
            pointName.clear();
            appendToCp866(pointName, cells[ColPoint]);
            if (pointName.empty()) frame.report(r, kSuffixPointName);
            values.read(frame, cells, r, reduced);
            std::string code = codeBytes(cells[ColCode]);
            // Appended piece by piece: no temporary strings for a million rows.
            auto threeFields = [&](std::string_view keyword, std::string_view a, std::string_view b,
                                   std::string_view c) {
                text = keyword;
                text += a;
                text += ',';
                text += b;
                text += ',';
                text += c;
                frame.line(text);
            };
            threeFields(ss, pointName, values.reflector, code);
            threeFields(observation, values.hz, values.second, values.third);
        }
        frame.rowDone(r);
    }
    frame.finish();
}

}  // namespace ostrel
