#pragma once

namespace ostrel {

class Editor;

// Reads the pending ".txt" or ".dat" file with the reader the format table
// gives for its extension under the open filter the user chose.
void LoadTXT(Editor& editor);

}  // namespace ostrel
