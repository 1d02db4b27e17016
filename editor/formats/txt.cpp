// Text files carry several unrelated dialects that nothing in the content
// tells apart; the open filter the user chose decides which reader runs, and
// a ".dat" file is always Trimble (unless the user asked for 3ТА5 records or a
// coordinate list). The format table says which; the loading frame is
// opened with that row before the dialect runs.
#include "formats/txt.h"

#include <string>

#include "core/loadframe.h"
#include "formats/format_table.h"

namespace ostrel {

// A text dialect sets the instrument name and presets the save dialog to its
// own writer, when it has one. Readers set their progress maximum themselves
// (the frame's default is the number of lines). Under a filter without a
// dialect for the file, the file is still opened and the grids emptied: the
// user sees an empty job rather than the previous one.
void LoadTXT(LoadFrame& frame) {
    const Format* reader = frame.format();
    if (!reader || !reader->readText) return;
    frame.setInstrumentName(std::string(reader->instrument));
    if (reader->savePosition > 0) frame.setSaveFilterIndex(reader->savePosition);
    reader->readText(frame);
}

}  // namespace ostrel
