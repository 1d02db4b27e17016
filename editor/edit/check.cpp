#include "edit/check.h"

#include "core/editor.h"
#include "core/numbers.h"

namespace ostrel {

namespace {

// Stands for a name that was not known.
constexpr std::string_view kUnknownName = "???";

bool nameMissing(std::string_view name) { return name.empty() || name == kUnknownName; }

}  // namespace

int CheckButtonClick(Editor& ed) {
    const TextGrid& g = ed.StringGrid;
    Protocol& p = ed.protocol;
    p.begin(kCheckCaption);
    for (int r = 1; r < g.rowCount(); ++r) {
        std::string_view status = g.cell(ColStatus, r);
        if (status == kPicket || status == kBacksight) {
            if (nameMissing(g.cell(ColPoint, r))) p.add(r, kSuffixPointName);
            if (!parseNumber(g.cell(ColHz, r))) p.add(r, kSuffixHz);
            if (!parseNumber(g.cell(ColV, r))) p.add(r, kSuffixV);
            // A distance that shows as 0.000 was not measured.
            auto dist = parseNumber(g.cell(ColDist, r));
            if (!dist || formatFixed(*dist, 3) == "0.000") p.add(r, kSuffixDist);
            // A reflector height of a metre or less is doubtful.
            auto reflector = parseNumber(g.cell(ColReflector, r));
            if (!reflector || *reflector <= 1.0L) p.add(r, kSuffixReflector);
        } else {
            if (nameMissing(g.cell(ColPoint, r))) p.add(r, kSuffixStationName);
            auto instrument = parseNumber(g.cell(ColInstrument, r));
            if (!instrument || *instrument == 0.0L) p.add(r, kSuffixInstrument);
        }
    }
    int findings = int(p.lines.size());
    if (findings == 0) p.lines.emplace_back(kNoErrorsLine);
    else p.finish();
    p.visible = true;
    return findings;
}

}  // namespace ostrel
