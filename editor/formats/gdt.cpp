// Geodimeter jobs: one label and its value per line, joined by "=".
//
//   2=ST1
//   3=1.500
//   5=101
//   7=45.3000
//
// A station label (2) or a point label (5, 62) opens a new row; the value
// labels after it (instrument and reflector height, horizontal and vertical
// angle, slope distance) fill cells of the row opened last. Values are copied
// as text, unread: the instrument already writes D.MMSS angles and metres, and
// a bad value is left for the measurement check to find. Labels the grid has
// no column for are passed over.
#include "formats/gdt.h"

#include <string>

#include "core/codec.h"
#include "core/loadframe.h"
#include "core/numbers.h"

namespace ostrel {

namespace {

constexpr std::string_view kStationLabel = "2";  // opens a station row: its name
constexpr std::string_view kPointLabel = "5";    // opens a picket row: its name
constexpr std::string_view kPointLabel2 = "62";  // the same, from other programs

// Value labels and the column each fills in the row opened last.
struct ValueLabel {
    std::string_view label;
    int column;
};
constexpr ValueLabel kValueLabels[] = {
    {"3", ColInstrument},  // instrument height
    {"6", ColReflector},   // reflector height
    {"7", ColHz},          // horizontal angle
    {"21", ColHz},         // horizontal angle; the later of 7 and 21 wins
    {"8", ColV},           // vertical angle
    {"9", ColDist},        // slope distance
};

int valueColumn(std::string_view label) {
    for (const auto& v : kValueLabels)
        if (v.label == label) return v.column;
    return -1;
}

}  // namespace

void LoadGDT(LoadFrame& frame) {
    frame.setProgressMax((long long)(frame.lines().size() / 6));

    TextGrid& g = frame.grid();
    std::string number;
    for (std::string_view line : frame.lines()) {
        frame.setInstrumentName("Geodimeter");
        size_t eq = line.find('=');
        std::string_view label =
            eq == std::string_view::npos ? std::string_view() : line.substr(0, eq);
        std::string_view value = eq == std::string_view::npos ? line : line.substr(eq + 1);

        // An opening label writes only its own cells: the row's number and
        // the "-" of its code were set when the counter reached it.
        bool station = label == kStationLabel;
        if (station || label == kPointLabel || label == kPointLabel2) {
            int r = frame.row();
            if (r >= g.rowCount()) g.setRowCount(r + 1);
            number.clear();
            appendInt(number, r);
            g.setCell(ColNumber, r, number);
            g.setCell(ColPoint, r, field(value));
            if (station) {
                g.setCell(ColStatus, r, kStation);
            } else {
                g.setCell(ColFace, r, kFaceLeft);
                g.setCell(ColInstrument, r, "-");
                g.setCell(ColStatus, r, kPicket);
            }
            frame.nextRow();
        } else if (int column = valueColumn(label); column >= 0) {
            // Before the first opening label there is no row to fill.
            if (frame.row() > 1) g.setCell(column, frame.row() - 1, field(value));
        }

        int r = frame.row();
        if (r >= g.rowCount()) g.setRowCount(r + 1);
        number.clear();
        appendInt(number, r);
        g.setCell(ColNumber, r, number);
        g.setCell(ColCode, r, "-");
        frame.progress();
    }
    // Without any opening label the grid goes back to its empty state; the
    // "-" already written ahead into row 1 must not stay behind in it.
    if (frame.row() == 1) g.clearRow(1);
    frame.finish();
}

}  // namespace ostrel
