// Field book (".fbk"): one keyword line per record, fields separated by single
// blanks, a point name last and in double quotes, CR LF.
//
//   NEZ 1 1000.000 2000.000 150.000 "ST1"
//   F1 VA 3 123.45300 45.678 90.12340 "101"
//
// The book names points by number. A name known in the coordinate grid (in
// any letter case) takes that row's index, a name written before keeps its
// number, and every other name takes the next number of a counter that
// starts past the coordinate grid. Cell texts go out as they are: the export
// checks nothing. The book has no way to put a double quote inside a quoted
// name, so a name holding one is written as it is and reported.
#include "formats/fbk.h"

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/codec.h"
#include "core/document.h"
#include "core/files.h"
#include "core/numbers.h"
#include "core/saveframe.h"
#include "formats/writers.h"

namespace ostrel {

namespace {

// The fixed lines after the job line.
constexpr std::string_view kFixedLines[] = {
    "UNIT METER DMS",
    "EDM OFFSET 0.0000",
    "SCALE FACTOR 1.0000000",
    "VERT ANGLE ZENITH",
};
constexpr std::string_view kFaceLeftLine = "HORIZ ANGLE RIGHT";   // for the face "лево"
constexpr std::string_view kFaceOtherLine = "HORIZ ANGLE LEFT";   // for any other face cell
constexpr std::string_view kPrism = "PRISM  ";                    // two blanks before the height

// Upper case of Windows-1251 bytes: ASCII and the Cyrillic letters.
std::string upperCp1251(std::string bytes) {
    for (char& c : bytes) {
        auto b = static_cast<unsigned char>(c);
        if ((b >= 'a' && b <= 'z') || b >= 0xE0) c = char(b - 0x20);
        else if (b == 0xB8) c = char(0xA8);  // ё
    }
    return bytes;
}

// Names the book cannot enclose in its quotes.
constexpr std::string_view kSuffixQuote = " - кавычка в названии точки";
bool holdsQuote(std::string_view name) { return name.find('"') != std::string_view::npos; }

// " \"name\"" in the file's code page.
std::string quoted(std::string_view name) { return " \"" + toCp1251(name) + "\""; }

// The coordinate names are looked up as views.
struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// The names written in this export and their numbers. A million names are
// common, so the table is one array probed in place (a chained hash map spends
// a cache miss and a division on every lookup), with slots of eight bytes so
// that it stays small: part of the hash to compare and the index of the entry
// in the list of names, which grows in the order they are written. The names
// are views of the grid's cells, which do not change while the export runs.
// A std::unordered_map<std::string_view, long long> in its place made the
// export of a million rows take twice as long (bench/README.md).
class WrittenNames {
public:
    explicit WrittenNames(size_t expected) {
        size_t capacity = 16;
        while (capacity < expected * 2) capacity *= 2;
        m_slots.resize(capacity);
        m_mask = capacity - 1;
        m_entries.reserve(expected);
    }

    // The number of `name`; a name not seen before gets `number`, and
    // `added` says so.
    long long take(std::string_view name, long long number, bool& added) {
        if ((m_entries.size() + 1) * 2 > m_slots.size()) grow();
        size_t hash = NameHash{}(name);
        uint32_t tag = tagOf(hash);
        for (size_t i = hash & m_mask;; i = (i + 1) & m_mask) {
            Slot& slot = m_slots[i];
            if (slot.entry == 0) {
                m_entries.push_back({name, number});
                slot = {tag, uint32_t(m_entries.size())};
                added = true;
                return number;
            }
            if (slot.tag == tag) {
                const Entry& entry = m_entries[slot.entry - 1];
                if (entry.name == name) {
                    added = false;
                    return entry.number;
                }
            }
        }
    }

    // Asks the processor for the slot where `name` will be looked up, some
    // rows ahead, so that the lookup does not wait for memory.
    void prefetch(std::string_view name) const {
        __builtin_prefetch(&m_slots[NameHash{}(name) & m_mask]);
    }

private:
    struct Slot {
        uint32_t tag = 0;
        uint32_t entry = 0;  // index in m_entries plus one; 0 is a free slot
    };
    struct Entry {
        std::string_view name;
        long long number;
    };

    static uint32_t tagOf(size_t hash) { return uint32_t(uint64_t(hash) >> 32) ^ uint32_t(hash); }

    void grow() {
        std::vector<Slot>(m_slots.size() * 2).swap(m_slots);
        m_mask = m_slots.size() - 1;
        for (size_t e = 0; e < m_entries.size(); ++e) {
            size_t hash = NameHash{}(m_entries[e].name);
            size_t i = hash & m_mask;
            while (m_slots[i].entry) i = (i + 1) & m_mask;
            m_slots[i] = {tagOf(hash), uint32_t(e + 1)};
        }
    }

    std::vector<Slot> m_slots;
    std::vector<Entry> m_entries;
    size_t m_mask = 0;
};

// How many rows ahead the slot of a name is fetched.
constexpr int kPrefetchRows = 8;

// Numbers of the point names.
class PointNumbers {
public:
    // `observations`: how many names the export may add, so the table is sized once.
    PointNumbers(const TextGrid& coords, int observations)
        : m_written(size_t(observations > 0 ? observations : 0)) {
        if (!coords.enabled) return;
        for (int r = coords.rowCount() - 1; r >= 1; --r)  // the first row of a name wins
            m_known[lowerCase(coords.cell(ColPoint, r))] = r;
        m_next = coords.rowCount();
    }

    // The number of a name: its coordinate row, the number it was written
    // with before, or else the next number, which it then keeps.
    long long take(std::string_view name) {
        if (!m_known.empty()) {
            if (auto it = m_known.find(lowerCase(name)); it != m_known.end()) return it->second;
        }
        bool added = false;
        long long number = m_written.take(name, m_next, added);
        if (added) ++m_next;
        return number;
    }

    void prefetch(std::string_view name) const { m_written.prefetch(name); }

private:
    std::unordered_map<std::string, long long, NameHash, std::equal_to<>> m_known;  // lower case
    WrittenNames m_written;
    long long m_next = 1;
};

}  // namespace

bool SaveFBK(const WriteInput& in) {
    SaveFrame frame(in.output, in.options);
    if (!frame.ok()) return false;
    const TextGrid& coords = in.doc.CoordGrid;
    const TextGrid& g = in.doc.StringGrid;

    std::string job = in.doc.JobName.empty() ? std::string(fileNamePart(in.output.fileName)) : in.doc.JobName;
    frame.line("JOB " + upperCp1251(toCp1251(job)));
    for (std::string_view fixed : kFixedLines) frame.line(fixed);

    if (coords.enabled) {
        for (int r = 1; r < coords.rowCount(); ++r) {
            std::string_view cells[6];
            coords.rowViews(r, cells);
            std::string_view name = cells[1];
            std::string_view x = cells[2];
            std::string_view y = cells[3];
            std::string_view h = cells[5];
            std::string number = toCp1251(cells[0]);
            bool written = false;
            if (!name.empty() && !x.empty() && !y.empty()) {
                if (!h.empty() && h != "-") {
                    frame.line("NEZ " + number + " " + toCp1251(x) + " " + toCp1251(y) + " " +
                               toCp1251(h) + quoted(name));
                    written = true;
                } else if (h == "-") {
                    frame.line("NE " + number + " " + toCp1251(x) + " " + toCp1251(y) + quoted(name));
                    written = true;
                }
            }
            if (written && holdsQuote(name)) {
                // Not a row of the measurement grid: no "№ п/п" to lead there.
                frame.reportText("Координаты, точка " + std::string(name) + std::string(kSuffixQuote));
            }
            frame.rowDone(r);
        }
    }

    PointNumbers numbers(coords, g.enabled ? g.rowCount() - 1 : 0);
    if (g.enabled) {
        std::string reflector;  // of the previous observation
        std::string face;       // both start empty, so an empty first cell writes no line
        std::string line, hz;
        for (int r = 1; r < g.rowCount(); ++r) {
            std::string_view cells[kMeasurementColumns];
            g.rowViews(r, cells);
            if (r + kPrefetchRows < g.rowCount())
                numbers.prefetch(g.cell(ColPoint, r + kPrefetchRows));
            std::string_view name = cells[ColPoint];
            if (holdsQuote(name)) frame.report(r, kSuffixQuote);
            char numberText[24];
            const std::string_view num(
                numberText, size_t(std::to_chars(numberText, numberText + sizeof numberText, numbers.take(name)).ptr -
                                   numberText));
            if (cells[ColStatus] == kStation) {
                frame.line("STN " + std::string(num) + " " + toCp1251(cells[ColInstrument]) + quoted(name));
            } else {
                std::string_view rh = cells[ColReflector];
                std::string_view rowFace = cells[ColFace];
                if (rh != reflector) frame.line(std::string(kPrism) + toCp1251(rh));
                if (rowFace != face) frame.line(rowFace == kFaceLeft ? kFaceLeftLine : kFaceOtherLine);
                hz.clear();
                appendToCp1251(hz, cells[ColHz]);
                std::string_view v = cells[ColV];
                // Appended piece by piece: no temporary strings for a million rows.
                line = v.empty() ? "F1 " : "F1 VA ";
                line += num;
                line += ' ';
                line += hz;
                line += ' ';
                appendToCp1251(line, cells[ColDist]);
                if (!v.empty()) {
                    line += ' ';
                    appendToCp1251(line, v);
                }
                line += " \"";
                appendToCp1251(line, name);
                line += '"';
                frame.line(line);
                if (cells[ColStatus] == kBacksight) frame.line("BS " + std::string(num) + " " + hz);
                reflector = rh;
                face = rowFace;
            }
            frame.rowDone(r);
        }
    }
    return frame.finish();
}

}  // namespace ostrel
