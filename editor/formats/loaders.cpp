#include "formats/loaders.h"

#include "core/codec.h"
#include "core/editor.h"
#include "core/files.h"
#include "core/loadframe.h"
#include "formats/txt.h"

namespace ostrel {

Loader findLoader(std::string_view extension) {
    for (const Format& f : kFormats) {
        if (listHolds(f.entryExtensions, extension)) return LoadTXT;
        if (listHolds(f.extensions, extension)) return f.readText ? LoadTXT : f.load;
    }
    return nullptr;
}

bool addsToJob(std::string_view extension, int openFilterIndex) {
    const Format* f = readerFor(extension, openEntryAt(openFilterIndex));
    return f && f->addsToJob;
}

void loadFile(Editor& ed) {
    const std::string ext = lowerCase(extensionOf(ed.LoadFileName));
    Loader loader = findLoader(ext);
    if (!loader) return;
    // A ".txt" or ".dat" file: the open filter picks the dialect, or the
    // coordinate list, which is read as a whole by its own reader.
    const Format* row = readerFor(ext, openEntryAt(ed.OpenFilterIndex));
    if (row && row->load) loader = row->load;
    LoadFrame frame(ed, LoadOptions{.protocol = row && row->keepsProtocol,
                                    .addsToJob = row && row->addsToJob,
                                    .format = row});
    if (!frame.ok()) return;
    loader(frame);
    frame.finish();
}

}  // namespace ostrel
