#pragma once

namespace ostrel {

class Editor;

// Appends the pending coordinate list to the coordinate grid, from its first
// row without a point name on. The measurement grid, the station list and
// InstrumentName stay as they are. Reached for every ".csv" file and
// through LoadTXT under the coordinate filter. A list without lines changes
// nothing.
void LoadCSV(Editor& editor);

}  // namespace ostrel
