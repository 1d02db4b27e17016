#include "formats/loaders.h"

#include "formats/csv.h"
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

// A ".csv" file is a coordinate list whatever the open filter: that is the
// only ".csv" the editor reads, and the coordinate filter offers it. A ".txt"
// or ".dat" list comes in through the text loader under that filter.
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
    {".csv", "LoadCSV", LoadCSV},
};

}  // namespace

std::span<const LoaderEntry> loaderTable() { return kLoaders; }

Loader findLoader(std::string_view extension) {
    for (const auto& e : kLoaders)
        if (e.extension == extension) return e.load;
    return nullptr;
}

bool addsToJob(std::string_view extension, int openFilterIndex) {
    Loader load = findLoader(extension);
    return load == LoadCSV || (load == LoadTXT && textReadsCoordinates(openFilterIndex));
}

}  // namespace ostrel
