#pragma once

namespace ostrel {

class Editor;

// Appends the pending coordinate list to the coordinate grid, from its first
// row without a point name on. The measurement grid, the station list and
// InstrumentName stay as they are. Reached through LoadTXT under the
// coordinate filter.
void LoadCSV(Editor& editor);

}  // namespace ostrel
