#pragma once

namespace ostrel {

struct WriteInput;
class LoadFrame;

// Reads the file of a loading frame as Trimble M5 and R4 lines. The point
// lines' fixed columns pick the point-identification layout (code first or
// name first); where they do not tell, the extension does: ".dat" code first,
// anything else name first.
void ReadTrimble(LoadFrame& frame);

// Writes the measurement grid to the output file as M5 lines: the name-first
// layout when the name ends in ".txt" (exactly, case and all), code first
// otherwise; reduced-view grids as horizontal distance and height difference.
bool SaveTRM(const WriteInput& input);

}  // namespace ostrel
