#pragma once

namespace ostrel {

struct WriteInput;

// Writes the known points of the coordinate grid and the observations of the
// measurement grid to the output file as a field book. Export only.
bool SaveFBK(const WriteInput& input);

}  // namespace ostrel
