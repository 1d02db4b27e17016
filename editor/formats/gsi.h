#pragma once

namespace ostrel {

class LoadFrame;

// Reads the pending ".gsi" file: a picket row per observation line, known
// points into the coordinate grid, code blocks into the code of the next point.
void LoadGSI(LoadFrame& frame);

}  // namespace ostrel
