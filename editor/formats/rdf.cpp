// Nikon RAW data format V2.00: comma-separated records, one per line, CR LF.
//
//   SS,3,1.600,50.000,45.30000,89.30000,14:07:09,KR
//
// The first two characters name the record: "CO" comments (the first one is
// followed by the job name, another names the instrument), "ST" a station,
// "SS" a side shot, "SO" a stake-out shot, "F1"/"F2" a backsight on face
// left/right, "CP" a backsight, "UP", "MP", "CC" and "RE" known points. Older
// files carry numbered lines: "1,0,..." a station with its backsight, "1,2,..."
// a side shot. The editor writes the names of stations and targets in CP866;
// the reader takes every byte as Windows-1251.
//
// The header's comments say how the values are written:
//
//   CO,Dist Units: Metres      (or Feet, US Feet)
//   CO,Angle Units: DDDMMSS    (or Gons, Mils, DDD.DDDD decimal degrees)
//   CO,Coord Order: NEZ        (or ENZ: the order of the known points' fields)
//
// The grid holds D.MMSS and metres, so angles and lengths in other units are
// converted as they are read, with one line in the import protocol for each
// kind of conversion. A unit line holds from where it stands to the next one;
// without any, the values are D.MMSS, metres and northing first, and they go
// into the grid exactly as written. The writer always writes D.MMSS, metres
// and NEZ, which is what the grid holds.
//
// A field is only a field when a "," follows it: the reader walks a line by
// taking the text before the next "," and skipping past it, and whatever is
// left after the last skip is the rest (the code, as a rule).
#include "formats/rdf.h"

#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "core/cells.h"
#include "core/codec.h"
#include "core/files.h"
#include "core/loadframe.h"
#include "core/numbers.h"
#include "core/saveframe.h"
#include "formats/writers.h"

namespace ostrel {

namespace {

// ---- record kinds: the first two characters, blanks around them dropped
constexpr std::string_view kCommentKind = "CO";
constexpr std::string_view kStationKind = "ST";
constexpr std::string_view kSideShotKind = "SS";
constexpr std::string_view kStakeOutKind = "SO";
constexpr std::string_view kFaceLeftKind = "F1";
constexpr std::string_view kFaceRightKind = "F2";
constexpr std::string_view kCheckPointKind = "CP";
constexpr std::string_view kKnownPointKinds[] = {"UP", "MP", "CC", "RE"};
constexpr std::string_view kNumberedKind = "1,";
constexpr char kNumberedStation = '0';   // third character: station and backsight
constexpr char kNumberedSideShot = '2';  // third character: side shot
// A comment naming the instrument after its first ":", wherever it stands.
constexpr std::string_view kInstrumentComment = "CO,Instrument:";

// ---- header comments on units, "CO,<name>: <value>"; names and values are
// compared on their letters and digits only, in either case, so "Dist Units",
// "DIST UNITS" and "DistUnits" name the same line, and "DDD.MMSS" is "dddmmss".
constexpr std::string_view kDistUnitsName = "distunits";
constexpr std::string_view kAngleUnitsName = "angleunits";
constexpr std::string_view kCoordOrderName = "coordorder";

struct AngleUnitSpelling {
    std::string_view text;
    AngleUnit unit;
};
// Angle unit names: "DDDMMSS" and "DDD.MMSS" are the grid's own D.MMSS,
// "DDD.DDDD" and "Degrees" decimal degrees, "Grads" gon.
constexpr AngleUnitSpelling kAngleUnitSpellings[] = {
    {"dddmmss", AngleUnit::Dms}, {"ddmmss", AngleUnit::Dms}, {"dms", AngleUnit::Dms},
    {"degminsec", AngleUnit::Dms},
    {"ddddddd", AngleUnit::Degrees}, {"dddddd", AngleUnit::Degrees},
    {"degrees", AngleUnit::Degrees}, {"decimaldegrees", AngleUnit::Degrees},
    {"decdeg", AngleUnit::Degrees},
    {"gons", AngleUnit::Gon}, {"gon", AngleUnit::Gon}, {"grads", AngleUnit::Gon},
    {"grad", AngleUnit::Gon}, {"gradians", AngleUnit::Gon},
    {"mils", AngleUnit::Mil}, {"mil", AngleUnit::Mil}, {"mils6400", AngleUnit::Mil},
    {"mil6400", AngleUnit::Mil},
};

enum class LengthUnit { Metre, Foot, UsSurveyFoot };
struct LengthUnitSpelling {
    std::string_view text;
    LengthUnit unit;
};
// Length unit names: "Feet" and "Intl Feet" the international foot, "US Feet"
// the US survey foot.
constexpr LengthUnitSpelling kLengthUnitSpellings[] = {
    {"metres", LengthUnit::Metre}, {"meters", LengthUnit::Metre}, {"metre", LengthUnit::Metre},
    {"meter", LengthUnit::Metre}, {"m", LengthUnit::Metre},
    {"feet", LengthUnit::Foot}, {"foot", LengthUnit::Foot}, {"ft", LengthUnit::Foot},
    {"intlfeet", LengthUnit::Foot}, {"intfeet", LengthUnit::Foot},
    {"internationalfeet", LengthUnit::Foot}, {"ifeet", LengthUnit::Foot},
    {"usfeet", LengthUnit::UsSurveyFoot}, {"usfoot", LengthUnit::UsSurveyFoot},
    {"usft", LengthUnit::UsSurveyFoot}, {"ussurveyfeet", LengthUnit::UsSurveyFoot},
    {"ussurveyfoot", LengthUnit::UsSurveyFoot}, {"surveyfeet", LengthUnit::UsSurveyFoot},
};

// Import protocol lines: a conversion made, a unit line not understood (after
// the line's own text).
constexpr std::string_view kNoteUnknownAngles =
    " - единицы углов не распознаны, углы прочитаны без пересчёта";
constexpr std::string_view kNoteUnknownLengths =
    " - единицы расстояний не распознаны, расстояния прочитаны как метры";
constexpr std::string_view kNoteUnknownOrder =
    " - порядок координат не распознан, координаты прочитаны в порядке NEZ";

// ---- fields, numbered from 1 after the kind's own field
// "ST": 1 station name, 5 instrument height.
constexpr int kStationHeightField = 5;
// "1,0": counted after the sub-kind field, 2 station name, 4 instrument
// height, 5 backsight name, 6 backsight horizontal angle.
// "1,2": counted after the sub-kind field, 2 point name, 4 slope distance,
// 5 horizontal angle, 6 vertical angle, 7 reflector height.

// ---- the header the writer puts first; the stamps and names go between
constexpr std::string_view kHeadFirst = "CO,Nikon RAW data format V2.00";
constexpr std::string_view kHeadJob = "CO,";
constexpr std::string_view kHeadAfterJob[] = {
    "CO,Description:",
    "CO,Client:",
    "CO,Comments:",
};
constexpr std::string_view kHeadDownloaded = "CO,Downloaded ";
constexpr std::string_view kHeadSoftware = "CO,Software: Pre-install version: 1.20";
constexpr std::string_view kHeadInstrument = "CO,Instrument: ";
// The units are those of the grid, whatever units the job was read in: the
// reader converts every angle to D.MMSS and every length to metres.
constexpr std::string_view kHeadAfterInstrument[] = {
    "CO,Dist Units: Metres",
    "CO,Angle Units: DDDMMSS",
    "CO,Zero azimuth: North",
    "CO,Zero VA: Zenith",
    "CO,Coord Order: NEZ",
    "CO,HA Raw data: Azimuth",
    "CO,Tilt Correction:  VA:ON HA:ON",
};
constexpr std::string_view kHeadCreated = "CO, OSTREL <JOB> Created ";
constexpr std::string_view kHeadLast = "CO,S/N:000000";
// The tail of a station record: zero azimuth and zero back bearing.
constexpr std::string_view kStationTail = ",0.0000,0.0000";

// The unread rest of a line.
class Fields {
public:
    explicit Fields(std::string_view line) : m_rest(line) {}

    // Drops the rest up to and including its first ","; nothing without one.
    void skip() {
        size_t p = m_rest.find(',');
        if (p != std::string_view::npos) m_rest.remove_prefix(p + 1);
    }
    void skip(int n) {
        for (int i = 0; i < n; ++i) skip();
    }
    // The text before the first ","; empty without one.
    std::string_view take() const {
        size_t p = m_rest.find(',');
        return p == std::string_view::npos ? std::string_view() : m_rest.substr(0, p);
    }
    // Takes a field and skips past it.
    std::string_view next() {
        std::string_view t = take();
        skip();
        return t;
    }
    bool hasComma() const { return m_rest.find(',') != std::string_view::npos; }
    std::string_view rest() const { return m_rest; }

private:
    std::string_view m_rest;
};

// The text after the first occurrence of `c`; the whole text without one,
// the way skipping a field leaves it.
std::string_view after(std::string_view s, char c) {
    size_t p = s.find(c);
    return p == std::string_view::npos ? s : s.substr(p + 1);
}

bool isKnownPointKind(std::string_view kind) {
    for (std::string_view k : kKnownPointKinds)
        if (kind == k) return true;
    return false;
}

// The letters and digits of a text in lower case, for comparing unit names.
std::string letters(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c >= 'A' && c <= 'Z') out += char(c - 'A' + 'a');
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) out += c;
    }
    return out;
}

// Where the northing, easting and elevation stand among the three coordinate
// fields of a known point, 0 to 2.
struct CoordOrder {
    int north = 0;
    int east = 1;
    int elevation = 2;
};

// "NEZ", "ENZ" or any other order of the three letters; "NE" and "EN" put
// the elevation last. Nothing for any other text.
std::optional<CoordOrder> parseCoordOrder(std::string_view value) {
    std::string t = letters(value);
    if (t.size() == 2) t += 'z';
    if (t.size() != 3) return std::nullopt;
    int at[3] = {-1, -1, -1};  // n, e, z
    for (int i = 0; i < 3; ++i) {
        int k = t[i] == 'n' ? 0 : t[i] == 'e' ? 1 : t[i] == 'z' ? 2 : -1;
        if (k < 0 || at[k] >= 0) return std::nullopt;
        at[k] = i;
    }
    return CoordOrder{at[0], at[1], at[2]};
}

// ---- reading

class RdfReader {
public:
    explicit RdfReader(LoadFrame& frame) : m_frame(frame) {}

    void run();

private:
    void readUnitComment(std::string_view line);
    // A length field as metres with three decimals, empty when not a number.
    std::string length(std::string_view t);
    // A length field kept as written when it is metres already or not a
    // number, else converted to metres with three decimals.
    std::string lengthAsWritten(std::string_view t);
    // An angle field as D.MMSS, kept as written when it is D.MMSS already or
    // not a number.
    std::string angle(std::string_view t);
    void readStation(std::string_view line);
    void readSideShot(std::string_view line);
    void readStakeOut(std::string_view line);
    void readShot(Fields& f, std::string_view name);
    void readFaceShot(std::string_view line, std::string_view face);
    void readCheckPoint(std::string_view line);
    void readKnownPoint(std::string_view line);
    void readNumbered(std::string_view line);
    void finishCoordinates();

    LoadFrame& m_frame;
    int m_coordRow = 1;
    AngleUnit m_angleUnit = AngleUnit::Dms;
    LengthUnit m_lengthUnit = LengthUnit::Metre;
    CoordOrder m_order;
    // The conversions the import protocol names already, once per file.
    bool m_angleNoted[4] = {};
    bool m_lengthNoted[3] = {};
};

// "CO,Angle Units: Gons": the unit of the records that follow. A unit line the
// reader does not know leaves D.MMSS, metres or NEZ, as a file without one.
void RdfReader::readUnitComment(std::string_view line) {
    std::string_view text = after(line, ',');
    size_t colon = text.find(':');
    if (colon == std::string_view::npos) return;
    std::string name = letters(text.substr(0, colon));
    std::string value = letters(text.substr(colon + 1));
    auto unknown = [&](std::string_view suffix) { m_frame.note(field(trim(line)) + std::string(suffix)); };
    if (name == kAngleUnitsName) {
        m_angleUnit = AngleUnit::Dms;
        bool known = false;
        for (const auto& s : kAngleUnitSpellings)
            if (value == s.text) m_angleUnit = s.unit, known = true;
        if (!known) unknown(kNoteUnknownAngles);
    } else if (name == kDistUnitsName) {
        m_lengthUnit = LengthUnit::Metre;
        bool known = false;
        for (const auto& s : kLengthUnitSpellings)
            if (value == s.text) m_lengthUnit = s.unit, known = true;
        if (!known) unknown(kNoteUnknownLengths);
    } else if (name == kCoordOrderName) {
        auto order = parseCoordOrder(value);
        m_order = order ? *order : CoordOrder{};
        if (!order) unknown(kNoteUnknownOrder);
    }
}

std::string RdfReader::length(std::string_view t) {
    if (m_lengthUnit == LengthUnit::Metre) return FormatDist(t);
    return parseNumber(t) ? lengthAsWritten(t) : std::string();
}

std::string RdfReader::lengthAsWritten(std::string_view t) {
    if (m_lengthUnit == LengthUnit::Metre) return field(t);
    auto v = parseNumber(t);
    if (!v) return field(t);
    const bool us = m_lengthUnit == LengthUnit::UsSurveyFoot;
    if (!m_lengthNoted[int(m_lengthUnit)]) {
        m_lengthNoted[int(m_lengthUnit)] = true;
        m_frame.note(us ? kUsFeetConvertedNote : kFeetConvertedNote);
    }
    return formatFixed(*v * (us ? kMetresPerUsSurveyFoot : kMetresPerFoot), 3);
}

std::string RdfReader::angle(std::string_view t) {
    if (m_angleUnit == AngleUnit::Dms) return field(t);
    auto v = parseNumber(t);
    if (!v) return field(t);
    if (!m_angleNoted[int(m_angleUnit)]) {
        m_angleNoted[int(m_angleUnit)] = true;
        m_frame.note(anglesConvertedNote(m_angleUnit));
    }
    return degreesToDmsCell(angleToDegrees(*v, m_angleUnit));
}

void RdfReader::run() {
    const auto& lines = m_frame.lines();
    bool firstComment = true;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        if (line.find(kInstrumentComment) != std::string_view::npos)
            m_frame.setInstrumentName(field(after(line, ':')));

        std::string_view kind = trim(line.substr(0, 2));
        const int rowBefore = m_frame.row();
        if (kind == kCommentKind) {
            readUnitComment(line);
            // The line after the first comment holds the job name; it is
            // taken whole and never read as a record.
            if (firstComment) {
                std::string_view job = i + 1 < lines.size() ? lines[++i] : std::string_view();
                m_frame.setJobName(field(after(job, ',')));
                firstComment = false;
            }
        } else if (kind == kStationKind) {
            readStation(line);
        } else if (kind == kSideShotKind) {
            readSideShot(line);
        } else if (kind == kStakeOutKind) {
            readStakeOut(line);
        } else if (kind == kFaceLeftKind) {
            readFaceShot(line, kFaceLeft);
        } else if (kind == kFaceRightKind) {
            readFaceShot(line, kFaceRight);
        } else if (kind == kCheckPointKind) {
            readCheckPoint(line);
        } else if (isKnownPointKind(kind)) {
            readKnownPoint(line);
        } else if (kind == kNumberedKind) {
            readNumbered(line);
        }
        if (m_frame.row() == rowBefore) m_frame.progress();
    }
    finishCoordinates();
}

//   ST,1,,2,,1.500,0.0000,0.0000
void RdfReader::readStation(std::string_view line) {
    Fields f(line);
    f.skip();
    std::string name = field(f.next());
    f.skip(kStationHeightField - 2);
    std::string height = length(f.next());
    m_frame.fillRow({name, "", "", "", "", "", height, kStation, "-"});
    m_frame.nextRow();
}

//   SS,3,1.600,50.000,45.30000,89.30000,14:07:09,KR
void RdfReader::readSideShot(std::string_view line) {
    Fields f(line);
    f.skip();
    std::string name = field(f.next());
    readShot(f, name);
}

// A stake-out shot is a picket like a side shot, with the name of the design
// point it stakes between the point name and the reflector height:
//   SO,4,1004,1.600,25.000,45.30000,89.30000,14:07:09,KR
// A line whose sixth field is the time has no design point and is read as a
// side shot.
void RdfReader::readStakeOut(std::string_view line) {
    Fields probe(line);
    probe.skip(6);  // the kind and fields 1 to 5
    const bool sideShotLayout = probe.take().find(':') != std::string_view::npos;
    Fields f(line);
    f.skip();
    std::string name = field(f.next());
    if (!sideShotLayout) f.skip();  // the design point
    readShot(f, name);
}

// A shot's fields after the point name: reflector height, slope distance,
// horizontal and vertical angle, time, and the rest is the code.
void RdfReader::readShot(Fields& f, std::string_view name) {
    std::string reflector = length(f.next());
    std::string dist = length(f.next());
    std::string hz = angle(f.next());
    std::string v = angle(f.next());
    f.skip();  // time
    std::string_view rest = f.rest();
    std::string code = trim(rest).empty() ? std::string("-") : field(rest);
    m_frame.fillRow({name, kFaceLeft, hz, v, dist, reflector, "-", kPicket, code});
    m_frame.nextRow();
}

//   F1,2,1.600,100.000,0.00000,90.00000,14:07:09,
// A backsight whose record ends after the time has an empty code, not "-".
void RdfReader::readFaceShot(std::string_view line, std::string_view face) {
    Fields f(line);
    f.skip();
    std::string name = field(f.next());
    std::string reflector = length(f.next());
    std::string dist = lengthAsWritten(f.next());
    std::string hz = angle(f.next());
    std::string v = angle(f.next());
    std::string code = "-";
    if (f.hasComma()) {
        f.skip();  // time
        code = field(f.rest());
    }
    m_frame.fillRow({name, face, hz, v, dist, reflector, "-", kBacksight, code});
    m_frame.nextRow();
}

//   CP,2,,1.600,100.000,0.00000,90.00000,,CODE
void RdfReader::readCheckPoint(std::string_view line) {
    Fields f(line);
    f.skip();
    std::string name = field(f.next());
    f.skip();
    std::string reflector = length(f.next());
    std::string dist = lengthAsWritten(f.next());
    std::string hz = angle(f.next());
    std::string v = angle(f.next());
    f.skip();
    std::string code = f.rest().empty() ? std::string("-") : field(f.rest());
    m_frame.fillRow({name, kFaceLeft, hz, v, dist, reflector, "-", kBacksight, code});
    m_frame.nextRow();
}

//   UP,A1,,1000.000,2000.000,100.000,CODE
// Every such line makes a row, whatever its fields hold. The three coordinates
// stand in the file's coordinate order.
void RdfReader::readKnownPoint(std::string_view line) {
    Fields f(line);
    f.skip();
    std::string name = field(f.next());
    f.skip();
    std::string_view coordinates[3];
    for (std::string_view& c : coordinates) c = f.next();
    std::string northing = length(coordinates[m_order.north]);
    std::string easting = length(coordinates[m_order.east]);
    std::string elevation = length(coordinates[m_order.elevation]);
    if (elevation.empty()) elevation = "-";
    std::string code = field(trimLeft(f.rest()));
    if (code.empty()) code = "-";
    TextGrid& g = m_frame.coordinates();
    if (m_coordRow >= g.rowCount()) g.setRowCount(m_coordRow + 1);
    std::string number = formatInt(m_coordRow);
    g.setRow(m_coordRow, {number, name, northing, easting, kWorking, elevation, kWorking, code});
    ++m_coordRow;
}

//   1,0,<n>,<station>,<?>,<instrument height>,<backsight>,<backsight angle>,...
//   1,2,<n>,<point>,<?>,<slope distance>,<hz>,<v>,<reflector height>,...
// The values go into the grid as they stand when they are D.MMSS and metres.
void RdfReader::readNumbered(std::string_view line) {
    const char sub = line.size() > 2 ? line[2] : '\0';
    Fields f(line);
    f.skip(2);  // "1," and the sub-kind
    if (sub == kNumberedStation) {
        f.skip();
        std::string station = field(f.next());
        f.skip();
        std::string height = lengthAsWritten(f.next());
        std::string backsight = field(f.next());
        std::string hz = angle(f.next());
        m_frame.fillRow({station, "", "", "", "", "", height, kStation, "-"});
        m_frame.nextRow();
        m_frame.fillRow({backsight, kFaceLeft, hz, "", "", "", "-", kBacksight, "-"});
        m_frame.nextRow();
    } else if (sub == kNumberedSideShot) {
        f.skip();
        std::string name = field(f.next());
        f.skip();
        std::string dist = lengthAsWritten(f.next());
        std::string hz = angle(f.next());
        std::string v = angle(f.next());
        std::string reflector = lengthAsWritten(f.next());
        m_frame.fillRow({name, kFaceLeft, hz, v, dist, reflector, "-", kPicket, "-"});
        m_frame.nextRow();
    }
}

// A job with known points shows the coordinate page beside the measurements;
// one without leaves the measurement grid alone.
void RdfReader::finishCoordinates() {
    m_frame.setCoordinateRows(m_coordRow);
}

// ---- writing

std::tm systemLocalTime() {
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    return t;
}

std::tm localTime(const WriteInput& in) { return in.clock ? in.clock() : systemLocalTime(); }

void writeHeader(SaveFrame& frame, const WriteInput& in) {
    const Document& ed = in.doc;
    // The two stamps read the clock each.
    std::string downloaded = rdfDateTime(localTime(in));
    std::string created = rdfDateTime(localTime(in));
    frame.line(kHeadFirst);
    frame.line(std::string(kHeadJob) + toCp1251(ed.JobName));
    for (std::string_view l : kHeadAfterJob) frame.line(l);
    frame.line(std::string(kHeadDownloaded) + downloaded);
    frame.line(kHeadSoftware);
    frame.line(std::string(kHeadInstrument) + toCp1251(ed.InstrumentName));
    for (std::string_view l : kHeadAfterInstrument) frame.line(l);
    frame.line(std::string(kHeadCreated) + created);
    frame.line(kHeadLast);
}

// Known points with a name and all three coordinates; the others are left out.
void writeCoordinates(SaveFrame& frame, const TextGrid& g) {
    std::string line;
    for (int r = 1; r < g.rowCount(); ++r) {
        std::string_view name = g.cell(ColPoint, r);
        std::string_view northing = g.cell(2, r), easting = g.cell(3, r), elevation = g.cell(5, r);
        std::string_view code = g.cell(7, r);
        if (code == "-") code = {};
        if (!name.empty() && !northing.empty() && !easting.empty() && !elevation.empty()) {
            line = "UP,";
            line += toCp1251(name);
            line += ",,";
            line += toCp1251(northing);
            line += ',';
            line += toCp1251(easting);
            line += ',';
            line += toCp1251(elevation);
            line += ',';
            line += toCp1251(code);
            frame.line(line);
        }
        frame.rowDone(r);
    }
}

void writeMeasurements(SaveFrame& frame, const TextGrid& g, const std::string& time) {
    std::string line;
    // Cell texts, reused from row to row.
    std::string name, backsight, code, hzText, vText, distText, reflectorText;
    for (int r = 1; r < g.rowCount(); ++r) {
        // The row's cells in one pass, rather than each from the row's start.
        std::string_view cells[kMeasurementColumns];
        g.rowViews(r, cells);
        name.clear();
        if (cells[ColStatus] == kStation) {
            appendDosNameField(name, frame, cells[ColPoint], r, kSuffixStationName);
            std::string_view height = fixedText(cells[ColInstrument], 3, reflectorText);
            if (height.empty()) {
                frame.report(r, kSuffixInstrument);
                height = "0.000";
            }
            // The backsight is whatever row follows. Its name goes into the file
            // in CP866 like every other name of a measurement record, so that it
            // matches the record that observes it.
            backsight.clear();
            appendToCp866(backsight, g.cell(ColPoint, r + 1));
            line = "ST,";
            line += name;
            line += ",,";
            line += backsight;
            line += ",,";
            line += height;
            line += kStationTail;
            frame.line(line);
            frame.rowDone(r);
            continue;
        }

        appendDosNameField(name, frame, cells[ColPoint], r, kSuffixPointName);
        std::string_view hz = fixedText(cells[ColHz], 5, hzText);
        if (hz.empty()) frame.report(r, kSuffixHz);
        std::string_view v = fixedText(cells[ColV], 5, vText);
        if (v.empty()) frame.report(r, kSuffixV);
        std::string_view dist = distanceField(frame, cells[ColDist], r, distText);
        // A height of 1 m or less is doubtful but still the one measured.
        std::string_view reflector = reflectorHeightField(frame, cells[ColReflector], r, reflectorText);
        code.clear();
        appendCodeField(code, cells[ColCode]);

        std::string_view face = cells[ColFace];
        std::string_view kind;
        if (face == kFaceRight) kind = kFaceRightKind;
        else if (face == kFaceLeft) kind = cells[ColStatus] == kBacksight ? kFaceLeftKind : kSideShotKind;
        if (!kind.empty()) {
            line.assign(kind);
            for (std::string_view value :
                 std::initializer_list<std::string_view>{name, reflector, dist, hz, v, time, code}) {
                line += ',';
                line += value;
            }
            frame.line(line);
        }
        frame.rowDone(r);
    }
}

}  // namespace

std::string rdfDateTime(const std::tm& t) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02d-%02d-%04d %02d:%02d:%02d", t.tm_mday, t.tm_mon + 1,
                  t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
    return buf;
}

std::string rdfTimeOfDay(const std::tm& t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
    return buf;
}

void LoadRDF(LoadFrame& frame) {
    RdfReader(frame).run();
    frame.finish();
}

bool SaveRDF(const WriteInput& in) {
    SaveFrame frame(in.output, in.options);
    if (!frame.ok()) return false;
    writeHeader(frame, in);
    // Every observation carries the time the export started.
    const std::string time = rdfTimeOfDay(localTime(in));
    if (in.doc.CoordGrid.enabled) writeCoordinates(frame, in.doc.CoordGrid);
    if (in.doc.StringGrid.enabled) writeMeasurements(frame, in.doc.StringGrid, time);
    return frame.finish();
}

}  // namespace ostrel
