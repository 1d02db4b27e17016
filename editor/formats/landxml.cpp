// LandXML 1.2 survey observations: an XML document in UTF-8. Known points are
// CgPoints, their text the northing, easting and elevation; each instrument
// set-up names its station and instrument height, and the raw observations
// from it (directly under Survey or inside an ObservationGroup) refer to it by
// its id:
//
//   <InstrumentSetup id="s1" stationName="ST1" instrumentHeight="1.500">
//     <InstrumentPoint pntRef="ST1"/>
//   </InstrumentSetup>
//   <RawObservation setupID="s1" targetHeight="1.600" horizAngle="45.5"
//       zenithAngle="90.25" slopeDistance="100.000"><TargetPoint pntRef="101"/></RawObservation>
//
// The Units element says how values are written: angles in decimal degrees,
// radians, grads or "decimal dd.mm.ss" (the grid's own D.MMSS), lengths in
// metres (or millimetres, centimetres, kilometres) or feet. The grid keeps
// D.MMSS and metres, so everything else is converted as it is read. The file
// is parsed whole (pugixml) before the job is touched: the check that refuses
// a broken file hands its tree to the reader, so a file is parsed once.
// Elements the reader does not know are passed over with all they hold.
#include "formats/landxml.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <memory>
#include <cmath>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/cells.h"
#include "core/document.h"
#include "core/files.h"
#include "core/loadframe.h"
#include "core/numbers.h"
#include "core/protocol.h"
#include "core/saveframe.h"
#include "formats/writers.h"
#include "geo/polar.h"

namespace ostrel {

namespace {

// ---- the Units element's values the reader knows
enum class XmlAngle { Degrees, Radians, Grads, Dms };
struct AngleSpelling {
    std::string_view text;
    XmlAngle unit;
};
constexpr AngleSpelling kAngleSpellings[] = {
    {"decimal degrees", XmlAngle::Degrees},
    {"radians", XmlAngle::Radians},
    {"grads", XmlAngle::Grads},
    {"decimal dd.mm.ss", XmlAngle::Dms},
};

struct LengthSpelling {
    std::string_view text;
    long double metres;  // one unit in metres
};
constexpr LengthSpelling kLengthSpellings[] = {
    {"meter", 1.0L},          {"millimeter", 0.001L},
    {"centimeter", 0.01L},    {"kilometer", 1000.0L},
    {"foot", kMetresPerFoot}, {"InternationalFoot", kMetresPerFoot},
    {"USSurveyFoot", kMetresPerUsSurveyFoot},
};

// Import protocol lines.
constexpr std::string_view kNoteUnknownAngles =
    " - единицы углов не распознаны, углы прочитаны как десятичные градусы";
constexpr std::string_view kNoteUnknownLengths =
    " - единицы расстояний не распознаны, расстояния прочитаны как метры";

// ---- what the writer writes
constexpr std::string_view kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
constexpr std::string_view kRootOpen =
    "<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\" version=\"1.2\"";
constexpr std::string_view kUnits[] = {
    " <Units>",
    "  <Metric linearUnit=\"meter\" areaUnit=\"squareMeter\" volumeUnit=\"cubicMeter\""
    " angularUnit=\"decimal degrees\" directionUnit=\"decimal degrees\"/>",
    " </Units>",
};
constexpr std::string_view kApplication = " <Application name=\"Ostrel\"/>";
// Decimal degrees with eight decimals keep an angle to 0.00004".
constexpr int kDegreeDecimals = 8;
constexpr std::string_view kPurposeBacksight = "backsight";
constexpr std::string_view kPurposeNormal = "normal";

// ---- reading

// The elements the reader looks into; any other is passed over with all it
// holds.
constexpr std::string_view kReadElements[] = {
    "LandXML", "Units", "Metric", "Imperial", "Project", "CgPoints", "CgPoint", "Survey", "Equipment",
    "InstrumentDetails", "InstrumentSetup", "InstrumentPoint", "Backsight", "BacksightPoint",
    "ObservationGroup", "RawObservation", "TargetPoint",
};

bool isReadElement(std::string_view name) {
    for (std::string_view e : kReadElements)
        if (e == name) return true;
    return false;
}

// The local name of an element or attribute, without its namespace prefix.
std::string_view localName(const char* name) {
    std::string_view n(name);
    size_t colon = n.rfind(':');
    return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

// The value of an attribute, or null. LandXML's attributes carry no
// namespace prefix.
const char* attribute(pugi::xml_node node, const char* name) {
    pugi::xml_attribute a = node.attribute(name);
    return a ? a.value() : nullptr;
}

std::string_view text(const char* value) { return value ? std::string_view(value) : std::string_view(); }

// An observation as the grid holds it.
using Row = std::array<std::string, 9>;  // columns 1 to 9

struct Setup {
    std::string id;
    std::string name;
    std::string height = "-";
    std::string code = "-";
    bool hasBacksight = false;
    Row backsight;    // the row of its Backsight element
    bool emitted = false;
};

struct KnownPoint {
    std::string name, code, pntRef;
    std::string coordinates;  // the element's text
};

class LandXmlReader {
public:
    explicit LandXmlReader(LoadFrame& frame) : m_frame(frame) {}
    void run(const pugi::xml_document& doc);

private:
    // Every element in document order, start() on the way in and end() on
    // the way out, without recursion however deep the file nests; the
    // elements the reader does not know are not entered.
    void walk(pugi::xml_node top);
    static bool isRead(pugi::xml_node node) {
        return node.type() == pugi::node_element && isReadElement(localName(node.name()));
    }

    void start(std::string_view name, pugi::xml_node node);
    void end(std::string_view name);
    void readUnits(pugi::xml_node node);
    std::string angle(std::string_view value);
    std::string length(std::string_view value, std::string_view missing = "-");
    void startObservation(pugi::xml_node node);
    void finishObservation();
    // The set-up an observation belongs to comes into the grid before it.
    void enterSetup(const std::string& id);
    void emitStation(size_t index);
    void emitRow(const Row& row);
    void flushHeld(bool keepBacksight);
    void finishCoordinates();

    LoadFrame& m_frame;
    XmlAngle m_angle = XmlAngle::Degrees;
    long double m_metres = 1.0L;

    std::vector<Setup> m_setups;                        // in file order
    std::unordered_map<std::string, size_t> m_setupById;
    size_t m_nextToEmit = 0;         // set-ups before this one came into the grid or were passed
    std::optional<size_t> m_current;  // the set-up whose rows the grid is filling
    bool m_inSetup = false;           // inside an InstrumentSetup element
    std::string m_groupSetup;         // the setupID of the enclosing ObservationGroup

    // A set-up with a Backsight element holds its rows back until they show
    // whether the backsight was also observed (its RawObservation then
    // stands for it) or not (the element's own row goes first).
    bool m_holding = false;
    std::vector<Row> m_held;

    bool m_inObservation = false;
    Row m_row;
    std::string m_target;
    std::string m_setupRef;
    bool m_backsightPurpose = false;
    std::string m_hd, m_dh;  // horizontal distance and height difference, reduced
    bool m_inBacksight = false;

    std::vector<KnownPoint> m_points;
};

void LandXmlReader::readUnits(pugi::xml_node node) {
    if (const char* a = attribute(node, "angularUnit")) {
        bool known = false;
        for (const auto& s : kAngleSpellings)
            if (s.text == a) m_angle = s.unit, known = true;
        if (!known) {
            m_angle = XmlAngle::Degrees;
            m_frame.note("angularUnit=\"" + std::string(a) + "\"" + std::string(kNoteUnknownAngles));
        }
    }
    if (const char* l = attribute(node, "linearUnit")) {
        bool known = false;
        for (const auto& s : kLengthSpellings)
            if (s.text == l) m_metres = s.metres, known = true;
        if (!known) {
            m_metres = 1.0L;
            m_frame.note("linearUnit=\"" + std::string(l) + "\"" + std::string(kNoteUnknownLengths));
        }
        if (m_metres == kMetresPerFoot) m_frame.note(kFeetConvertedNote);
        if (m_metres == kMetresPerUsSurveyFoot) m_frame.note(kUsFeetConvertedNote);
    }
}

// An angle in the file's unit as a D.MMSS cell; empty when it is no number.
std::string LandXmlReader::angle(std::string_view value) {
    auto v = parseNumber(value);
    if (!v) return {};
    long double degrees = *v;
    switch (m_angle) {
    case XmlAngle::Degrees: break;
    case XmlAngle::Radians: degrees = *v * 180.0L / 3.14159265358979323846264338327950288L; break;
    case XmlAngle::Grads: degrees = angleToDegrees(*v, AngleUnit::Gon); break;
    case XmlAngle::Dms: degrees = angleToDegrees(*v, AngleUnit::Dms); break;
    }
    return degreesToDmsCell(degrees);
}

// A length in the file's unit as metres with three decimals; `missing` when
// it is no number.
std::string LandXmlReader::length(std::string_view value, std::string_view missing) {
    auto v = parseNumber(value);
    if (!v) return std::string(missing);
    return formatFixed(*v * m_metres, 3);
}

void LandXmlReader::start(std::string_view name, pugi::xml_node node) {
    if (name == "RawObservation") {
        startObservation(node);
    } else if (name == "TargetPoint" && m_inObservation) {
        const char* ref = attribute(node, "pntRef");
        if (!ref) ref = attribute(node, "name");
        m_target = text(ref);
    } else if (name == "InstrumentSetup") {
        Setup s;
        s.id = text(attribute(node, "id"));
        s.name = text(attribute(node, "stationName"));
        s.height = length(text(attribute(node, "instrumentHeight")));
        if (const char* d = attribute(node, "desc"); d && *d) s.code = d;
        m_setupById.emplace(s.id, m_setups.size());  // the first of an id wins
        m_setups.push_back(std::move(s));
        m_inSetup = true;
    } else if (name == "InstrumentPoint" && m_inSetup) {
        const char* ref = attribute(node, "pntRef");
        if (!ref) ref = attribute(node, "name");
        if (m_setups.back().name.empty()) m_setups.back().name = text(ref);
    } else if (name == "Backsight" && m_inSetup) {
        Setup& s = m_setups.back();
        s.hasBacksight = true;
        s.backsight = {"", std::string(kFaceLeft), angle(text(attribute(node, "circle"))), "", "-",
                       length(text(attribute(node, "targetHeight"))), "-", std::string(kBacksight), "-"};
        m_inBacksight = true;
    } else if (name == "BacksightPoint" && m_inBacksight) {
        const char* ref = attribute(node, "pntRef");
        if (!ref) ref = attribute(node, "name");
        m_setups.back().backsight[0] = text(ref);
    } else if (name == "ObservationGroup") {
        m_groupSetup = text(attribute(node, "setupID"));
    } else if (name == "CgPoint") {
        KnownPoint p;
        p.name = text(attribute(node, "name"));
        p.code = text(attribute(node, "code"));
        p.pntRef = text(attribute(node, "pntRef"));
        p.coordinates = node.child_value();
        m_points.push_back(std::move(p));
    } else if (name == "Metric" || name == "Imperial") {
        readUnits(node);
    } else if (name == "Project") {
        if (const char* n = attribute(node, "name")) m_frame.setJobName(n);
    } else if (name == "InstrumentDetails") {
        std::string instrument(text(attribute(node, "manufacturer")));
        std::string_view model = text(attribute(node, "model"));
        if (!instrument.empty() && !model.empty()) instrument += ' ';
        instrument += model;
        if (!instrument.empty()) m_frame.setInstrumentName(instrument);
    }
}

void LandXmlReader::end(std::string_view name) {
    if (name == "RawObservation") {
        if (m_inObservation) finishObservation();
    } else if (name == "InstrumentSetup") {
        m_inSetup = false;
    } else if (name == "Backsight") {
        m_inBacksight = false;
    } else if (name == "ObservationGroup") {
        m_groupSetup.clear();
    }
}

void LandXmlReader::startObservation(pugi::xml_node node) {
    m_inObservation = true;
    m_target.clear();
    const char* setup = attribute(node, "setupID");
    m_setupRef = setup ? std::string(setup) : m_groupSetup;
    m_backsightPurpose = text(attribute(node, "purpose")) == kPurposeBacksight;
    const bool right = text(attribute(node, "directFace")) == "false";
    Row& r = m_row;
    r[1] = right ? kFaceRight : kFaceLeft;
    r[2] = angle(text(attribute(node, "horizAngle")));
    r[3] = angle(text(attribute(node, "zenithAngle")));
    r[4] = length(text(attribute(node, "slopeDistance")));
    r[5] = length(text(attribute(node, "targetHeight")));
    r[6] = "-";
    r[7] = m_backsightPurpose ? kBacksight : kPicket;
    const char* desc = attribute(node, "desc");
    r[8] = desc && *desc ? desc : "-";
    m_hd.clear();
    m_dh.clear();
    if (r[3].empty() && r[4] == "-") {
        // Reduced values: the grid gets the zenith angle and slope distance
        // they stand for.
        m_hd = length(text(attribute(node, "horizDistance")), "");
        m_dh = length(text(attribute(node, "vertDistance")), "");
    }
}

void LandXmlReader::finishObservation() {
    m_inObservation = false;
    Row& r = m_row;
    r[0] = m_target;
    if (!m_hd.empty() && !m_dh.empty()) {
        if (auto p = HdToZenith(r[1], m_hd, m_dh)) {
            r[3] = p->angle;
            r[4] = p->slope;
        }
    }
    // Without a set-up of its own an observation belongs to the last one.
    if (!m_setupRef.empty()) {
        enterSetup(m_setupRef);
    } else if (!m_current && m_nextToEmit < m_setups.size()) {
        enterSetup(m_setups.back().id);
    }
    if (m_holding && m_backsightPurpose && m_current && r[0] == m_setups[*m_current].backsight[0]) {
        flushHeld(false);
    }
    emitRow(r);
}

// Set-ups come into the grid in file order, each right before its first
// observation; those without observations in their place among them, and
// any left at the end of the file.
void LandXmlReader::enterSetup(const std::string& id) {
    if (m_current && m_setups[*m_current].id == id) return;
    auto it = m_setupById.find(id);
    if (it == m_setupById.end()) return;  // an unknown set-up: the rows stay with the current one
    size_t index = it->second;
    if (m_current == index) return;
    while (m_nextToEmit < index) {
        size_t next = m_nextToEmit++;
        if (!m_setups[next].emitted) emitStation(next);
    }
    if (m_nextToEmit == index) ++m_nextToEmit;
    emitStation(index);
}

void LandXmlReader::emitStation(size_t index) {
    if (m_holding) flushHeld(true);
    m_current = index;
    Setup& s = m_setups[index];
    s.emitted = true;
    m_frame.fillRow({s.name, "", "", "", "", "", s.height, kStation, s.code});
    m_frame.nextRow();
    m_holding = s.hasBacksight;
}

void LandXmlReader::emitRow(const Row& row) {
    if (m_holding) {
        m_held.push_back(row);
        return;
    }
    std::string_view cells[9];
    for (size_t i = 0; i < 9; ++i) cells[i] = row[i];
    m_frame.fillRow(std::span<const std::string_view>(cells, 9));
    m_frame.nextRow();
}

// Ends holding back: the Backsight element's row first when `keepBacksight`,
// then the rows held.
void LandXmlReader::flushHeld(bool keepBacksight) {
    m_holding = false;
    if (keepBacksight && m_current) emitRow(m_setups[*m_current].backsight);
    for (const Row& r : m_held) emitRow(r);
    m_held.clear();
}

// "N E Z" or "N E"; a CgPoint that only refers to another by pntRef takes
// that one's coordinates, and one without a name of its own stands for the
// point it refers to, which has a row already.
void LandXmlReader::finishCoordinates() {
    std::unordered_map<std::string_view, size_t> byName;
    for (size_t i = 0; i < m_points.size(); ++i)
        if (!m_points[i].name.empty() && !trim(m_points[i].coordinates).empty())
            byName.emplace(m_points[i].name, i);
    TextGrid& g = m_frame.coordinates();
    int row = 1;
    for (const KnownPoint& p : m_points) {
        std::string_view coordinates = p.coordinates;
        if (trim(coordinates).empty()) {
            if (p.name.empty() || p.pntRef.empty()) continue;
            auto it = byName.find(p.pntRef);
            if (it == byName.end()) continue;
            coordinates = m_points[it->second].coordinates;
        }
        std::string_view values[3];
        int count = 0;
        size_t i = 0;
        while (count < 3) {
            while (i < coordinates.size() && (coordinates[i] == ' ' || coordinates[i] == '\t' ||
                                              coordinates[i] == '\n' || coordinates[i] == '\r'))
                ++i;
            if (i >= coordinates.size()) break;
            size_t from = i;
            while (i < coordinates.size() && coordinates[i] != ' ' && coordinates[i] != '\t' &&
                   coordinates[i] != '\n' && coordinates[i] != '\r')
                ++i;
            values[count++] = coordinates.substr(from, i - from);
        }
        if (row >= g.rowCount()) g.setRowCount(row + 1);
        std::string number = formatInt(row);
        std::string code = p.code.empty() ? std::string("-") : p.code;
        g.setRow(row, {number, p.name.empty() ? p.pntRef : p.name, length(values[0], ""),
                       length(values[1], ""), kWorking, length(values[2]), kWorking, code});
        ++row;
    }
    m_frame.setCoordinateRows(row);
}

void LandXmlReader::walk(pugi::xml_node top) {
    pugi::xml_node node = top;
    for (;;) {
        const std::string_view name = localName(node.name());
        const bool read = node.type() == pugi::node_element && isReadElement(name);
        if (read) start(name, node);
        if (read && node.first_child()) {
            node = node.first_child();
            continue;
        }
        // The node is done, and so is every ancestor whose last child it is.
        for (;;) {
            if (isRead(node)) end(localName(node.name()));
            if (node == top) return;
            if (node.next_sibling()) {
                node = node.next_sibling();
                break;
            }
            node = node.parent();
        }
    }
}

void LandXmlReader::run(const pugi::xml_document& doc) {
    if (pugi::xml_node root = doc.document_element()) walk(root);
    while (m_nextToEmit < m_setups.size()) {
        size_t next = m_nextToEmit++;
        if (!m_setups[next].emitted) emitStation(next);
    }
    if (m_holding) flushHeld(true);
    finishCoordinates();
}

// ---- writing

// Text for an attribute value or element content: the five characters XML
// reserves as references, line ends and tabs as character references so that
// they survive attribute normalisation, and the control characters XML 1.0
// cannot hold as "?".
void appendEscaped(std::string& out, std::string_view s) {
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        case '\t': out += "&#9;"; break;
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        default: out += static_cast<unsigned char>(c) < 0x20 ? '?' : c; break;
        }
    }
}

void appendAttribute(std::string& out, std::string_view name, std::string_view value) {
    out += ' ';
    out += name;
    out += "=\"";
    appendEscaped(out, value);
    out += '"';
}

// A length cell as written: its number text, or nothing with a protocol line.
bool appendLength(std::string& out, SaveFrame& frame, std::string_view name, std::string_view cell,
                  int row, std::string_view suffix) {
    std::string_view t = trim(cell);
    if (!cellValue(t)) {
        if (row > 0) frame.report(row, suffix);
        return false;
    }
    appendAttribute(out, name, t);
    return true;
}

// A D.MMSS cell as decimal degrees, or nothing with a protocol line.
void appendAngle(std::string& out, SaveFrame& frame, std::string_view name, std::string_view cell, int row,
                 std::string_view suffix) {
    auto v = cellValue(cell);
    if (!v) {
        frame.report(row, suffix);
        return;
    }
    appendAttribute(out, name, formatFixed(DmsToDeg(*v), kDegreeDecimals));
}

bool hasCode(std::string_view code) { return !trim(code).empty() && trim(code) != "-"; }

std::tm systemLocalTime() {
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    return t;
}

std::string twoDigits(int v) { return std::string(1, char('0' + v / 10 % 10)) + char('0' + v % 10); }

}  // namespace

bool isWellFormedXml(std::string_view bytes, std::string& reason, std::shared_ptr<void>& parsed) {
    auto doc = std::make_shared<pugi::xml_document>();
    pugi::xml_parse_result result = doc->load_buffer(bytes.data(), bytes.size());
    if (!result) {
        size_t at = std::min(bytes.size(), size_t(result.offset > 0 ? result.offset : 0));
        long long line = 1;
        for (size_t i = 0; i < at; ++i) line += bytes[i] == '\n';
        reason = "XML: ";
        reason += result.description();
        reason += ", строка " + formatInt(line);
        return false;
    }
    parsed = std::move(doc);
    return true;
}

void LoadLandXML(LoadFrame& frame) {
    // The tree the frame's check made; parsed here when the frame had none.
    std::shared_ptr<pugi::xml_document> doc = std::static_pointer_cast<pugi::xml_document>(frame.takeParsed());
    if (!doc) {
        doc = std::make_shared<pugi::xml_document>();
        if (!doc->load_buffer(frame.bytes().data(), frame.bytes().size())) return;
    }
    LandXmlReader reader(frame);
    reader.run(*doc);
}

bool SaveLandXML(const WriteInput& in) {
    SaveFrame frame(in.output, in.options);
    if (!frame.ok()) return false;
    const TextGrid& coords = in.doc.CoordGrid;
    const TextGrid& g = in.doc.StringGrid;
    const bool reduced = in.doc.ReducedView;
    const std::tm now = in.clock ? in.clock() : systemLocalTime();

    std::string line;
    frame.line(kHead);
    line = kRootOpen;
    line += " date=\"" + formatInt(now.tm_year + 1900) + "-" + twoDigits(now.tm_mon + 1) + "-" +
            twoDigits(now.tm_mday) + "\"";
    line += " time=\"" + twoDigits(now.tm_hour) + ":" + twoDigits(now.tm_min) + ":" + twoDigits(now.tm_sec) + "\">";
    frame.line(line);
    for (std::string_view u : kUnits) frame.line(u);
    if (!in.doc.JobName.empty()) {
        line = " <Project";
        appendAttribute(line, "name", in.doc.JobName);
        line += "/>";
        frame.line(line);
    }
    frame.line(kApplication);

    // Known points with a name and both plane coordinates.
    if (coords.enabled) {
        bool open = false;
        for (int r = 1; r < coords.rowCount(); ++r) {
            std::string_view name = coords.cell(ColPoint, r);
            std::string_view x = trim(coords.cell(2, r)), y = trim(coords.cell(3, r)), h = trim(coords.cell(5, r));
            if (name.empty() || !cellValue(x) || !cellValue(y)) continue;
            if (!open) frame.line(" <CgPoints>");
            open = true;
            line = "  <CgPoint";
            appendAttribute(line, "name", name);
            if (hasCode(coords.cell(7, r))) appendAttribute(line, "code", trim(coords.cell(7, r)));
            line += '>';
            line += x;
            line += ' ';
            line += y;
            if (cellValue(h)) {
                line += ' ';
                line += h;
            }
            line += "</CgPoint>";
            frame.line(line);
        }
        if (open) frame.line(" </CgPoints>");
    }

    frame.line(" <Survey>");
    if (g.enabled) {
        bool groupOpen = false;
        std::string setupId;  // of the last station row
        int setups = 0;
        for (int r = 1; r < g.rowCount(); ++r) {
            std::string_view cells[kMeasurementColumns];
            g.rowViews(r, cells);
            if (cells[ColStatus] == kStation) {
                if (groupOpen) frame.line("  </ObservationGroup>");
                groupOpen = false;
                setupId = "s" + formatInt(++setups);
                line = "  <InstrumentSetup";
                appendAttribute(line, "id", setupId);
                appendAttribute(line, "stationName", cells[ColPoint]);
                if (cells[ColInstrument] != "-")
                    appendLength(line, frame, "instrumentHeight", cells[ColInstrument], r, kSuffixInstrument);
                if (hasCode(cells[ColCode])) appendAttribute(line, "desc", trim(cells[ColCode]));
                line += '>';
                frame.line(line);
                line = "   <InstrumentPoint";
                appendAttribute(line, "pntRef", cells[ColPoint]);
                line += "/>";
                frame.line(line);
                // The first backsight row of the station, if it has one.
                for (int b = r + 1; b < g.rowCount() && g.cell(ColStatus, b) != kStation; ++b) {
                    if (g.cell(ColStatus, b) != kBacksight) continue;
                    line = "   <Backsight";
                    if (auto v = cellValue(g.cell(ColHz, b)))
                        appendAttribute(line, "circle", formatFixed(DmsToDeg(*v), kDegreeDecimals));
                    if (cellValue(g.cell(ColReflector, b))) appendAttribute(line, "targetHeight", trim(g.cell(ColReflector, b)));
                    line += '>';
                    frame.line(line);
                    line = "    <BacksightPoint";
                    appendAttribute(line, "pntRef", g.cell(ColPoint, b));
                    line += "/>";
                    frame.line(line);
                    frame.line("   </Backsight>");
                    break;
                }
                frame.line("  </InstrumentSetup>");
                frame.rowDone(r);
                continue;
            }
            if (!groupOpen) {
                line = "  <ObservationGroup";
                appendAttribute(line, "id", "g" + formatInt(setups));
                if (!setupId.empty()) appendAttribute(line, "setupID", setupId);
                line += '>';
                frame.line(line);
                groupOpen = true;
            }
            line = "   <RawObservation";
            if (!setupId.empty()) appendAttribute(line, "setupID", setupId);
            appendAttribute(line, "purpose", cells[ColStatus] == kBacksight ? kPurposeBacksight : kPurposeNormal);
            if (cells[ColFace] == kFaceRight) appendAttribute(line, "directFace", "false");
            if (cells[ColReflector] != "-")
                appendLength(line, frame, "targetHeight", cells[ColReflector], r, kSuffixReflector);
            if (!cells[ColHz].empty()) appendAngle(line, frame, "horizAngle", cells[ColHz], r, kSuffixHz);
            if (reduced) {
                appendLength(line, frame, "horizDistance", cells[ColV], r, kSuffixV);
                appendLength(line, frame, "vertDistance", cells[ColDist], r, kSuffixDist);
            } else {
                if (!cells[ColV].empty()) appendAngle(line, frame, "zenithAngle", cells[ColV], r, kSuffixV);
                if (cells[ColDist] != "-")
                    appendLength(line, frame, "slopeDistance", cells[ColDist], r, kSuffixDist);
            }
            if (hasCode(cells[ColCode])) appendAttribute(line, "desc", trim(cells[ColCode]));
            line += '>';
            if (!cells[ColPoint].empty()) {
                line += "<TargetPoint";
                appendAttribute(line, "pntRef", cells[ColPoint]);
                line += "/>";
            }
            line += "</RawObservation>";
            frame.line(line);
            frame.rowDone(r);
        }
        if (groupOpen) frame.line("  </ObservationGroup>");
    }
    frame.line(" </Survey>");
    frame.line("</LandXML>");
    return frame.finish();
}

}  // namespace ostrel
