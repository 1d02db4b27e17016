// The readers by file extension, from the format table.
#pragma once

#include <string_view>

#include "formats/format_table.h"

namespace ostrel {

// The loader for a lower-case extension, or null. A ".txt" or ".dat" file
// goes to the text loader, which picks the dialect by the open filter.
Loader findLoader(std::string_view extension);

// Whether the loader for the extension, under that open filter, adds a
// coordinate list to the job instead of reading a job in its place.
bool addsToJob(std::string_view extension, int openFilterIndex);

}  // namespace ostrel
