#include "edit/dump.h"

#include "core/numbers.h"
#include "edit/editor.h"

namespace ostrel {

namespace {

// A value as one field of one line: a tab, a line end or a backslash inside
// it becomes "\t", "\n", "\r" or "\\", so rows stay rows and cells stay
// cells, and every other character is as the editor holds it.
void appendEscaped(std::string& out, std::string_view text) {
    size_t from = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c != '\t' && c != '\n' && c != '\r' && c != '\\') continue;
        out.append(text, from, i - from);
        out += '\\';
        out += c == '\t' ? 't' : c == '\n' ? 'n' : c == '\r' ? 'r' : '\\';
        from = i + 1;
    }
    out.append(text, from, text.size() - from);
}

void dumpGrid(std::string& out, const char* title, const TextGrid& g) {
    out += '[';
    out += title;
    out += "] rows=";
    appendInt(out, g.rowCount() - 1);
    out += " enabled=";
    out += g.enabled ? '1' : '0';
    out += '\n';
    for (int r = 1; r < g.rowCount(); ++r) {
        for (int c = 0; c < g.colCount(); ++c) {
            if (c) out += '\t';
            appendEscaped(out, g.cell(c, r));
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
    auto value = [&out](std::string_view key, std::string_view text) {
        out += key;
        out += '=';
        appendEscaped(out, text);
        out += '\n';
    };
    value("Caption", ed.Caption);
    value("InstrumentName", ed.InstrumentName);
    value("JobName", ed.JobName);
    value("Stations", ed.StationCounter);
    value("Measurements", ed.MeasurementCounter);
    value("Coordinates", ed.CoordCounter);
    out += "StationIndex=";
    for (size_t i = 0; i < ed.StationIndex.size(); ++i) {
        if (i) out += '|';
        appendEscaped(out, ed.StationIndex[i]);
    }
    out += '\n';
    out += "[protocol] caption=";
    appendEscaped(out, ed.protocol.caption);
    out += " visible=";
    out += ed.protocol.visible ? '1' : '0';
    out += '\n';
    for (const auto& line : ed.protocol.lines) {
        appendEscaped(out, line);
        out += '\n';
    }
    return out;
}

}  // namespace ostrel
