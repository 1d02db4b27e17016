// "Вычислить координаты пикетов": the coordinate grid gets the points
// computed from the observations, so the writers that carry the coordinate
// grid (SDR, RAW, the field book) carry them too.
//
// Known points stay as they are. The computed rows are marked "вычисленный"
// in both status columns; running the command again replaces them, so a
// corrected observation moves its point. Nothing is written before the user
// agrees: the question says how many rows are added and replaced.
#pragma once

#include <string_view>

namespace ostrel {

class Editor;

inline constexpr std::string_view kComputePointsCommand = "Вычислить координаты пикетов";

// Computes the job's points, shows the rows that could not be computed in
// the protocol, asks, and on Yes writes the computed points into the
// coordinate grid. Returns the number of rows written (0 when nothing was
// written).
int computePicketCoordinates(Editor& ed);

}  // namespace ostrel
