// The reduced view: columns 4 and 5 of the measurement grid hold either the
// vertical angle and the slope distance (normal view) or the horizontal
// distance and the height difference (reduced view). Editor::ReducedView
// says which pair the grid holds; the conversions switch it.
//
// The vertical angle is read as a zenith angle or as an angle from the
// horizon, chosen by the user at each conversion; the flag does not remember
// which, so converting back with the other variant gives other angles.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/reduced_originals.h"

namespace ostrel {

class Editor;

// The vertical angle and slope distance texts the rows had before the switch
// to the reduced view. The reduced values are held to the millimetre, so
// computing the angle back from them misses it (a 10.9 m sight by seconds);
// the way back gives every row whose content did not change in between its
// own texts again instead.
//
// A row is found by its content, not its position: the fingerprint covers
// every cell but the row number, so an edit or a batch correction of the row
// (any cell, the face included) leaves it to be computed back as before,
// while rows inserted, deleted or restored elsewhere, or the row's own
// restore from the deleted-rows buffer, do not cost it its texts. Rows with
// the same content take the texts in grid order. About 16 bytes a row plus
// the texts themselves.
inline constexpr std::string_view kMaskButtonHint = "Изменить маску измерений";
// Where that popup opens, relative to the main window's left and top edge
// plus the tool-bar panel's offsets.
inline constexpr int kMaskPopupDx = 150;
inline constexpr int kMaskPopupDy = 50;
// The progress window's caption while a conversion runs; its maximum is the
// number of data rows and the position the row converted last.
inline constexpr std::string_view kRecalcProgress = "Пересчёт измерений...";

// Vertical angle and slope distance to horizontal distance and height
// difference, zenith angles (toReducedViewZenith) or angles from the horizon (toReducedViewHorizon).
// Station rows are skipped; a row whose values are not numbers loses both
// cells. Nothing happens in the reduced view. The pass runs under the
// progress window. Ends with SetSaveMask.
void toReducedViewZenith(Editor& ed);
void toReducedViewHorizon(Editor& ed);

// Back from horizontal distance and height difference to the vertical angle
// and slope distance; the face cell ("лево" or anything else) decides the
// quadrant. A row nobody changed since the switch gets its own texts back
// when the variant is the one the switch used. Nothing happens in the normal
// view. Ends with SetSaveMask.
void fromReducedViewZenith(Editor& ed);
void fromReducedViewHorizon(Editor& ed);

// The popup's zenith command: back to zenith angles in the reduced view,
// to the reduced view otherwise. The distance-correction command is then
// disabled until the next cell selection decides again.
void toggleReducedViewZenith(Editor& ed);
// The same with angles from the horizon.
void toggleReducedViewHorizon(Editor& ed);

}  // namespace ostrel
