/*
 * Writes the editor's two grids, its status texts, its station index and its protocol as plain
 * text. Each part starts with a bracketed title line, followed by its lines.
 */
#include "core/dump.h"

#include "core/editor.h"
#include "core/numbers.h"

namespace ostrel {

namespace {

void dumpGrid(std::string& out, const char* title, const TextGrid& g) {
    out += '[';
    out += title;
    out += "] rows=";
    // Row 0 is the header, so the count and the loop below cover only the data rows.
    appendInt(out, g.rowCount() - 1);
    out += " enabled=";
    out += g.enabled ? '1' : '0';
    out += '\n';
    for (int r = 1; r < g.rowCount(); ++r) {
        for (int c = 0; c < g.colCount(); ++c) {
            // Cells of a row are tab-separated, with no tab after the last one.
            if (c) out += '\t';
            out += g.cell(c, r);
        }
        out += '\n';
    }
}

}  // namespace

std::string dumpText(const Editor& ed) {
    std::string out;
    dumpGrid(out, "measurements", ed.StringGrid);
    dumpGrid(out, "coordinates", ed.CoordGrid);
    out += "[state]\n";
    out += "Caption=" + ed.Caption + '\n';
    out += "InstrumentName=" + ed.InstrumentName + '\n';
    out += "JobName=" + ed.JobName + '\n';
    out += "Stations=" + ed.StationCounter + '\n';
    out += "Measurements=" + ed.MeasurementCounter + '\n';
    out += "Coordinates=" + ed.CoordCounter + '\n';
    out += "StationIndex=";
    for (size_t i = 0; i < ed.StationIndex.size(); ++i) {
        // Station entries are joined by '|' on one line.
        if (i) out += '|';
        out += ed.StationIndex[i];
    }
    out += '\n';
    out += "[protocol] caption=" + ed.protocol.caption + " visible=" +
           (ed.protocol.visible ? "1" : "0") + '\n';
    // Protocol lines follow the protocol's title line, one per line.
    for (const auto& line : ed.protocol.lines) out += line + '\n';
    return out;
}

}  // namespace ostrel
