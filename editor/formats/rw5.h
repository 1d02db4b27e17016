#pragma once

namespace ostrel {

class LoadFrame;

// Reads the pending ".rw5" file: occupied points as stations, backsights and
// shots as backsight and picket rows, occupied and stored points with
// coordinates into the coordinate grid.
void LoadRW5(LoadFrame& frame);

}  // namespace ostrel
