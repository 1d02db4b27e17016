#pragma once

namespace ostrel {

struct WriteInput;

// Writes the job's computed points as a GeoJSON FeatureCollection of Points
// in the job's local grid. Export only.
bool SaveGeoJSON(const WriteInput& input);

}  // namespace ostrel
