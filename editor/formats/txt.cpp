// Text files carry several unrelated dialects that nothing in the content
// tells apart; the open filter the user chose decides which reader runs.
#include "formats/txt.h"

#include <string_view>

#include "core/editor.h"
#include "formats/csv.h"
#include "formats/loaders.h"

namespace ostrel {

namespace {

// The reader of each open filter (counted from 1); null where none is written.
struct TextDialect {
    int filterIndex;
    std::string_view name;
    Loader load;
};
const TextDialect kTextDialects[] = {
    {1, "Leica", nullptr},        {2, "Sokkia", nullptr},          {3, "Nikon", nullptr},
    {4, "Geodimeter", nullptr},   {5, "Topcon GTS", nullptr},      {6, "Trimble M5/R4", nullptr},
    {7, "3ТА5 records", nullptr}, {8, "coordinate list", LoadCSV},
};

}  // namespace

void LoadTXT(Editor& ed) {
    if (ed.LoadFileName.empty()) return;
    for (const auto& d : kTextDialects)
        if (d.filterIndex == ed.OpenFilterIndex) {
            if (d.load) d.load(ed);
            return;
        }
}

}  // namespace ostrel
