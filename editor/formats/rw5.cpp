// Raw data files of a field data collector (".rw5"): one record a line, the
// record's kind before its first ",", then fields separated by ",",
// each a two-character key and its value; a note ("--" and the rest of the
// line, commas included) ends a record, and a line that begins with "--" is a
// comment.
//
//   MO,AD0,UN1,SF1.00000000,EC0,EO0.0,AU0
//   OC,OP1,N 5000.000,E 5000.000,EL100.000,--ST
//   BK,OP1,BP2,BS0.0000,BC0.0000
//   LS,HI1.500,HR1.800
//   SS,OP1,FP3,AR45.3030,ZE90.1500,SD25.123,--KR
//
// MO gives the units: UN 0 feet, 1 metres, 2 US survey feet; AU 0 degrees
// written as D.MMSS like the grid, 1 gon. Without an MO record the values are
// metres and D.MMSS. OC is a set-up on an occupied point (with its
// coordinates, if known), BK its backsight with the circle reading BC (a BD or
// BR shot on that point right after it stands for it), LS the instrument
// height HI and the rod height HR of the shots that follow. SS and
// TR are side shots and traverse shots, FD and FR foresights on face left and
// right, BD and BR backsights on face left and right: each with its target
// FP, the angle right AR, the zenith angle ZE and the slope distance SD. SP
// stores a point with coordinates.
#include "formats/rw5.h"

#include <optional>
#include <string>
#include <string_view>

#include "core/cells.h"
#include "core/codec.h"
#include "core/document.h"
#include "core/files.h"
#include "core/loadframe.h"
#include "core/numbers.h"

namespace ostrel {

namespace {

// ---- record kinds
constexpr std::string_view kModeKind = "MO";
constexpr std::string_view kJobKind = "JB";
constexpr std::string_view kOccupiedKind = "OC";
constexpr std::string_view kBacksightKind = "BK";
constexpr std::string_view kHeightsKind = "LS";
constexpr std::string_view kStoredPointKind = "SP";
constexpr std::string_view kCommentStart = "--";

struct ShotKind {
    std::string_view kind;
    bool backsight;
    bool faceRight;
};
// Records that observe a target.
constexpr ShotKind kShotKinds[] = {
    {"SS", false, false}, {"TR", false, false}, {"FD", false, false},
    {"FR", false, true},  {"BD", true, false},  {"BR", true, true},
};

// ---- field keys
constexpr std::string_view kUnitsKey = "UN";       // MO: 0 feet, 1 metres, 2 US survey feet
constexpr std::string_view kAngleUnitKey = "AU";   // MO: 0 D.MMSS, 1 gon
constexpr std::string_view kJobNameKey = "NM";     // JB
constexpr std::string_view kOccupiedKey = "OP";    // OC
constexpr std::string_view kBackPointKey = "BP";   // BK
constexpr std::string_view kBackCircleKey = "BC";  // BK
constexpr std::string_view kHeightKey = "HI";      // LS
constexpr std::string_view kRodKey = "HR";         // LS
constexpr std::string_view kTargetKey = "FP";      // shots
constexpr std::string_view kAngleKey = "AR";
constexpr std::string_view kZenithKey = "ZE";
constexpr std::string_view kSlopeKey = "SD";
constexpr std::string_view kPointKey = "PN";       // SP
constexpr std::string_view kNorthKey = "N ";
constexpr std::string_view kEastKey = "E ";
constexpr std::string_view kElevationKey = "EL";

// Import protocol lines.
constexpr std::string_view kNoteSkippedBefore = "Записи ";
constexpr std::string_view kNoteSkippedAfter = " не прочитаны";

// The fields of one record after its kind.
class Record {
public:
    explicit Record(std::string_view line) {
        size_t note = line.find(",--");
        if (note != std::string_view::npos) {
            m_note = line.substr(note + 3);
            line = line.substr(0, note);
        }
        size_t comma = line.find(',');
        m_fields = comma == std::string_view::npos ? std::string_view() : line.substr(comma + 1);
    }

    // The value of the first field with this key, blanks around dropped;
    // nothing without one.
    std::optional<std::string_view> value(std::string_view key) const {
        std::string_view rest = m_fields;
        while (!rest.empty()) {
            size_t comma = rest.find(',');
            std::string_view f = rest.substr(0, comma);
            if (f.substr(0, 2) == key) return trim(f.substr(2));
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
        return std::nullopt;
    }
    std::string_view text(std::string_view key) const { return value(key).value_or(std::string_view()); }

    // The note as a code cell; "-" without one.
    std::string code() const {
        std::string_view n = trim(m_note);
        return n.empty() ? std::string("-") : field(n);
    }

private:
    std::string_view m_fields;
    std::string_view m_note;
};

class Rw5Reader {
public:
    explicit Rw5Reader(LoadFrame& frame) : m_frame(frame) {}
    void run();

private:
    void readMode(const Record& r);
    void readOccupied(const Record& r);
    void readBacksight(const Record& r);
    void readHeights(const Record& r);
    void readShot(const Record& r, const ShotKind& kind);
    void addPoint(std::string_view name, const Record& r);
    // The backsight a BK record named, unless a BD or BR shot on the same
    // point follows it: that shot is the backsight then.
    void flushBacksight();
    // A length as metres with three decimals; `missing` when it is no number.
    std::string length(std::string_view t, std::string_view missing = "-");
    // An angle as a D.MMSS cell; empty when it is no number.
    std::string angle(std::string_view t);
    void skipped(std::string_view kind);

    LoadFrame& m_frame;
    long double m_metres = 1.0L;
    AngleUnit m_angleUnit = AngleUnit::Dms;
    std::string m_rod = "-";         // HR of the shots that follow
    std::string m_pendingHeight;     // HI read before the set-up it belongs to
    int m_stationRow = 0;            // the current set-up's row, 0 before the first
    bool m_stationHasRows = false;   // shots were read after it
    bool m_backsightHeld = false;    // a BK record waits for the next shot
    std::string m_backsightName, m_backsightCircle;
    int m_coordRow = 1;
};

std::string Rw5Reader::length(std::string_view t, std::string_view missing) {
    auto v = parseNumber(t);
    if (!v) return std::string(missing);
    return formatFixed(*v * m_metres, 3);
}

std::string Rw5Reader::angle(std::string_view t) {
    auto v = parseNumber(t);
    if (!v) return {};
    return degreesToDmsCell(angleToDegrees(*v, m_angleUnit));
}

void Rw5Reader::skipped(std::string_view kind) {
    m_frame.note(std::string(kNoteSkippedBefore) + field(kind) + std::string(kNoteSkippedAfter));
}

void Rw5Reader::readMode(const Record& r) {
    if (auto un = r.value(kUnitsKey)) {
        if (*un == "0") {
            m_metres = kMetresPerFoot;
            m_frame.note(kFeetConvertedNote);
        } else if (*un == "2") {
            m_metres = kMetresPerUsSurveyFoot;
            m_frame.note(kUsFeetConvertedNote);
        } else {
            m_metres = 1.0L;
        }
    }
    if (auto au = r.value(kAngleUnitKey)) {
        m_angleUnit = *au == "1" ? AngleUnit::Gon : AngleUnit::Dms;
        if (m_angleUnit == AngleUnit::Gon)
            m_frame.note(anglesConvertedNote(AngleUnit::Gon));
    }
}

void Rw5Reader::readOccupied(const Record& r) {
    flushBacksight();
    std::string name = field(r.text(kOccupiedKey));
    std::string height = m_pendingHeight.empty() ? std::string("-") : m_pendingHeight;
    m_pendingHeight.clear();
    m_stationRow = m_frame.row();
    m_stationHasRows = false;
    m_frame.fillRow({name, "", "", "", "", "", height, kStation, r.code()});
    m_frame.nextRow();
    if (r.value(kNorthKey) && r.value(kEastKey)) addPoint(name, r);
}

void Rw5Reader::readBacksight(const Record& r) {
    flushBacksight();
    m_backsightHeld = true;
    m_backsightName = field(r.text(kBackPointKey));
    m_backsightCircle = angle(r.text(kBackCircleKey));
}

// The rod height is the one in force when the backsight's row is made: an LS
// record right after BK gives it.
void Rw5Reader::flushBacksight() {
    if (!m_backsightHeld) return;
    m_backsightHeld = false;
    m_frame.fillRow({m_backsightName, kFaceLeft, m_backsightCircle, "", "-", m_rod, "-", kBacksight, "-"});
    m_frame.nextRow();
}

// A height read before any shot of the set-up is its instrument height; one
// read later (or before the first set-up) waits for the next set-up.
void Rw5Reader::readHeights(const Record& r) {
    if (auto hr = r.value(kRodKey)) m_rod = length(*hr);
    if (auto hi = r.value(kHeightKey)) {
        std::string height = length(*hi);
        if (m_stationRow > 0 && !m_stationHasRows)
            m_frame.grid().setCell(ColInstrument, m_stationRow, height);
        else
            m_pendingHeight = height;
    }
}

void Rw5Reader::readShot(const Record& r, const ShotKind& kind) {
    std::string_view target = r.text(kTargetKey);
    if (target.empty()) target = r.text(kBackPointKey);
    if (m_backsightHeld && kind.backsight && field(target) == m_backsightName) m_backsightHeld = false;
    flushBacksight();
    m_frame.fillRow({field(target), kind.faceRight ? kFaceRight : kFaceLeft, angle(r.text(kAngleKey)),
                     angle(r.text(kZenithKey)), length(r.text(kSlopeKey)), m_rod, "-",
                     kind.backsight ? kBacksight : kPicket, r.code()});
    m_frame.nextRow();
    m_stationHasRows = true;
}

void Rw5Reader::addPoint(std::string_view name, const Record& r) {
    TextGrid& g = m_frame.coordinates();
    if (m_coordRow >= g.rowCount()) g.setRowCount(m_coordRow + 1);
    std::string number = formatInt(m_coordRow);
    g.setRow(m_coordRow, {number, name, length(r.text(kNorthKey), ""), length(r.text(kEastKey), ""), kWorking,
                          length(r.text(kElevationKey)), kWorking, r.code()});
    ++m_coordRow;
}

void Rw5Reader::run() {
    for (std::string_view line : m_frame.lines()) {
        const int rowBefore = m_frame.row();
        std::string_view t = trimLeft(line);
        std::string_view kind = trim(t.substr(0, t.find(',')));
        if (t.empty() || t.substr(0, 2) == kCommentStart) {
            // nothing to read
        } else if (kind == kModeKind) {
            readMode(Record(t));
        } else if (kind == kJobKind) {
            if (auto job = Record(t).value(kJobNameKey)) m_frame.setJobName(field(*job));
        } else if (kind == kOccupiedKind) {
            readOccupied(Record(t));
        } else if (kind == kBacksightKind) {
            readBacksight(Record(t));
        } else if (kind == kHeightsKind) {
            readHeights(Record(t));
        } else if (kind == kStoredPointKind) {
            Record r(t);
            addPoint(field(r.text(kPointKey)), r);
        } else {
            const ShotKind* shot = nullptr;
            for (const ShotKind& s : kShotKinds)
                if (kind == s.kind) shot = &s;
            if (shot) readShot(Record(t), *shot);
            else skipped(kind);
        }
        if (m_frame.row() == rowBefore) m_frame.progress();
    }
    flushBacksight();
    m_frame.setCoordinateRows(m_coordRow);
}

}  // namespace

void LoadRW5(LoadFrame& frame) {
    Rw5Reader reader(frame);
    reader.run();
}

}  // namespace ostrel
