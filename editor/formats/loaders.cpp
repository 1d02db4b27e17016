#include "formats/loaders.h"

#include "formats/gdt.h"
#include "formats/gre.h"
#include "formats/gsi.h"
#include "formats/idx.h"
#include "formats/rdf.h"
#include "formats/rsv.h"
#include "formats/sdr.h"
#include "formats/txt.h"

namespace ostrel {

namespace {

// ".csv" is deliberately absent: coordinate lists come in as ".txt" under the
// coordinate filter.
const LoaderEntry kLoaders[] = {
    {".gsi", "LoadGSI", LoadGSI},
    {".gre", "LoadGRE", LoadGRE},
    {".sdr", "LoadSDR", LoadSDR},
    {".gdt", "LoadGDT", LoadGDT},
    {".rsv", "LoadRSV", LoadRSV},
    {".idx", "LoadIDX", LoadIDX},
    {".txt", "LoadTXT", LoadTXT},
    {".rdf", "LoadRDF", LoadRDF},
    {".raw", "LoadRDF", LoadRDF},
    {".dat", "LoadTXT", LoadTXT},
};

}  // namespace

std::span<const LoaderEntry> loaderTable() { return kLoaders; }

Loader findLoader(std::string_view extension) {
    for (const auto& e : kLoaders)
        if (e.extension == extension) return e.load;
    return nullptr;
}

}  // namespace ostrel
