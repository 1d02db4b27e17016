#pragma once

namespace ostrel {

class LoadFrame;

// Reads the pending ".rsv" file of the 3Та5 total station into the measurement
// grid; reduced observations are turned back into slope distance and
// reflector height.
void LoadRSV(LoadFrame& frame);

}  // namespace ostrel
