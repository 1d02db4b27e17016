// The measurement writers by save-dialog filter index, one list per view,
// both drawn from the format table. The same list gives the dialog its
// filter list and "Save" the extension of the name it derives.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "formats/format_table.h"

namespace ostrel {

struct WriterEntry {
    int filterIndex;               // from 1, as the save dialog counts
    std::string_view description;  // the filter's text in the dialog
    std::string_view pattern;
    std::string_view extension;    // of the name "Save" derives, with the dot
    std::string_view name;         // the writer's name, for messages
    Writer save;                   // null while that writer is not written
    Variant variant;
    bool writesPoints;             // writes the coordinate list too
};

// The filters of the normal view (nine) or of the reduced view (four).
std::span<const WriterEntry> writerTable(bool reducedView);

// The entry of a filter index, or null for an index the view does not list.
const WriterEntry* findWriter(bool reducedView, int filterIndex);

// The save dialog's filter list: description "|" pattern "|" ... with no "|"
// at its end.
std::string saveFilterText(bool reducedView);

}  // namespace ostrel
