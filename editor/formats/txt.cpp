// Text files carry several unrelated dialects that nothing in the content
// tells apart; the open filter the user chose decides which reader runs, and
// a ".dat" file is always Trimble (unless the user asked for 3ТА5 records or a
// coordinate list). The format table says which.
#include "formats/txt.h"

#include <string>

#include "core/codec.h"
#include "core/editor.h"
#include "core/files.h"
#include "core/loadframe.h"
#include "formats/format_table.h"

namespace ostrel {

// A text dialect sets the instrument name and presets the save dialog to its
// own writer, when it has one. Readers set their progress maximum themselves
// (the frame's default is the number of lines).
void LoadTXT(Editor& ed) {
    if (ed.LoadFileName.empty()) return;
    const Format* reader =
        readerFor(lowerCase(extensionOf(ed.LoadFileName)), openEntryAt(ed.OpenFilterIndex));
    // The coordinate list is handed over whole: it has a frame of its own and
    // leaves the measurement grid alone.
    if (reader && !reader->readText) {
        reader->load(ed);
        return;
    }
    LoadFrame frame(ed);
    if (!frame.ok()) return;
    // Under any other filter the file is still opened and the grids emptied:
    // the user sees an empty job rather than the previous one.
    if (reader) {
        frame.setInstrumentName(std::string(reader->instrument));
        if (reader->savePosition > 0) frame.setSaveFilterIndex(reader->savePosition);
        reader->readText(frame);
    }
    frame.finish();
}

}  // namespace ostrel
