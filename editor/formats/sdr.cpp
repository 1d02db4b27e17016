// Sokkia SDR33/31 jobs: fixed-column records, one per line, CR LF.
//
//   09F1               1               350.000          89.50000        45.50000        KR
//
// The first four characters name the record; most values follow in fields of
// 16 characters. "02" sets up a station, "03NM" gives the target height that
// holds until the next one, "07" marks the next observation as a backsight,
// "08" is a known point and "09" an observation ("F1" in characters 3-4 is
// face left). Angles are decimal degrees, lengths metres. The editor writes
// the names of stations and targets in CP866; the reader takes every byte as
// Windows-1251, as the data collectors write them.
//
// Fields are cut by byte position on the line as it stands in the file; a
// line shorter than a field gives only the characters it has.
#include "formats/sdr.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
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

// Characters from..to of a line, 1-based and inclusive.
struct Field {
    size_t from;
    size_t to;
};

// ---- record kinds: the first four characters, or the first two
constexpr std::string_view kHeaderKind = "00NM";
constexpr std::string_view kHeaderKindEdited = "00ED";
constexpr std::string_view kJobKind = "10NM";
constexpr std::string_view kInstrumentKind = "01NM";
constexpr std::string_view kTargetHeightKind = "03NM";
constexpr std::string_view kStationKind = "02";
constexpr std::string_view kBacksightKind = "07";
constexpr std::string_view kKnownPointKind = "08";
constexpr std::string_view kObservationKind = "09";

// ---- fields the reader takes
constexpr Field kFormatField{5, 9};  // header: "SDR33"
constexpr std::string_view kFormatName = "SDR33";
constexpr Field kJobField{5, 14};
constexpr size_t kInstrumentFrom = 6;  // "01NM": up to the first blank of the line
// "02" station and "08" known point
constexpr Field kPointNameField{5, 20};
constexpr Field kNorthingField{21, 36};
constexpr Field kEastingField{37, 52};
constexpr Field kElevationField{53, 68};
constexpr Field kStationHeightField{69, 84};
constexpr Field kStationCodeField{85, 100};
constexpr Field kPointCodeField{69, 84};
// "03NM" target height
constexpr Field kTargetHeightField{5, 20};
// "09" observation
constexpr Field kFaceField{3, 4};
constexpr std::string_view kFaceLeftMark = "F1";
constexpr Field kTargetField{21, 36};
constexpr Field kSlopeField{37, 52};
constexpr Field kVerticalField{53, 68};
constexpr Field kHorizontalField{69, 84};
constexpr Field kObservationCodeField{85, 94};

// An instrument that writes target names with leading zeros ("000...0012").
constexpr std::string_view kZeroPaddingInstrument = "SET5F";
// Target height before the first "03NM" record.
constexpr std::string_view kStartTargetHeight = "1.000";

// ---- records the writer produces
constexpr size_t kWidth = 16;              // a field
constexpr size_t kTargetHeightWidth = 10;  // the value of "03NM"
// Every file starts with the same four lines: format, job "JOB1", a scale
// factor of 1, and a SET600 instrument with serial number 017040.
constexpr std::string_view kHeader[] = {
    "00NMSDR33 V04-04.02 000001     00 00:00 113111",
    "10NMJOB1            121111",
    "06NM1.00000000      ",
    "01NM:SET600 V32-00   017040SET600 V32-00   01704031                                0.000           ",
};
static_assert(kHeader[0].size() == 46 && kHeader[1].size() == 26 && kHeader[2].size() == 20 &&
              kHeader[3].size() == 99);
constexpr std::string_view kKnownPointRecord = "08KI";
constexpr std::string_view kStationRecord = "02TP";
constexpr std::string_view kTargetHeightRecord = "03NM";
constexpr std::string_view kBacksightRecord = "07TP";
constexpr std::string_view kFaceLeftRecord = "09F1";
constexpr std::string_view kFaceRightRecord = "09F2";
// A station record leaves northing, easting and elevation empty.
constexpr size_t kNoCoordinatesWidth = 3 * kWidth;
// The backsight record's azimuth: always zero.
constexpr std::string_view kZeroAzimuth = "0.00000000      ";
static_assert(kZeroAzimuth.size() == kWidth);

std::string_view chars(std::string_view line, Field f) {
    if (f.from > line.size()) return {};
    return line.substr(f.from - 1, f.to - f.from + 1);
}

// The text of a field, or "-" when it is empty.
std::string orDash(std::string text) { return text.empty() ? std::string("-") : text; }

// ---- reading

class SdrReader {
public:
    explicit SdrReader(LoadFrame& frame) : m_frame(frame) {}

    void run();

private:
    // False when the line is a header naming another format.
    bool readHeader(std::string_view line);
    void readInstrument(std::string_view line);
    void readStation(std::string_view line);
    void readKnownPoint(std::string_view line);
    void readObservation(std::string_view line);
    // A coordinate row in the current coordinate row, which then advances.
    void addCoordinate(std::string name, std::string northing, std::string easting,
                       std::string elevation, std::string code);
    // Column 0 of the coordinate row the next point would fill.
    void numberCoordinateRow();
    void finishCoordinates();

    LoadFrame& m_frame;
    int m_coordRow = 1;
    std::string m_targetHeight{kStartTargetHeight};
    bool m_backsight = false;
};

void SdrReader::run() {
    for (std::string_view line : m_frame.lines()) {
        const std::string_view kind4 = chars(line, {1, 4});
        const std::string_view kind2 = chars(line, {1, 2});
        if (kind4 == kHeaderKind || kind4 == kHeaderKindEdited) {
            if (!readHeader(line)) break;
            m_frame.progress();
        } else if (kind4 == kJobKind) {
            m_frame.setJobName(field(trim(chars(line, kJobField))));
            m_frame.progress();
        } else if (kind4 == kInstrumentKind) {
            readInstrument(line);
            m_frame.progress();
        } else if (kind4 == kTargetHeightKind) {
            m_targetHeight = FormatDist(chars(line, kTargetHeightField));
            m_frame.progress();
        } else if (kind2 == kStationKind) {
            readStation(line);
        } else if (kind2 == kBacksightKind) {
            m_backsight = true;
            m_frame.progress();
        } else if (kind2 == kKnownPointKind) {
            readKnownPoint(line);
            m_frame.progress();
        } else if (kind2 == kObservationKind) {
            readObservation(line);
        } else {
            m_frame.progress();
        }
        numberCoordinateRow();
    }
    finishCoordinates();
}

bool SdrReader::readHeader(std::string_view line) {
    std::string_view format = chars(line, kFormatField);
    if (format == kFormatName) return true;
    m_frame.message("Ошибка...",
                    " Формат файла " + field(format) +
                        ", а не SDR33/31 и загружен в редактор не будет.",
                    MsgIcon::Error, MsgButtons::Ok);
    return false;
}

// "01NM:SET600 V32-00 ...": the name runs from character 6 to the first blank
// of the line; a line without a blank, or with it before character 7, names
// nothing.
void SdrReader::readInstrument(std::string_view line) {
    size_t blank = line.find(' ');
    std::string_view name;
    if (blank != std::string_view::npos && blank + 1 > kInstrumentFrom)
        name = line.substr(kInstrumentFrom - 1, blank + 1 - kInstrumentFrom);
    m_frame.sdrInstrumentName() = field(name);
    m_frame.setInstrumentName(m_frame.sdrInstrumentName());
}

void SdrReader::readStation(std::string_view line) {
    std::string name = field(trim(chars(line, kPointNameField)));
    std::string northing = FormatDist(chars(line, kNorthingField));
    std::string easting = FormatDist(chars(line, kEastingField));
    std::string_view code = chars(line, kStationCodeField);
    if (!northing.empty() && !easting.empty()) {
        addCoordinate(name, std::move(northing), std::move(easting),
                      FormatDist(chars(line, kElevationField)), field(trimRight(code)));
    }
    std::string height = FormatDist(chars(line, kStationHeightField));
    if (height.empty()) height = "0.000";
    m_frame.fillRow({name, "", "", "", "", "", height, kStation, orDash(field(trim(code)))});
    m_frame.nextRow();
}

void SdrReader::readKnownPoint(std::string_view line) {
    std::string northing = FormatDist(chars(line, kNorthingField));
    std::string easting = FormatDist(chars(line, kEastingField));
    if (northing.empty() || easting.empty()) return;
    // Only the leading blanks of a right-aligned name go; trailing ones stay.
    addCoordinate(field(trimLeft(chars(line, kPointNameField))), std::move(northing),
                  std::move(easting), FormatDist(chars(line, kElevationField)),
                  field(trimRight(chars(line, kPointCodeField))));
}

void SdrReader::readObservation(std::string_view line) {
    std::string_view target = chars(line, kTargetField);
    if (m_frame.sdrInstrumentName() == kZeroPaddingInstrument) target = StripZeros(target);
    std::string name = field(trim(target));
    std::string_view face = chars(line, kFaceField) == kFaceLeftMark ? kFaceLeft : kFaceRight;

    // The first unreadable value leaves it and the values after it empty.
    std::string hz, v, dist;
    if (auto h = parseNumber(chars(line, kHorizontalField))) {
        hz = degreesToDmsCell(*h);
        if (auto z = parseNumber(chars(line, kVerticalField))) {
            v = degreesToDmsCell(*z);
            dist = FormatDist(chars(line, kSlopeField));
        }
    }
    std::string code = orDash(field(trim(chars(line, kObservationCodeField))));
    std::string_view status = m_backsight ? kBacksight : kPicket;
    m_backsight = false;
    m_frame.fillRow({name, face, hz, v, dist, m_targetHeight, "-", status, code});
    m_frame.nextRow();
}

void SdrReader::addCoordinate(std::string name, std::string northing, std::string easting,
                              std::string elevation, std::string code) {
    TextGrid& g = m_frame.coordinates();
    if (m_coordRow >= g.rowCount()) g.setRowCount(m_coordRow + 1);
    std::string number = formatInt(m_coordRow);
    g.setRow(m_coordRow, {number, name, northing, easting, kWorking, orDash(std::move(elevation)),
                          kWorking, orDash(std::move(code))});
    ++m_coordRow;
}

void SdrReader::numberCoordinateRow() {
    TextGrid& g = m_frame.coordinates();
    if (m_coordRow >= g.rowCount()) g.setRowCount(m_coordRow + 1);
    g.setCell(ColNumber, m_coordRow, formatInt(m_coordRow));
}

// A job with coordinates shows the coordinate page beside the measurements,
// with the measurements in front; one without leaves the measurement grid alone.
void SdrReader::finishCoordinates() {
    m_frame.setCoordinateRows(m_coordRow);
    m_frame.putMeasurementsInFront();
}

// ---- writing

// Room for `n` more bytes at the end of `out`, blank-filled; the writers
// fill a field in one step this way instead of in two appends.
char* appendBlanks(std::string& out, size_t n) {
    size_t at = out.size();
    out.append(n, ' ');
    return out.data() + at;
}

// `bytes` and blanks up to `width`; a longer text is written whole.
void appendLeft(std::string& out, std::string_view bytes, size_t width = kWidth) {
    char* p = appendBlanks(out, std::max(width, bytes.size()));
    if (!bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
}

// Blanks up to `width`, then `bytes`; a longer text is written whole.
void appendRight(std::string& out, std::string_view bytes, size_t width = kWidth) {
    size_t n = std::max(width, bytes.size());
    char* p = appendBlanks(out, n);
    if (!bytes.empty()) std::memcpy(p + (n - bytes.size()), bytes.data(), bytes.size());
}

// A D.MMSS cell as decimal degrees with five decimals into `out`, or "".
void decimalDegrees(std::string& out, std::string_view cell) {
    out.clear();
    appendDmsAsDegrees(out, cell);
}

void writeCoordinates(SaveFrame& frame, const TextGrid& g) {
    std::string line;
    for (int r = 1; r < g.rowCount(); ++r) {
        line.assign(kKnownPointRecord);
        appendRight(line, toCp1251(g.cell(ColPoint, r)));
        appendLeft(line, toCp1251(g.cell(2, r)));  // northing
        appendLeft(line, toCp1251(g.cell(3, r)));  // easting
        appendLeft(line, toCp1251(g.cell(5, r)));  // elevation
        std::string_view code = g.cell(7, r);
        if (!code.empty() && code != "-") appendLeft(line, toCp1251(code));
        frame.line(line);
        frame.rowDone(r);
    }
}

void writeMeasurements(SaveFrame& frame, const TextGrid& g) {
    // One buffer per field, reused from row to row: a million rows then make
    // no string of their own.
    std::string station;         // name of the last station row, as written
    std::string previousHeight;  // target height of the last observation row
    // Records go straight into the file's bytes.
    std::string& line = frame.out();
    std::string target, hz, v, code;
    std::string distText, heightText;  // values that had to be formatted again
    // Whether the row before is a station row; the first observation after a
    // station sets its orientation.
    bool afterStation = g.cell(ColStatus, 0) == kStation;
    for (int r = 1; r < g.rowCount(); ++r) {
        // The row's cells in one pass, rather than each from the row's start.
        std::string_view cells[kMeasurementColumns];
        g.rowViews(r, cells);
        code.clear();
        appendCodeField(code, cells[ColCode]);
        if (cells[ColStatus] == kStation) {
            station.clear();
            appendDosNameField(station, frame, cells[ColPoint], r, kSuffixStationName);
            line.append(kStationRecord);
            appendRight(line, station);
            line.append(kNoCoordinatesWidth, ' ');
            if (auto h = reformatFixed(cells[ColInstrument], 3)) {
                appendLeft(line, *h);
            } else {
                frame.report(r, kSuffixInstrument);
                appendLeft(line, "0.000");
            }
            if (!code.empty()) appendLeft(line, code);
            line += "\r\n";
            frame.rowDone(r);
            afterStation = true;
            continue;
        }

        target.clear();
        appendDosNameField(target, frame, cells[ColPoint], r, kSuffixPointName);
        decimalDegrees(hz, cells[ColHz]);
        if (hz.empty()) frame.report(r, kSuffixHz);
        decimalDegrees(v, cells[ColV]);
        if (v.empty()) frame.report(r, kSuffixV);
        std::string_view dist = distanceField(frame, cells[ColDist], r, distText);
        // A height of 1 m or less is doubtful but still the one measured.
        std::string_view height = reflectorHeightField(frame, cells[ColReflector], r, heightText);

        if (!height.empty() && height != previousHeight) {
            line.append(kTargetHeightRecord);
            appendLeft(line, height, kTargetHeightWidth);
            line += "\r\n";
        }
        previousHeight.assign(height);

        if (afterStation) {
            line.append(kBacksightRecord);
            appendRight(line, station);
            appendRight(line, target);
            line += kZeroAzimuth;
            appendLeft(line, hz);
            line += "\r\n";
        }
        afterStation = false;

        std::string_view face = cells[ColFace];
        if (face == kFaceRight || face == kFaceLeft) {
            line.append(face == kFaceRight ? kFaceRightRecord : kFaceLeftRecord);
            appendRight(line, station);
            appendRight(line, target);
            appendLeft(line, dist);
            appendLeft(line, v);
            appendLeft(line, hz);
            if (!code.empty()) appendLeft(line, code);
            line += "\r\n";
        }
        frame.rowDone(r);
    }
}

}  // namespace

void LoadSDR(LoadFrame& frame) {
    SdrReader(frame).run();
    frame.finish();
}

bool SaveSDR(const WriteInput& in) {
    SaveFrame frame(in.output, in.options);
    if (!frame.ok()) return false;
    for (std::string_view line : kHeader) frame.line(line);
    if (in.doc.CoordGrid.enabled) writeCoordinates(frame, in.doc.CoordGrid);
    if (in.doc.StringGrid.enabled) writeMeasurements(frame, in.doc.StringGrid);
    return frame.finish();
}

}  // namespace ostrel
