#include "formats/loaders.h"

#include "formats/gsi.h"

namespace ostrel {

namespace {

// ".csv" is deliberately absent: coordinate lists come in as ".txt" under the
// coordinate filter.
const LoaderEntry kLoaders[] = {
    {".gsi", "LoadGSI", LoadGSI},
    {".gre", "LoadGRE", nullptr},
    {".sdr", "LoadSDR", nullptr},
    {".gdt", "LoadGDT", nullptr},
    {".rsv", "LoadRSV", nullptr},
    {".idx", "LoadIDX", nullptr},
    {".txt", "LoadTXT", nullptr},
    {".rdf", "LoadRDF", nullptr},
    {".raw", "LoadRDF", nullptr},
    {".dat", "LoadTXT", nullptr},
};

}  // namespace

std::span<const LoaderEntry> loaderTable() { return kLoaders; }

Loader findLoader(std::string_view extension) {
    for (const auto& e : kLoaders)
        if (e.extension == extension) return e.load;
    return nullptr;
}

}  // namespace ostrel
