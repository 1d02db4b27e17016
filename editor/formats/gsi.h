#pragma once

namespace ostrel {

class Editor;

// Reads the pending ".gsi" file: a picket row per observation line, known
// points into the coordinate grid, code blocks into the code of the next point.
void LoadGSI(Editor& editor);

}  // namespace ostrel
