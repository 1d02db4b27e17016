#pragma once

namespace ostrel {

class Editor;

// Reads the pending ".txt" or ".dat" file in the dialect of the open filter
// the user chose.
void LoadTXT(Editor& editor);

}  // namespace ostrel
