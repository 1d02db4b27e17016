#pragma once

namespace ostrel {

class Editor;

// Reads the pending ".gsi" file into the measurement grid, one picket row per line.
void LoadGSI(Editor& editor);

}  // namespace ostrel
