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
// angles. "BS" is a backsight target with its observation in the same way.
// Angles are D.MMSS, lengths metres. Names are written in CP866 and read back
// unconverted.
//
// Instruments and field software also write these records without the
// "GTS-6" line ("GTS-7" or a banner first, then "JOB", "STN", "BKB", "BS",
// "SS", "SD", "XYZ", ...). A file whose lines are all of that shape, with at
// least one station or target and no raw-stream record in it, is read as GTS
// records from its first line; there the station's code is read too, and a
// target takes the next line only when that line is an observation. The grid
// has no place for "XYZ" coordinates and "BKB" bearings; the import protocol
// says they were not loaded.
//
// Files without either are the Topcon raw stream: every line loses its first
// character and its last five (a line that ends in "_" carries no trailer
// and keeps its end), and what remains runs together as one text of records:
//
//   *_+101_ R+00045678m0051234+1234530d,1.600_+102_ <0895959+0450000,1.450_00000
//   _'110_(COVEK_)1.390_
//   _+2001_ ?+00017577m0915402+2723125d+00017567t60+00+00103_*1_,1.500_
//
// A record is "+", the point name up to "_", one skipped character, then the
// measurement, "_*" and a code up to "_" (when there is one), "," and the
// reflector height up to "_". Angles are D.MMSS times 10000, or gon times
// 10000 when the letter after the horizontal angle is "g"; distances are
// millimetres. Measurements:
//   "R+" distance before "m", vertical angle before "+", horizontal angle
//        before the unit letter; the grid's distance is the recorded one
//        divided by the cosine of the vertical angle;
//   "<"  angles only: vertical angle before "+", seven digits of horizontal
//        angle;
//   "?+" slope distance before "m", zenith angle before "+", horizontal angle,
//        the unit letter, then the signed horizontal distance; what follows
//        ("t60+00+00103": the instrument's status and correction fields) up to
//        the code or the "," is not read. "W+" is the same measurement with
//        the point's coordinates after it, which are not read either.
// A station record is "'", the station name up to "_", then "(" and its code
// up to "_", ")" and the instrument height up to "_".
#include "formats/gts.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>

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

constexpr std::string_view kNothingRead =
    "В файле нет записей Topcon (GTS-6, GTS-7 или потока прибора): измерения не загружены";
constexpr std::string_view kCoordinatesNotRead = "Координаты точек из файла (строки XYZ) не загружены";
constexpr std::string_view kBearingsNotRead = "Дирекционные углы на ориентир (строки BKB) не загружены";
constexpr std::string_view kRawCoordinatesNotRead = "Координаты точек из записей W не загружены";
constexpr std::string_view kUnknownAngleUnit =
    "Единица углов в записях не распознана: углы прочитаны как градусы, минуты и секунды";

// ---- reading GTS records

// How the records of a file are read: after the "GTS-6" line exactly as
// that line's files have always been read; in a file recognised by its
// lines alone, station codes are read and a target takes only an observation
// line along. The "UNITS" line ("M,D": metres, D.MMSS) may name feet ("F")
// or gon ("G"); such values are converted to the grid's metres and D.MMSS.
struct RecordMode {
    bool byShape = false;
    AngleUnit angle = AngleUnit::Dms;
    bool feet = false;
};

// One protocol line per file for every angle read in another unit.
void noteConverted(LoadFrame& frame, AngleUnit unit) { frame.note(anglesConvertedNote(unit)); }

// An angle of a record as the grid's D.MMSS text; a text that is no number
// stays as it stands.
std::string recordAngle(LoadFrame& frame, const RecordMode& mode, std::string text) {
    if (mode.angle == AngleUnit::Dms) return text;
    auto value = parseNumber(text);
    if (!value) return text;
    noteConverted(frame, mode.angle);
    return degreesToDmsCell(angleToDegrees(*value, mode.angle));
}

// A length of a record in metres, three decimals when it was converted.
std::string recordLength(LoadFrame& frame, const RecordMode& mode, std::string text) {
    if (!mode.feet) return text;
    auto value = parseNumber(text);
    if (!value) return text;
    frame.note("Расстояния и высоты в футах пересчитаны в метры");
    return formatFixed(*value * kMetresPerFoot, 3);
}

// "UNITS   M,D": the length unit, then the angle unit.
void readUnits(LoadFrame& frame, std::string_view line, RecordMode& mode) {
    std::string_view values = textcut::trim(line.substr(std::min(line.size(), std::string_view("UNITS").size())));
    std::string_view length = textcut::trim(upTo(values, ","));
    dropThrough(values, ",");
    std::string_view angle = textcut::trim(values);
    mode.feet = length == "F";
    if (angle == "G") {
        mode.angle = AngleUnit::Gon;
    } else {
        mode.angle = AngleUnit::Dms;
        if (!angle.empty() && angle != "D") frame.note(kUnknownAngleUnit);
    }
}

std::string_view valuesOf(std::string_view line) {
    return line.size() >= kValuesFrom ? line.substr(kValuesFrom - 1) : std::string_view();
}

// The text before the first blank; the whole line when it has none.
std::string_view keywordOf(std::string_view line) { return upTo(line, " "); }

bool isObservation(std::string_view keyword) { return keyword == "SD" || keyword == "HD" || keyword == "HV"; }

// Keywords that open the records of a file without the "GTS-6" line; lines
// before the first of them are the writer's banner.
bool isRecordKeyword(std::string_view keyword) {
    static constexpr std::string_view known[] = {"GTS-7", "JOB", "DATE", "NAME", "INST", "UNITS", "SCALE",
                                                 "ATMOS", "NOTE", "STN", "XYZ", "BKB", "BS", "FS", "SS",
                                                 "CTL", "SD", "HD", "HV", "PTL", "CODE"};
    for (auto k : known)
        if (keyword == k) return true;
    return false;
}

// A keyword as the records have them: capital Latin letters, digits and "-",
// at most the padded width.
bool hasKeywordShape(std::string_view keyword) {
    if (keyword.empty() || keyword.size() > kKeywordPad.size()) return false;
    if (keyword.front() < 'A' || keyword.front() > 'Z') return false;
    for (char c : keyword)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-')) return false;
    return true;
}

// True for a file without the "GTS-6" line whose lines are plainly GTS
// records: after an optional banner, every line starts with a keyword, at
// least one is a station or a target, and no raw-stream record is anywhere.
bool plainlyRecords(const std::vector<std::string_view>& lines) {
    bool started = false, targets = false;
    for (std::string_view line : lines) {
        if (line == kGtsMarker) return false;
        std::string_view text = trimEnd(line);
        if (text.empty()) continue;
        if (text.find("_+") != std::string_view::npos || text.find("_'") != std::string_view::npos) return false;
        std::string_view word = keywordOf(text);
        if (!started) {
            if (!isRecordKeyword(word)) continue;
            started = true;
        }
        if (!hasKeywordShape(word)) return false;
        if (word == "STN" || word == "SS" || word == "BS") targets = true;
    }
    return targets;
}

// The first field of an observation (the horizontal angle) is removed from `rest`.
std::string_view firstField(std::string_view& rest) {
    std::string_view first = trimStart(upTo(rest, ","));
    dropThrough(rest, ",");
    return first;
}

void readStation(LoadFrame& frame, std::string_view line, const RecordMode& mode) {
    std::string_view rest = valuesOf(line);
    std::string name = field(firstField(rest));
    std::string height = recordLength(frame, mode, field(upTo(rest, ",")));
    // After the "GTS-6" line the code after the second "," stays in the file.
    std::string code;
    if (mode.byShape) {
        dropThrough(rest, ",");
        code = field(textcut::trim(rest));
    }
    frame.fillRow({name, "", "", "", "", "-", height, kStation, code});
    frame.nextRow();
}

// A target line and the observation line after it (nothing when there is none).
void readTarget(LoadFrame& frame, std::string_view line, const std::string_view* observation,
                std::string_view status, const RecordMode& mode) {
    const int r = frame.row();
    std::string_view rest = valuesOf(line);
    std::string name = field(firstField(rest));
    std::string reflector = recordLength(frame, mode, field(upTo(rest, ",")));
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
            if (auto z = HdToZenith(kFaceLeft, recordLength(frame, mode, std::string(hd)),
                                      recordLength(frame, mode, std::string(obs)))) {
                v = z->angle;
                dist = z->slope;
            } else {
                std::string text(kComputeError);
                appendInt(text, r);
                text += ", пикет ";
                text += name;
                frame.message(std::string(kMessageTitle), text, MsgIcon::None, MsgButtons::Ok);
            }
            instrument = "-";
        } else if (keyword == "HV") {
            hz = field(firstField(obs));
            v = recordAngle(frame, mode, field(obs));
            instrument = "-";
        } else if (keyword == "SD") {
            hz = field(firstField(obs));
            v = recordAngle(frame, mode, field(upTo(obs, ",")));
            dropThrough(obs, ",");
            dist = FormatDist(recordLength(frame, mode, std::string(obs)));
            instrument = "-";
        }
        hz = recordAngle(frame, mode, std::move(hz));
    }
    frame.fillRow({name, kFaceLeft, hz, v, dist, reflector, instrument, status, code});
    frame.nextRow();
}

// ---- reading the raw stream

// The record text of a line: without the first character and the five of
// the trailer. A line that ends in "_" (the end of a record) has no trailer.
std::string_view rawPart(std::string_view line) {
    std::string_view text = trimEnd(line);
    if (!text.empty() && text.back() == '_') return text.substr(1);
    if (line.size() <= kRawLead + kRawTrail) return {};
    return line.substr(kRawLead, line.size() - kRawLead - kRawTrail);
}

std::optional<long double> rawNumber(std::string_view digits) { return parseNumber(digits); }

// Digits (after an optional sign) at the front of `text`.
std::string_view leadingNumber(std::string_view text) {
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return text.substr(0, i);
}

// An angle as recorded (times 10000) as the grid's D.MMSS text; gon are
// converted, and the protocol says so once.
std::string rawAngle(LoadFrame& frame, long double recorded, bool gon) {
    long double value = recorded / 10000.0L;
    if (!gon) return formatFixed(value, 5);
    noteConverted(frame, AngleUnit::Gon);
    return degreesToDmsCell(angleToDegrees(value, AngleUnit::Gon));
}

// "?+" and "W+": slope distance in millimetres before "m", zenith angle before
// "+", horizontal angle and its unit letter, signed horizontal distance in
// millimetres. The slope distance goes to the grid; without it the
// horizontal distance and the zenith angle give it.
void readSlopeMeasurement(LoadFrame& frame, std::string_view& rest, std::string& hz, std::string& v,
                          std::string& dist) {
    drop(rest, 1);
    if (!rest.empty() && rest.front() == '+') drop(rest, 1);
    auto millimetres = rawNumber(upTo(rest, "m"));
    dropThrough(rest, "m");
    auto vertical = rawNumber(upTo(rest, "+"));
    dropThrough(rest, "+");
    std::string_view hzDigits = leadingNumber(rest);
    auto horizontal = rawNumber(hzDigits);
    drop(rest, hzDigits.size());
    char unit = rest.empty() ? '\0' : rest.front();
    drop(rest, 1);
    auto horizontalMm = rawNumber(leadingNumber(rest));
    drop(rest, leadingNumber(rest).size());
    if (!vertical || !horizontal) return;
    if (unit != 'd' && unit != 'g') frame.note(kUnknownAngleUnit);
    const bool gon = unit == 'g';
    v = rawAngle(frame, *vertical, gon);
    hz = rawAngle(frame, *horizontal, gon);
    if (millimetres) {
        dist = formatFixed(*millimetres / 1000.0L, 3);
    } else if (horizontalMm) {
        auto zenith = parseNumber(v);
        long double sine = std::sin(DmsToDeg(*zenith) * std::numbers::pi_v<long double> / 180.0L);
        if (std::fabs(sine) > 1e-12L) dist = formatFixed(std::fabs(*horizontalMm / 1000.0L / sine), 3);
    }
}

// One record from the front of `rest`, which starts just after its "+".
// A number that does not read leaves the record's angles and distance empty;
// the text is taken apart all the same, so the next record is found.
void readRawRecord(LoadFrame& frame, std::string_view& rest) {
    std::string name = field(upTo(rest, "_"));
    dropThrough(rest, "_");
    drop(rest, 1);

    std::string hz, v, dist;
    const char kind = rest.empty() ? '\0' : rest.front();
    if (kind == '<') {
        drop(rest, 1);
        auto vertical = rawNumber(upTo(rest, "+"));
        dropThrough(rest, "+");
        auto horizontal = rawNumber(head(rest, kRawHzDigits));
        const bool gon = rest.size() > kRawHzDigits && rest[kRawHzDigits] == 'g';
        if (vertical && horizontal) {
            v = rawAngle(frame, *vertical, gon);
            hz = rawAngle(frame, *horizontal, gon);
        }
    } else if (kind == 'R') {
        dropThrough(rest, "R+");
        auto millimetres = rawNumber(upTo(rest, "m"));
        dropThrough(rest, "m");
        auto vertical = rawNumber(upTo(rest, "+"));
        dropThrough(rest, "+");
        std::string_view hzDigits = leadingNumber(rest);
        const bool gon = hzDigits.size() < rest.size() && rest[hzDigits.size()] == 'g';
        auto horizontal = rawNumber(gon ? hzDigits : upTo(rest, "d"));
        if (millimetres && vertical && horizontal) {
            v = rawAngle(frame, *vertical, gon);
            hz = rawAngle(frame, *horizontal, gon);
            // Whole millimetres are exact with six decimals.
            dist = DivideByCos(v, formatFixed(*millimetres / 1000.0L, 6)).value_or("");
        }
    } else if (kind == '?' || kind == 'W') {
        readSlopeMeasurement(frame, rest, hz, v, dist);
        if (kind == 'W') frame.note(kRawCoordinatesNotRead);
    }
    // The code, when the record has one, stands between "_*" and "_" before
    // the "," (and never in the next record).
    std::string code = "-";
    std::string_view beforeComma = upTo(upTo(rest, ","), "_+");
    if (size_t star = beforeComma.find("_*"); star != std::string_view::npos) {
        std::string_view text = upTo(beforeComma.substr(star + 2), "_");
        if (!textcut::trim(text).empty()) code = field(textcut::trim(text));
    }
    dropThrough(rest, ",");
    std::string reflector = field(upTo(rest, "_"));
    dropThrough(rest, "_");
    frame.fillRow({name, kFaceLeft, hz, v, dist, reflector, "-", kPicket, code});
    frame.nextRow();
}

// A station record from the front of `rest`, which starts just after its
// "'": the name up to "_", then "(" code and ")" instrument height, each up
// to "_".
void readRawStation(LoadFrame& frame, std::string_view& rest) {
    std::string name = field(upTo(rest, "_"));
    dropThrough(rest, "_");
    std::string code, height = "-";
    while (!rest.empty() && (rest.front() == '(' || rest.front() == ')')) {
        const char what = rest.front();
        drop(rest, 1);
        std::string value = field(textcut::trim(upTo(rest, "_")));
        dropThrough(rest, "_");
        if (what == '(')
            code = value;
        else if (!value.empty())
            height = value;
    }
    frame.fillRow({name, "", "", "", "", "-", height, kStation, code});
    frame.nextRow();
}

// The raw text of lines[next - 1] and the records in it; a record that runs
// on takes the following line along (and `next` past it).
void readRaw(LoadFrame& frame, std::string_view line, size_t& next) {
    const auto& lines = frame.lines();
    std::string text(rawPart(line));
    std::string_view rest = text;
    while (!textcut::trim(rest).empty()) {
        // Text without a further "+" or "'" holds no record: the rest of the
        // line is left, whatever it is.
        size_t start = rest.find_first_of("+'");
        if (start == std::string_view::npos) break;
        const bool station = rest[start] == '\'';
        rest.remove_prefix(start + 1);
        // The marker line is never part of the stream: records before it
        // must not swallow the switch to GTS records.
        if (rest.find("_+") == std::string_view::npos && next < lines.size() && lines[next] != kGtsMarker) {
            std::string joined(rest);
            joined += rawPart(lines[next++]);
            text.swap(joined);
            rest = text;
        }
        if (station)
            readRawStation(frame, rest);
        else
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
    RecordMode mode;
    mode.byShape = plainlyRecords(lines);
    bool gts = mode.byShape;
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
            readStation(frame, line, mode);
        } else if (word == "SS" || word == "BS") {
            // After the "GTS-6" line a target always takes the next line along.
            const bool takesNext = next < lines.size() &&
                                   ((word == "SS" && !mode.byShape) || isObservation(keywordOf(lines[next])));
            const std::string_view* observation = takesNext ? &lines[next++] : nullptr;
            readTarget(frame, line, observation, word == "BS" ? kBacksight : kPicket, mode);
        } else if (word == "UNITS") {
            readUnits(frame, line, mode);
            frame.progress();
        } else {
            if (word == "XYZ") frame.note(kCoordinatesNotRead);
            if (word == "BKB") frame.note(kBearingsNotRead);
            frame.progress();
        }
    }
    if (frame.row() == 1) frame.note(kNothingRead);
}

bool SaveGTS(const WriteInput& in) {
    SaveFrame frame(in.output, in.options);
    if (!frame.ok()) return false;
    const bool reduced = in.doc.ReducedView;
    const TextGrid& g = in.doc.StringGrid;
    frame.line(kGtsMarker);
    frame.line(keyword("JOB") + toCp1251(fileNamePart(in.output.fileName)));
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
    return frame.finish();
}

}  // namespace ostrel
