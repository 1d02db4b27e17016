#pragma once

namespace ostrel {

class Editor;

// Reads the pending ".txt" or ".dat" file in the dialect of the open filter
// the user chose.
void LoadTXT(Editor& editor);

// Whether LoadTXT hands the file to the coordinate-list reader under this
// open filter (the coordinate filter, 8).
bool textReadsCoordinates(int openFilterIndex);

}  // namespace ostrel
