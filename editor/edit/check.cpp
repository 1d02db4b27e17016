#include "edit/check.h"

#include <array>
#include <cmath>
#include <string>

#include "core/numbers.h"
#include "edit/editor.h"

namespace ostrel {

namespace {

// Stands for a name that was not known.
constexpr std::string_view kUnknownName = "???";

bool nameMissing(std::string_view name) { return name.empty() || name == kUnknownName; }

}  // namespace

int checkMeasurements(Editor& ed) {
    const TextGrid& g = ed.StringGrid;
    Protocol& p = ed.protocol;
    p.begin(kCheckCaption);
    ProgressScope progress(ed.ui(), std::string(kCheckProgress), g.rowCount() - 1);
    // A million rows are checked in one go: each row is taken apart once.
    std::array<std::string_view, kMeasurementColumns> cells;
    for (int r = 1; r < g.rowCount(); ++r) {
        g.rowViews(r, cells);
        std::string_view status = cells[ColStatus];
        if (status == kPicket || status == kBacksight) {
            if (nameMissing(cells[ColPoint])) p.add(r, kSuffixPointName);
            if (!cellValue(cells[ColHz])) p.add(r, kSuffixHz);
            if (!cellValue(cells[ColV])) p.add(r, kSuffixV);
            // A distance that shows as 0.000 was not measured. Only a value
            // below a millimetre can show so; the text is made for those alone.
            auto dist = cellValue(cells[ColDist]);
            if (!dist || (fabsl(*dist) < 0.001L && formatFixed(*dist, 3) == "0.000"))
                p.add(r, kSuffixDist);
            // A reflector height of a metre or less is doubtful. A number too
            // large for any file (cellValue) counts as unreadable everywhere.
            auto reflector = cellValue(cells[ColReflector]);
            if (!reflector || *reflector <= 1.0L) p.add(r, kSuffixReflector);
        } else {
            if (nameMissing(cells[ColPoint])) p.add(r, kSuffixStationName);
            auto instrument = cellValue(cells[ColInstrument]);
            if (!instrument || *instrument == 0.0L) p.add(r, kSuffixInstrument);
        }
        progress.step(r);
    }
    int findings = int(p.lines.size());
    if (findings == 0) p.lines.emplace_back(kNoErrorsLine);
    else p.finish();
    p.visible = true;
    return findings;
}

}  // namespace ostrel
