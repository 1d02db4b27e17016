#pragma once

namespace ostrel {

class Editor;

// Writes the known points of the coordinate grid and the observations of the
// measurement grid to SaveFileName as a field book. Export only.
void SaveFBK(Editor& editor);

}  // namespace ostrel
