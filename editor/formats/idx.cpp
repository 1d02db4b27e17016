// Leica IDX jobs: named blocks, each opened by a line with the block name and
// closed by an "END" line. Records inside a block separate their fields by ","
// and a tab and put texts in double quotes:
//
//   DATABASE
//   \tPOINTS(PointNo, PointID, East, North, Elevation, Code, Date, CLASS)
//   \t\t1,\t"ST1",\t1000.000,\t2000.000,\t100.000,\t"TREE",\t...,\tFIX;
//   \tTHEMINFO(...)
//   ...
//   THEODOLITE
//   \tCONFIGS(...)
//   \t\t"TCR705",...
//   \tSETUP(...)
//   \t\tSTN_NO\t1
//   \t\tSTN_ID\t"ST1"
//   \t\tINST_H\t1.550
//   \tEND SETUP
//   \tSLOPE(...)
//   \t\t2,\t"P2",\t1,\t123.4530,\t90.1234,\t45.678,\t1.600,\t...;
//   \tEND SLOPE
//   END THEODOLITE
//
// Of the whole job the reader takes the project name, the point list (FIX
// points become coordinate rows; every point lends its code to the code list),
// the instrument name, the station setups and the slope observations, all face
// left. Block names inside the instrument part are expected indented by one
// tab: they are looked for from the second character on.
#include "formats/idx.h"

#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "core/cells.h"
#include "core/codec.h"
#include "core/loadframe.h"
#include "core/numbers.h"

namespace ostrel {

namespace {

constexpr std::string_view kProjectBlock = "PROJECT";       // next line: "job name"
constexpr std::string_view kPointBlock = "POINTS";          // point records follow
constexpr std::string_view kThemeBlock = "THEMINFO";        // ends the point records
constexpr std::string_view kInstrumentPart = "THEODOLITE";  // first 14 characters
constexpr std::string_view kInstrumentEnd = "END THEODOLITE";
constexpr size_t kInstrumentWidth = 14;
constexpr std::string_view kConfigBlock = "CONFIGS";  // next line: "instrument"
constexpr std::string_view kSetupBlock = "SETUP";
constexpr std::string_view kSlopeBlock = "SLOPE";
constexpr size_t kInnerNameFrom = 2, kInnerNameTo = 8;  // 1-based, inclusive
constexpr std::string_view kSetupEnd = "END SE";        // first six, trimmed
constexpr std::string_view kSlopeEnd = "END SLOPE";     // characters 2 to 10
constexpr size_t kSlopeEndFrom = 2, kSlopeEndTo = 10;
constexpr std::string_view kFixClass = "FIX";          // point class before ";"
constexpr std::string_view kStationNumber = "STN_NO";  // setup keywords, 6 wide
constexpr std::string_view kStationName = "STN_ID";
constexpr std::string_view kInstrumentHeight = "INST_H";
constexpr size_t kInstrumentHeightWidth = 5;  // characters taken as they are

bool isBlankOrTab(char c) { return c == ' ' || c == '\t'; }

std::string_view trimLeft(std::string_view s) {
    while (!s.empty() && isBlankOrTab(s.front())) s.remove_prefix(1);
    return s;
}

std::string_view trim(std::string_view s) {
    s = trimLeft(s);
    while (!s.empty() && isBlankOrTab(s.back())) s.remove_suffix(1);
    return s;
}

// Characters from..to (1-based, inclusive), clipped to the text.
std::string_view chars(std::string_view s, size_t from, size_t to) {
    if (from > s.size()) return {};
    return s.substr(from - 1, to - from + 1);
}

// The text before the first `c`; the whole text when there is none.
std::string_view before(std::string_view s, char c) { return s.substr(0, s.find(c)); }

// The text after the first `c`; empty when there is none.
std::string_view after(std::string_view s, char c) {
    size_t p = s.find(c);
    return p == std::string_view::npos ? std::string_view() : s.substr(p + 1);
}

// The text between the next two double quotes from `from` on, and the
// position after the closing one; false when there are not two.
bool findQuoted(std::string_view s, size_t from, std::string_view& text, size_t& end) {
    size_t open = s.find('"', from);
    if (open == std::string_view::npos) return false;
    size_t close = s.find('"', open + 1);
    if (close == std::string_view::npos) return false;
    text = s.substr(open + 1, close - open - 1);
    end = close + 1;
    return true;
}

// The text between the first two double quotes; empty when there are not two.
std::string_view quoted(std::string_view s) {
    std::string_view text;
    size_t end = 0;
    return findQuoted(s, 0, text, end) ? text : std::string_view();
}

// Comma-ended fields that follow the quoted name of a record. When the record
// has no quoted name, its second field stands in for it.
class Fields {
public:
    explicit Fields(std::string_view record) {
        std::string_view name;
        size_t start = 0;
        if (!findQuoted(record, 0, name, start)) {
            start = record.find(',');
            if (start == std::string_view::npos) return;
            ++start;
        }
        // The name's own field ends at the next comma.
        size_t comma = record.find(',', start);
        if (comma != std::string_view::npos) m_rest = record.substr(comma + 1);
    }
    // The next field with blanks and tabs around it removed; empty past the end.
    std::string_view next() {
        size_t comma = m_rest.find(',');
        std::string_view f = m_rest.substr(0, comma);
        m_rest = comma == std::string_view::npos ? std::string_view() : m_rest.substr(comma + 1);
        return trim(f);
    }

private:
    std::string_view m_rest;
};

// Name of a top-level block: the trimmed line cut before its first "(".
std::string_view blockName(std::string_view line) { return before(trim(line), '('); }

bool isThemeLine(std::string_view line) {
    std::string_view t = trim(line);
    return t.find('(') != std::string_view::npos && before(t, '(') == kThemeBlock;
}

std::string_view instrumentMark(std::string_view line) {
    return trim(chars(line, 1, kInstrumentWidth));
}

// Name of a block inside the instrument part, read from the second character.
std::string_view innerName(std::string_view line) {
    return trim(chars(before(line, '('), kInnerNameFrom, kInnerNameTo));
}

// Point numbers are compared without regard to letter case.
std::string numberKey(std::string_view number) { return lowerCase(fromCp1251(number)); }

// Point number keys and their codes; the first entry of a key stays. A job
// lists a million points, so the texts live in one buffer and the table is
// one array probed in place: a node per point would cost an allocation each
// and, on every lookup, a division and a cache miss per link. A
// std::unordered_map<std::string, std::string> in its place made the load of
// a million-point job take 1.8 times as long (bench/README.md).
class CodeTable {
public:
    // Adds `code` under `key` unless the key is there already.
    void emplace(std::string_view key, std::string_view code) {
        if (m_used * 2 >= m_size) grow();
        size_t hash = std::hash<std::string_view>{}(key);
        size_t i = hash & m_mask;
        for (; m_slots[i].used; i = (i + 1) & m_mask)
            if (m_slots[i].hash == hash && text(m_slots[i].key) == key) return;
        Piece k = store(key), c = store(code);
        m_slots[i] = {hash, k, c, true};
        ++m_used;
    }
    // The code under `key`, or nothing.
    std::optional<std::string_view> find(std::string_view key) const {
        if (m_size == 0) return std::nullopt;
        size_t hash = std::hash<std::string_view>{}(key);
        for (size_t i = hash & m_mask; m_slots[i].used; i = (i + 1) & m_mask)
            if (m_slots[i].hash == hash && text(m_slots[i].key) == key) return text(m_slots[i].code);
        return std::nullopt;
    }

private:
    struct Piece {
        size_t at = 0, size = 0;
    };
    // All zero is an unused slot, so a new table comes zeroed from calloc
    // and its pages are touched only as it fills.
    struct Slot {
        size_t hash;
        Piece key, code;
        bool used;
    };
    struct Free {
        void operator()(Slot* p) const { std::free(p); }
    };
    using Slots = std::unique_ptr<Slot[], Free>;

    Piece store(std::string_view t) {
        Piece p{m_text.size(), t.size()};
        m_text += t;
        return p;
    }
    std::string_view text(Piece p) const { return std::string_view(m_text).substr(p.at, p.size); }

    void grow() {
        size_t oldSize = m_size;
        m_size = m_size == 0 ? 1024 : m_size * 2;
        Slots old(static_cast<Slot*>(std::calloc(m_size, sizeof(Slot))));
        if (!old) throw std::bad_alloc();
        old.swap(m_slots);
        m_mask = m_size - 1;
        for (size_t k = 0; k < oldSize; ++k) {
            const Slot& slot = old[k];
            if (!slot.used) continue;
            size_t i = slot.hash & m_mask;
            while (m_slots[i].used) i = (i + 1) & m_mask;
            m_slots[i] = slot;
        }
    }

    std::string m_text;
    Slots m_slots;
    size_t m_size = 0;
    size_t m_mask = 0;
    size_t m_used = 0;
};

class IdxReader {
public:
    explicit IdxReader(LoadFrame& frame)
        : m_frame(frame), m_lines(frame.lines()) {}

    void run();

private:
    // The next line into m_line; at the end of the file m_line becomes empty.
    bool read() {
        if (m_next >= m_lines.size()) {
            m_line = {};
            return false;
        }
        m_line = m_lines[m_next++];
        return true;
    }

    void readPoint(std::string_view line);
    void readSetupLine(std::string_view line);
    void readObservation(std::string_view line);
    void finishCoordinates();

    // The measurement row of the row counter, made to exist.
    int currentRow() {
        TextGrid& g = m_frame.grid();
        if (m_frame.row() >= g.rowCount()) g.setRowCount(m_frame.row() + 1);
        return m_frame.row();
    }

    // The code of a point number, or "-" when the list has none.
    std::string_view codeOf(std::string_view number) const {
        auto code = m_codes.find(numberKey(number));
        return !code || code->empty() ? std::string_view("-") : *code;
    }

    LoadFrame& m_frame;
    const std::vector<std::string_view>& m_lines;
    size_t m_next = 0;
    std::string_view m_line;
    bool m_inInstrument = false;
    int m_coordRow = 1;
    // Point number (lower case) to code; the first record of a number wins.
    CodeTable m_codes;
};

void IdxReader::run() {
    std::string text;
    while (read()) {
        // The tests run one after the other; a block that reads lines leaves
        // the last one it read for the tests after it.
        if (blockName(m_line) == kProjectBlock && read()) m_frame.setJobName(field(quoted(m_line)));
        if (blockName(m_line) == kPointBlock) {
            while (read() && !isThemeLine(m_line)) readPoint(m_line);
        }
        std::string_view mark = instrumentMark(m_line);
        if (mark == kInstrumentPart) m_inInstrument = true;
        else if (mark == kInstrumentEnd) m_inInstrument = false;
        if (m_inInstrument) {
            if (innerName(m_line) == kConfigBlock && read())
                m_frame.setInstrumentName("Leica " + field(quoted(m_line)));
            if (innerName(m_line) == kSetupBlock) {
                while (read() && chars(trim(m_line), 1, kSetupEnd.size()) != kSetupEnd)
                    readSetupLine(m_line);
            }
            if (innerName(m_line) == kSlopeBlock) {
                while (read() && chars(m_line, kSlopeEndFrom, kSlopeEndTo) != kSlopeEnd)
                    readObservation(m_line);
            }
        }
        text.clear();
        appendInt(text, currentRow());
        m_frame.grid().setCell(ColNumber, currentRow(), text);
    }
    finishCoordinates();
}

//   1,\t"ST1",\t1000.000,\t2000.000,\t100.000,\t"TREE",\t...,\tFIX;
void IdxReader::readPoint(std::string_view line) {
    std::string_view record = trim(line);
    std::string_view number = before(record, ',');
    std::string_view name, code;
    size_t nameEnd = 0, codeEnd = 0;
    // The code is the quoted text after the name.
    if (findQuoted(record, 0, name, nameEnd)) findQuoted(record, nameEnd, code, codeEnd);
    m_codes.emplace(numberKey(number), field(code));

    // The class is the last field before ";", right after its separator.
    size_t semi = record.find(';');
    if (semi == std::string_view::npos) return;
    size_t from = semi >= 4 ? semi - 4 : 0;
    if (trimLeft(record.substr(from, semi - from)) != kFixClass) return;

    Fields fields(record);
    std::string_view east = fields.next();
    std::string_view north = fields.next();
    std::string_view height = fields.next();
    TextGrid& g = m_frame.coordinates();
    if (m_coordRow >= g.rowCount()) g.setRowCount(m_coordRow + 1);
    std::string row = formatInt(m_coordRow);
    std::string nameText = field(name);
    std::string x = FormatDist(north), y = FormatDist(east), h = FormatDist(height);
    std::string codeText = code.empty() ? std::string("-") : field(code);
    g.setRow(m_coordRow, {row, nameText, x, y, kWorking, h, kWorking, codeText});
    ++m_coordRow;
}

//   STN_NO\t1        STN_ID\t"ST1"        INST_H\t1.550
void IdxReader::readSetupLine(std::string_view line) {
    std::string_view s = trim(line);
    std::string_view key = chars(s, 1, 6);
    TextGrid& g = m_frame.grid();
    if (key == kStationNumber) {
        g.setCell(ColCode, currentRow(), codeOf(after(s, '\t')));
    } else if (key == kStationName) {
        int r = currentRow();
        g.setCell(ColPoint, r, field(quoted(s)));
        g.setCell(ColStatus, r, kStation);
    } else if (key == kInstrumentHeight) {
        // Five characters as they stand: 1.5432 gives 1.543, 12.345 gives 12.34.
        std::string_view height = after(s, '\t').substr(0, kInstrumentHeightWidth);
        g.setCell(ColInstrument, currentRow(), field(height));
        m_frame.nextRow();
    }
}

//   \t\t2,\t"P2",\t1,\t123.4530,\t90.1234,\t45.678,\t1.600,\t...;
void IdxReader::readObservation(std::string_view line) {
    std::string_view number = trim(before(line, ','));
    std::string name = field(quoted(line));
    Fields fields(line);
    fields.next();  // the field between the name and the angles
    std::string hz = field(fields.next());
    std::string v = field(fields.next());
    std::string dist, refl;
    if (auto d = parseNumber(fields.next())) appendFixed(dist, *d, 3);
    if (auto r = parseNumber(fields.next())) appendFixed(refl, *r, 3);
    m_frame.fillRow({name, kFaceLeft, hz, v, dist, refl, "-", kPicket, codeOf(number)});
    m_frame.nextRow();
}

// A job with FIX points shows them on the coordinate page; one without any
// leaves the coordinate grid empty and the measurement grid alone.
void IdxReader::finishCoordinates() {
    m_frame.setCoordinateRows(m_coordRow);
}

}  // namespace

void LoadIDX(LoadFrame& frame) {
    frame.setProgressMax((long long)(frame.lines().size() / 3));
    IdxReader(frame).run();
    frame.finish();
}

}  // namespace ostrel
