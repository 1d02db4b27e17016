#pragma once

namespace ostrel {

class LoadFrame;

// Reads a coordinate list into the frame's coordinate rows, from row 1 on.
// Its frame adds them to the job's coordinate grid from the first row without
// a point name on; the measurement grid, the station list and InstrumentName
// stay as they are. Read for every ".csv" file, and for a ".txt" or ".dat"
// file under the coordinate filter. A list without lines changes nothing.
void LoadCSV(LoadFrame& frame);

}  // namespace ostrel
