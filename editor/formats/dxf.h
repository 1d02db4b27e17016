#pragma once

namespace ostrel {

struct WriteInput;

// Writes the job's computed points as an R12 ASCII drawing: one POINT and
// one TEXT (the name) per point, on a layer per kind. Export only.
bool SaveDXF(const WriteInput& input);

}  // namespace ostrel
