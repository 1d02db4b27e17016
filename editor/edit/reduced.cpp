#include "edit/reduced.h"

#include <optional>

#include "core/editor.h"
#include "core/numbers.h"
#include "geo/UGeo.h"

namespace ostrel {

namespace {

using Reduction = std::optional<long double> (*)(std::string_view s, std::string_view angle);
using Inverse = std::optional<SlopeAndAngle> (*)(std::string_view face, std::string_view hd,
                                                 std::string_view h);

// One pass over the data rows. The flag follows inside the pass, so a grid
// without data rows keeps the view it had.
template <typename ConvertRow>
void eachMeasurementRow(Editor& ed, bool reducedAfter, ConvertRow convertRow) {
    TextGrid& g = ed.StringGrid;
    for (int r = 1; r < g.rowCount(); ++r) {
        if (g.cell(ColStatus, r) != kStation) convertRow(g, r);
        ed.ReducedView = reducedAfter;
    }
}

void toReduced(Editor& ed, Reduction hdOf, Reduction dhOf) {
    if (ed.ReducedView) {
        ed.SetSaveMask();
        return;
    }
    eachMeasurementRow(ed, true, [&](TextGrid& g, int r) {
        std::string_view angle = g.cell(ColV, r);
        std::string_view slope = g.cell(ColDist, r);
        auto hd = hdOf(slope, angle);
        auto dh = dhOf(slope, angle);
        // A value that cannot be reduced is dropped with its partner: half a
        // pair in the other view would be read as something it is not.
        std::string hdText = hd ? formatFixed(*hd, 3) : std::string();
        std::string dhText = hd && dh ? formatFixed(*dh, 3) : std::string();
        if (dhText.empty()) hdText.clear();
        g.setCell(ColV, r, hdText);
        g.setCell(ColDist, r, dhText);
    });
    ed.SetSaveMask();
}

void fromReduced(Editor& ed, Inverse inverse) {
    if (!ed.ReducedView) {
        ed.SetSaveMask();
        return;
    }
    eachMeasurementRow(ed, false, [&](TextGrid& g, int r) {
        auto back = inverse(g.cell(ColFace, r), g.cell(ColV, r), g.cell(ColDist, r));
        if (back) {
            g.setCell(ColV, r, back->angle);
            g.setCell(ColDist, r, back->slope);
        } else {
            g.setCell(ColV, r, "");
            g.setCell(ColDist, r, "");
        }
    });
    ed.SetSaveMask();
}

// The distance correction acts on column 5 in one view and column 4 in the
// other; after a switch the next cell selection decides again.
void disableDistanceCorrection(Editor& ed) {
    ed.commands.toolEnabled[TbDistances] = false;
    ed.commands.menuDistances = ed.commands.popupDistances = false;
}

}  // namespace

void Mask_2_Z(Editor& ed) { toReduced(ed, HdFromZenith, DhFromZenith); }
void Mask_2_G(Editor& ed) { toReduced(ed, HdFromHorizon, DhFromHorizon); }
void Mask_1_Z(Editor& ed) { fromReduced(ed, HdToZenith); }
void Mask_1_G(Editor& ed) { fromReduced(ed, HdToHorizon); }

void N48Click(Editor& ed) {
    if (ed.ReducedView) Mask_1_Z(ed);
    else Mask_2_Z(ed);
    disableDistanceCorrection(ed);
}

void N49Click(Editor& ed) {
    if (ed.ReducedView) Mask_1_G(ed);
    else Mask_2_G(ed);
    disableDistanceCorrection(ed);
}

}  // namespace ostrel
