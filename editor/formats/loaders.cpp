/*
 * Maps a file extension to its loader by walking the format table in order, so the first format
 * whose lists hold the extension decides.
 */
#include "formats/loaders.h"

#include "core/codec.h"
#include "core/files.h"
#include "formats/txt.h"

namespace ostrel {

Loader findLoader(std::string_view extension) {
    for (const Format& f : kFormats) {
        // An entry extension, or a format marked readText, gets the text loader instead of the
        // format's own load.
        if (listHolds(f.entryExtensions, extension)) return LoadTXT;
        if (listHolds(f.extensions, extension)) return f.readText ? LoadTXT : f.load;
    }
    return nullptr;
}

bool addsToJob(std::string_view extension, int openFilterIndex) {
    const Format* f = readerFor(extension, openEntryAt(openFilterIndex));
    return f && f->addsToJob;
}

}  // namespace ostrel
