#pragma once

namespace ostrel {

class LoadFrame;
struct WriteInput;

// Reads the pending ".sdr" file: stations, backsights and pickets into the
// measurement grid, known points (and stations with coordinates) into the
// coordinate grid, the job into JobName and the instrument into
// InstrumentName and the editor's SdrInstrumentName.
void LoadSDR(LoadFrame& frame);

// Writes both grids to the output file as an SDR33 job: the fixed header, every
// coordinate row, then stations, target heights, backsights and observations.
bool SaveSDR(const WriteInput& input);

}  // namespace ostrel
