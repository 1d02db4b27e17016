// The measurement loaders by file extension: one table, one place.
#pragma once

#include <span>
#include <string_view>

namespace ostrel {

class Editor;
using Loader = void (*)(Editor&);

struct LoaderEntry {
    std::string_view extension;  // lower case, with the dot
    std::string_view name;       // the loader's name, for messages
    Loader load;                 // null while that reader is not written
};

// Every extension the open dispatch knows, in the order it checks them.
std::span<const LoaderEntry> loaderTable();

// The loader for a lower-case extension, or null.
Loader findLoader(std::string_view extension);

// Whether the loader for the extension, under that open filter, adds a
// coordinate list to the job instead of reading a job in its place.
bool addsToJob(std::string_view extension, int openFilterIndex);

}  // namespace ostrel
