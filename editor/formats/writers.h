// The measurement writers by save-dialog filter index, one list per view,
// both drawn from the format table. The same list gives the dialog its
// filter list and "Save" the extension of the name it derives.
#pragma once

#include <ctime>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "core/colours.h"
#include "core/document.h"
#include "core/saveframe.h"
#include "formats/format_table.h"

namespace ostrel {

// Everything a writer reads and where it writes. A writer reads the document
// (grids, names, which view columns 4 and 5 hold) and nothing of the view or
// the dialogs; what a written file changes in the editor, the saving command
// applies afterwards, alike for every format.
struct WriteInput {
    const Document& doc;
    Variant variant = Variant::None;  // which of a writer's files (GRE)
    SaveTarget output;                 // the file, the progress and the protocol
    SaveOptions options{};             // from the format's `reports`
    // The local date and time to stamp into the file; empty means the
    // system's clock.
    std::function<std::tm()> clock{};
    // The table colours of the window's frame; the defaults when null.
    const GridColours* colours = nullptr;
};

struct WriterEntry {
    int filterIndex;               // from 1, as the save dialog counts
    std::string_view description;  // the filter's text in the dialog
    std::string_view pattern;
    std::string_view extension;    // of the name "Save" derives, with the dot
    std::string_view name;         // the writer's name, for messages
    Writer save;                   // null while that writer is not written
    Variant variant;
    bool writesPoints;             // writes the coordinate list too
    bool reports;                  // protocol, caption and "Save" target
};

// The filters of the normal view (nine) or of the reduced view (four).
std::span<const WriterEntry> writerTable(bool reducedView);

// The entry of a filter index, or null for an index the view does not list.
const WriterEntry* findWriter(bool reducedView, int filterIndex);

// The save dialog's filter list: description "|" pattern "|" ... with no "|"
// at its end.
std::string saveFilterText(bool reducedView);

}  // namespace ostrel
