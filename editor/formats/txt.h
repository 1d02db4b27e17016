#pragma once

namespace ostrel {

class LoadFrame;

// Reads a ".txt" or ".dat" file with the text dialect of the frame's format
// row (chosen from the extension and the open filter before the frame was
// opened); without one the file is opened and nothing read.
void LoadTXT(LoadFrame& frame);

}  // namespace ostrel
