#pragma once

namespace ostrel {

struct WriteInput;

// Writes the job's computed points (known points, stations, pickets) as a
// CSV table with a header line. Export only.
bool SavePointsCSV(const WriteInput& input);

}  // namespace ostrel
