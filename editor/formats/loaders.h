// The readers by file extension, from the format table, and the one place
// that runs them.
#pragma once

#include <string_view>

#include "formats/format_table.h"

namespace ostrel {

class Editor;

// The loader for a lower-case extension, or null. A ".txt" or ".dat" file
// goes to the text loader, which picks the dialect by the open filter.
Loader findLoader(std::string_view extension);

// Whether the loader for the extension, under that open filter, adds a
// coordinate list to the job instead of reading a job in its place.
bool addsToJob(std::string_view extension, int openFilterIndex);

// Reads the editor's LoadFileName: picks the reader by its extension and the
// open filter, opens the loading frame with what the reader's row says (an
// import protocol, adding to the job), lets the reader fill the frame's
// result and finishes the frame, which applies it to the job and the view.
// Does nothing for an extension no reader takes.
void loadFile(Editor& editor);

}  // namespace ostrel
