#include "edit/reduced.h"

#include <array>
#include <optional>
#include <string>

#include "core/editor.h"
#include "core/numbers.h"
#include "geo/UGeo.h"

namespace ostrel {

namespace {

using Reduction = std::optional<HdAndDh> (*)(std::string_view s, std::string_view angle);
using Inverse = std::optional<SlopeAndAngle> (*)(std::string_view face, std::string_view hd,
                                                 std::string_view h);

// One pass over the data rows under the progress window. Each row is taken
// apart once and, when its pair changes, written back once. The flag follows
// inside the pass, so a grid without data rows keeps the view it had.
template <typename ConvertRow>
void eachMeasurementRow(Editor& ed, bool reducedAfter, ConvertRow convertRow) {
    TextGrid& g = ed.StringGrid;
    ProgressScope progress(ed.ui(), std::string(kRecalcProgress), g.rowCount() - 1);
    std::array<std::string_view, kMeasurementColumns> cells;
    std::string col4, col5;
    for (int r = 1; r < g.rowCount(); ++r) {
        g.rowViews(r, cells);
        if (cells[ColStatus] != kStation) {
            convertRow(cells, col4, col5);
            if (cells[ColV] != col4 || cells[ColDist] != col5) {
                cells[ColV] = col4;
                cells[ColDist] = col5;
                g.setRow(r, cells);
            }
        }
        ed.ReducedView = reducedAfter;
        progress.step(r);
    }
}

using Cells = std::array<std::string_view, kMeasurementColumns>;

void toReduced(Editor& ed, Reduction reduce) {
    if (ed.ReducedView) {
        ed.SetSaveMask();
        return;
    }
    eachMeasurementRow(ed, true, [&](const Cells& row, std::string& hdText, std::string& dhText) {
        auto reduced = reduce(row[ColDist], row[ColV]);
        // A value that cannot be reduced is dropped with its partner: half a
        // pair in the other view would be read as something it is not.
        hdText.clear();
        dhText.clear();
        if (reduced) {
            appendFixed(hdText, reduced->hd, 3);
            appendFixed(dhText, reduced->dh, 3);
        }
    });
    ed.SetSaveMask();
}

void fromReduced(Editor& ed, Inverse inverse) {
    if (!ed.ReducedView) {
        ed.SetSaveMask();
        return;
    }
    eachMeasurementRow(ed, false, [&](const Cells& row, std::string& angle, std::string& slope) {
        auto back = inverse(row[ColFace], row[ColV], row[ColDist]);
        angle.clear();
        slope.clear();
        if (back) {
            angle = back->angle;
            slope = back->slope;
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

void Mask_2_Z(Editor& ed) { toReduced(ed, ReduceFromZenith); }
void Mask_2_G(Editor& ed) { toReduced(ed, ReduceFromHorizon); }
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
