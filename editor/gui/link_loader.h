// The instrument-link library as the editor meets it: libtachlink.so in the
// editor's own folder, loaded by absolute path on first use and never
// unloaded, its one export ShowTheForm called with the editor's application.
#pragma once

#include <optional>
#include <string>

namespace ostrel {

// "libtachlink.so" in the folder of the running program.
std::string linkLibraryPath();

// Whether the library file is there: the menu "Инструмент" and tool-bar
// button 0 are shown only then.
bool linkLibraryPresent();

struct LinkResult {
    std::string fileName;     // the file received during the call, or ""
    unsigned char flag = 0;   // non-zero after a normal close of the window
};

// Shows the link's window and returns when it is closed. Nothing, without a
// word, when the library cannot be loaded or has no ShowTheForm (a later call
// tries the loading again).
std::optional<LinkResult> callInstrumentLink(void* application);

// The same with the library at `path` (absolute); for tests.
std::optional<LinkResult> callInstrumentLink(const std::string& path, void* application);

}  // namespace ostrel
