#pragma once

namespace ostrel {

struct WriteInput;
class LoadFrame;

// Reads the file of a loading frame as Topcon data: GTS records from a line
// that is exactly "GTS-6" on, the Topcon raw stream before it (or throughout
// when there is no such line).
void ReadTopcon(LoadFrame& frame);

// Writes the measurement grid to the output file as GTS records ("GTS-7" in the
// save dialog): "SD" observations, or "HD" ones from a reduced-view grid.
bool SaveGTS(const WriteInput& input);

}  // namespace ostrel
