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
// checks nothing and reports nothing.
#include "formats/fbk.h"

#include <string>
#include <string_view>
#include <unordered_map>

#include "core/codec.h"
#include "core/editor.h"
#include "core/files.h"
#include "core/numbers.h"
#include "core/saveframe.h"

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

// " \"name\"" in the file's code page.
std::string quoted(std::string_view name) { return " \"" + toCp1251(name) + "\""; }

// Numbers of the point names.
class PointNumbers {
public:
    explicit PointNumbers(const TextGrid& coords) {
        if (!coords.enabled) return;
        for (int r = coords.rowCount() - 1; r >= 1; --r)  // the first row of a name wins
            m_known[lowerCase(coords.cell(ColPoint, r))] = r;
        m_next = coords.rowCount();
    }

    // The number of a name, without recording it.
    long long find(std::string_view name) {
        if (auto it = m_known.find(lowerCase(name)); it != m_known.end()) return it->second;
        if (auto it = m_written.find(std::string(name)); it != m_written.end()) return it->second;
        return m_next;
    }
    // Records a written name; a new number moves the counter on.
    void add(std::string_view name, long long number) {
        if (number == m_next) ++m_next;
        m_written.emplace(std::string(name), number);
    }

private:
    std::unordered_map<std::string, long long> m_known;    // coordinate grid, lower case
    std::unordered_map<std::string, long long> m_written;  // written in this export
    long long m_next = 1;
};

}  // namespace

void SaveFBK(Editor& ed) {
    SaveFrame frame(ed);
    if (!frame.ok()) return;
    const TextGrid& coords = ed.CoordGrid;
    const TextGrid& g = ed.StringGrid;

    std::string job = ed.JobName.empty() ? std::string(fileNamePart(ed.SaveFileName)) : ed.JobName;
    frame.line("JOB " + upperCp1251(toCp1251(job)));
    for (std::string_view fixed : kFixedLines) frame.line(fixed);

    if (coords.enabled) {
        for (int r = 1; r < coords.rowCount(); ++r) {
            std::string_view name = coords.cell(1, r);
            std::string_view x = coords.cell(2, r);
            std::string_view y = coords.cell(3, r);
            std::string_view h = coords.cell(5, r);
            std::string number = toCp1251(coords.cell(0, r));
            if (!name.empty() && !x.empty() && !y.empty()) {
                if (!h.empty() && h != "-") {
                    frame.line("NEZ " + number + " " + toCp1251(x) + " " + toCp1251(y) + " " +
                               toCp1251(h) + quoted(name));
                } else if (h == "-") {
                    frame.line("NE " + number + " " + toCp1251(x) + " " + toCp1251(y) + quoted(name));
                }
            }
            frame.rowDone(r);
        }
    }

    PointNumbers numbers(coords);
    if (g.enabled) {
        std::string reflector;  // of the previous observation
        std::string face;       // both start empty, so an empty first cell writes no line
        for (int r = 1; r < g.rowCount(); ++r) {
            std::string_view name = g.cell(ColPoint, r);
            long long number = numbers.find(name);
            std::string num = formatInt(number);
            if (g.cell(ColStatus, r) == kStation) {
                frame.line("STN " + num + " " + toCp1251(g.cell(ColInstrument, r)) + quoted(name));
            } else {
                std::string_view rh = g.cell(ColReflector, r);
                std::string_view rowFace = g.cell(ColFace, r);
                if (rh != reflector) frame.line(std::string(kPrism) + toCp1251(rh));
                if (rowFace != face) frame.line(rowFace == kFaceLeft ? kFaceLeftLine : kFaceOtherLine);
                std::string hz = toCp1251(g.cell(ColHz, r));
                std::string_view v = g.cell(ColV, r);
                std::string line = v.empty() ? "F1 " : "F1 VA ";
                line += num + " " + hz + " " + toCp1251(g.cell(ColDist, r));
                if (!v.empty()) line += " " + toCp1251(v);
                frame.line(line + quoted(name));
                if (g.cell(ColStatus, r) == kBacksight) frame.line("BS " + num + " " + hz);
                reflector = rh;
                face = rowFace;
            }
            numbers.add(name, number);
            frame.rowDone(r);
        }
    }
    frame.finish();
}

}  // namespace ostrel
