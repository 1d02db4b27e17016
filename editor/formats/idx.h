#pragma once

namespace ostrel {

class LoadFrame;

// Reads the pending ".idx" file: the FIX points into the coordinate grid, the
// station setups and slope observations of the instrument part into the
// measurement grid, the project name into JobName and the instrument into
// InstrumentName.
void LoadIDX(LoadFrame& frame);

}  // namespace ostrel
