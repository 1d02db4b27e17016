#include "edit/reduced.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/numbers.h"
#include "edit/editor.h"
#include "geo/polar.h"

namespace ostrel {

namespace {

using Reduction = std::optional<HdAndDh> (*)(std::string_view s, std::string_view angle);
using Inverse = std::optional<SlopeAndAngle> (*)(std::string_view face, std::string_view hd,
                                                 std::string_view h);
using Cells = std::array<std::string_view, kMeasurementColumns>;

// Columns 4 and 5 of the reduced view for an angle and a slope distance; a
// value that cannot be reduced is dropped with its partner: half a pair in
// the other view would be read as something it is not.
void reducedTexts(Reduction reduce, std::string_view angle, std::string_view slope,
                  std::string& hdText, std::string& dhText) {
    hdText.clear();
    dhText.clear();
    if (auto reduced = reduce(slope, angle)) {
        appendFixed(hdText, reduced->hd, 3);
        appendFixed(dhText, reduced->dh, 3);
    }
}

// One pass over the data rows under the progress window. Each row is taken
// apart once and, when its pair changes, written back once; `convertRow`
// fills the new pair and may say what the row then holds. The flag follows
// inside the pass, so a grid without data rows keeps the view it had.
template <typename ConvertRow, typename Converted>
void eachMeasurementRow(Editor& ed, bool reducedAfter, ConvertRow convertRow, Converted converted) {
    TextGrid& g = ed.StringGrid;
    ProgressScope progress(ed.ui(), std::string(kRecalcProgress), g.rowCount() - 1);
    Cells cells;
    std::string col4, col5;
    for (int r = 1; r < g.rowCount(); ++r) {
        g.rowViews(r, cells);
        if (cells[ColStatus] != kStation) {
            convertRow(cells, col4, col5);
            std::string_view angle = cells[ColV], distance = cells[ColDist];
            if (angle != col4 || distance != col5) {
                cells[ColV] = col4;
                cells[ColDist] = col5;
                // The old texts are views into the row: use them before it changes.
                converted(cells, angle, distance);
                g.setRow(r, cells);
            }
        }
        ed.ReducedView = reducedAfter;
        progress.step(r);
    }
}

void toReduced(Editor& ed, Reduction reduce, bool zenith) {
    if (ed.ReducedView) {
        ed.SetSaveMask();
        return;
    }
    ReducedOriginals& kept = ed.reducedOriginals;
    kept.clear();
    eachMeasurementRow(
        ed, true,
        [&](const Cells& row, std::string& hdText, std::string& dhText) {
            reducedTexts(reduce, row[ColV], row[ColDist], hdText, dhText);
        },
        [&](const Cells& row, std::string_view angle, std::string_view distance) {
            kept.keep(row, angle, distance);
        });
    kept.seal(zenith);
    ed.SetSaveMask();
}

void fromReduced(Editor& ed, Inverse inverse, Reduction reduce, bool zenith) {
    if (!ed.ReducedView) {
        ed.SetSaveMask();
        return;
    }
    ReducedOriginals& kept = ed.reducedOriginals;
    std::string hdCheck, dhCheck;
    eachMeasurementRow(
        ed, false,
        [&](const Cells& row, std::string& angle, std::string& slope) {
            std::string_view keptAngle, keptDistance;
            if (!kept.empty() && kept.take(row, zenith, keptAngle, keptDistance)) {
                // The texts must still give what the row shows; a fingerprint
                // that met another row's by chance would not.
                reducedTexts(reduce, keptAngle, keptDistance, hdCheck, dhCheck);
                if (hdCheck == row[ColV] && dhCheck == row[ColDist]) {
                    angle.assign(keptAngle);
                    slope.assign(keptDistance);
                    return;
                }
            }
            auto back = inverse(row[ColFace], row[ColV], row[ColDist]);
            angle.clear();
            slope.clear();
            if (back) {
                angle = back->angle;
                slope = back->slope;
            }
        },
        [](const Cells&, std::string_view, std::string_view) {});
    kept.clear();
    ed.SetSaveMask();
}

// The distance correction acts on column 5 in one view and column 4 in the
// other; after a switch the next cell selection decides again.
void disableDistanceCorrection(Editor& ed) {
    ed.commands.toolEnabled[TbDistances] = false;
    ed.commands.menuDistances = ed.commands.popupDistances = false;
}

}  // namespace

void toReducedViewZenith(Editor& ed) { toReduced(ed, ReduceFromZenith, true); }
void toReducedViewHorizon(Editor& ed) { toReduced(ed, ReduceFromHorizon, false); }
void fromReducedViewZenith(Editor& ed) { fromReduced(ed, HdToZenith, ReduceFromZenith, true); }
void fromReducedViewHorizon(Editor& ed) { fromReduced(ed, HdToHorizon, ReduceFromHorizon, false); }

// The variant chosen is also how the computed coordinates read column 4.
void toggleReducedViewZenith(Editor& ed) {
    ed.VerticalFromHorizon = false;
    if (ed.ReducedView) fromReducedViewZenith(ed);
    else toReducedViewZenith(ed);
    disableDistanceCorrection(ed);
}

void toggleReducedViewHorizon(Editor& ed) {
    ed.VerticalFromHorizon = true;
    if (ed.ReducedView) fromReducedViewHorizon(ed);
    else toReducedViewHorizon(ed);
    disableDistanceCorrection(ed);
}

}  // namespace ostrel
