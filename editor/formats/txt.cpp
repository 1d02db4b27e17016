// Text files carry several unrelated dialects that nothing in the content
// tells apart; the open filter the user chose decides which reader runs, and
// a ".dat" file is always Trimble (unless the user asked for 3ТА5 records or a
// coordinate list).
#include "formats/txt.h"

#include <string_view>

#include "core/codec.h"
#include "core/editor.h"
#include "core/files.h"
#include "core/loadframe.h"
#include "formats/csv.h"
#include "formats/gts.h"
#include "formats/m5.h"
#include "formats/text3ta5.h"

namespace ostrel {

namespace {

// The coordinate list is handed over whole: it has a frame of its own and
// leaves the measurement grid alone.
constexpr int kCoordinateFilter = 8;
constexpr int kUnchanged = 0;  // a save filter preset that leaves the index as it is

// The measurement dialects, tested in this order: the first whose open filter
// index or extension matches reads the file. Each sets the instrument name and
// may preset the save dialog's filter to its own writer. Readers set their
// progress maximum themselves (the frame's default is the number of lines).
struct TextDialect {
    int filterIndex;
    std::string_view extension;  // also chosen by this extension, whatever the filter
    std::string_view instrument;
    int saveFilter;
    void (*read)(LoadFrame&);
};
const TextDialect kTextDialects[] = {
    {7, "", "3Та5", kUnchanged, Read3TA5},
    {6, ".dat", "Trimble series", 5, ReadTrimble},
    {5, "", "Topcon GTS", 6, ReadTopcon},
};

const TextDialect* chooseDialect(int filterIndex, std::string_view extension) {
    for (const auto& d : kTextDialects)
        if (d.filterIndex == filterIndex || (!d.extension.empty() && d.extension == extension))
            return &d;
    return nullptr;
}

}  // namespace

bool textReadsCoordinates(int openFilterIndex) { return openFilterIndex == kCoordinateFilter; }

void LoadTXT(Editor& ed) {
    if (ed.LoadFileName.empty()) return;
    if (textReadsCoordinates(ed.OpenFilterIndex)) {
        LoadCSV(ed);
        return;
    }
    LoadFrame frame(ed);
    if (!frame.ok()) return;
    // Under any other filter the file is still opened and the grids emptied:
    // the user sees an empty job rather than the previous one.
    if (const TextDialect* d = chooseDialect(ed.OpenFilterIndex, lowerCase(extensionOf(ed.LoadFileName)))) {
        ed.InstrumentName = std::string(d->instrument);
        if (d->saveFilter != kUnchanged) ed.SaveFilterIndex = d->saveFilter;
        d->read(frame);
    }
    frame.finish();
}

}  // namespace ostrel
