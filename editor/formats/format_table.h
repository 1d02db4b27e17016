// Every file format the programs read or write, each named once, in one
// visible table: how the open and save dialogs offer it, which extensions
// reach its reader, which writer and variant its save entry runs, its name on
// the command line, whether the editor claims its extension on the desktop,
// and the fuzz targets that feed its reader.
//
// The dialogs' filter strings, the extension dispatch, the text dialect
// choice, the command-line names and the association list are derived from
// it; fuzz/CMakeLists.txt keeps its own list, which a test checks against it.
// A dialog position is the number the dialogs and the command line count
// from 1; code names a position through openFilterIndex and saveFilterIndex,
// never by its number.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "formats/csv.h"
#include "formats/dxf.h"
#include "formats/fbk.h"
#include "formats/gdt.h"
#include "formats/geojson.h"
#include "formats/gre.h"
#include "formats/gsi.h"
#include "formats/gts.h"
#include "formats/html.h"
#include "formats/idx.h"
#include "formats/m5.h"
#include "formats/points_csv.h"
#include "formats/rdf.h"
#include "formats/rsv.h"
#include "formats/sdr.h"
#include "formats/text3ta5.h"
#include "formats/xls.h"

namespace ostrel {

class LoadFrame;
struct WriteInput;

// Reads the frame's file into the frame's result.
using Loader = void (*)(LoadFrame&);
// Writes its input's file; true when the file was written.
using Writer = bool (*)(const WriteInput&);
// A text dialect, run by the text loader.
using TextReader = void (*)(LoadFrame&);

// --- the open dialog

enum class OpenEntry { None, Leica, Sokkia, Nikon, Geodimeter, Topcon, Trimble, Ta5, Coordinates };

struct OpenDialogEntry {
    OpenEntry entry;
    std::string_view name;         // on the command line (--open-filter)
    std::string_view description;  // the filter's text in the dialog
    std::string_view pattern;
};

// In the dialog's order: an entry's position is its place here, from 1.
inline constexpr OpenDialogEntry kOpenEntries[] = {
    {OpenEntry::Leica, "leica", "Файл Leica (*.gsi; *.gre; *.idx)", "*.gsi;*.gre;*.idx"},
    {OpenEntry::Sokkia, "sokkia", "Файл Sokkia (формат SDR33/31) (*.sdr)", "*.sdr"},
    {OpenEntry::Nikon, "nikon", "Файл Nikon (формат RAW) (*.rdf;*.raw)", "*.rdf;*.raw"},
    {OpenEntry::Geodimeter, "geodimeter", "Файл Geodimeter (*.gdt)", "*.gdt"},
    {OpenEntry::Topcon, "topcon", "Файл Topcon (формат GTS) (*.txt)", "*.txt"},
    {OpenEntry::Trimble, "trimble", "Файл Trimble (формат M5, R4) (*.txt;*.dat)", "*.txt;*.dat"},
    {OpenEntry::Ta5, "3ta5", "Файл 3ТА5 (*.txt; *.rsv)", "*.txt;*.rsv"},
    {OpenEntry::Coordinates, "coords", "Файл координат (*.csv;*.txt)", "*.csv;*.txt"},
};

// The entry the open dialog offers when the editor starts.
inline constexpr OpenEntry kStartOpenEntry = OpenEntry::Sokkia;

// --- the formats

enum class FormatId {
    Gsi, GreDos, Gre3x, Sdr, Gdt, Rsv, Idx, Rdf, M5, Gts, Ta5, Coordinates, Fbk, Html, Xls,
    PointsCsv, Dxf, GeoJson
};

// The two GRE files one writer makes.
enum class Variant { None, GreDos, Gre3x };

// Extension lists are blank-separated, lower case, each with its dot.
struct Format {
    FormatId id;
    std::string_view name{};  // on the command line (--to) and in messages

    // Reading.
    OpenEntry open = OpenEntry::None;  // the open dialog's entry that offers it
    // Read whatever entry was chosen.
    std::string_view extensions{};
    // Text files read only when `open` was chosen; under that entry they go
    // before any other row's `extensions`.
    std::string_view entryExtensions{};
    Loader load = nullptr;
    TextReader readText = nullptr;  // a text dialect; the text loader runs it
    std::string_view instrument{};    // the instrument name a text dialect sets
    bool addsToJob = false;         // a coordinate list: added to the job, not read in its place
    bool keepsProtocol = false;     // reports problems in an import protocol
    bool associated = false;        // the editor claims `extensions` on the desktop
    std::string_view fuzzTargets{};   // blank-separated, as fuzz/CMakeLists.txt names them

    // Writing.
    Writer save = nullptr;
    std::string_view writerName{};  // for messages
    Variant variant = Variant::None;
    int savePosition = 0;     // in the save dialog of the normal view, from 1; 0 not offered
    int reducedPosition = 0;  // in the save dialog of the reduced view
    std::string_view saveDescription{};  // the filter's text in the save dialog
    std::string_view savePattern{};
    std::string_view saveExtension{};  // of the name "Save" derives
    bool writesPoints = false;       // writes the coordinate list too: points alone are worth a file
    // Reports unreadable cells in the export protocol, takes over the window
    // caption and becomes the target of "Save"; the HTML and XLS tables do
    // none of that.
    bool reports = true;
    std::string_view help{};           // the --help text; a "\n" goes on under the text's column
};

// Rows are in any order but this: the association lists the extensions in
// the order of the rows. A ".txt" or ".dat" file goes to the text loader,
// whose dialect is picked by the open entry and the extension (readerFor)
// before its frame opens.
inline constexpr Format kFormats[] = {
    {.id = FormatId::Gsi, .name = "gsi",
     .open = OpenEntry::Leica, .extensions = ".gsi", .load = LoadGSI, .associated = true,
     .fuzzTargets = "fuzz_gsi"},
    // The GRE reader reads both variants: its row is the first one.
    {.id = FormatId::GreDos, .name = "gre-dos",
     .open = OpenEntry::Leica, .extensions = ".gre", .load = LoadGRE, .keepsProtocol = true,
     .associated = true,
     .fuzzTargets = "fuzz_gre",
     .save = SaveGRE, .writerName = "SaveGRE", .variant = Variant::GreDos, .savePosition = 1,
     // Descriptions of the first three save entries have two blanks before
     // the parenthesis, as users know them.
     .saveDescription = "Файл Leica для CredoDat DOS  (*.gre)", .savePattern = "*.gre",
     .saveExtension = ".gre", .help = "Leica GRE for CredoDat DOS"},
    {.id = FormatId::Gre3x, .name = "gre-3x",
     .save = SaveGRE, .writerName = "SaveGRE", .variant = Variant::Gre3x, .savePosition = 2,
     .saveDescription = "Файл Leica для CredoDat 3.x  (*.gre)", .savePattern = "*.gre",
     .saveExtension = ".gre", .help = "Leica GRE for CredoDat 3.x"},
    {.id = FormatId::Sdr, .name = "sdr",
     .open = OpenEntry::Sokkia, .extensions = ".sdr", .load = LoadSDR, .associated = true,
     .fuzzTargets = "fuzz_sdr",
     .save = SaveSDR, .writerName = "SaveSDR", .savePosition = 3,
     .saveDescription = "Файл Sokkia (формат SDR33/31)  (*.sdr)", .savePattern = "*.sdr",
     .saveExtension = ".sdr", .writesPoints = true, .help = "Sokkia SDR33/31"},
    {.id = FormatId::Gdt, .name = "gdt",
     .open = OpenEntry::Geodimeter, .extensions = ".gdt", .load = LoadGDT, .associated = true,
     .fuzzTargets = "fuzz_gdt"},
    {.id = FormatId::Rsv, .name = "rsv",
     .open = OpenEntry::Ta5, .extensions = ".rsv", .load = LoadRSV, .associated = true,
     .fuzzTargets = "fuzz_rsv"},
    {.id = FormatId::Idx, .name = "idx",
     .open = OpenEntry::Leica, .extensions = ".idx", .load = LoadIDX, .associated = true,
     .fuzzTargets = "fuzz_idx"},
    {.id = FormatId::Rdf, .name = "rdf",
     .open = OpenEntry::Nikon, .extensions = ".rdf .raw", .load = LoadRDF, .associated = true,
     .fuzzTargets = "fuzz_rdf",
     .save = SaveRDF, .writerName = "SaveRDF", .savePosition = 4,
     .saveDescription = "Файл Nikon (формат RAW v2.0) (*.rdf)", .savePattern = "*.rdf",
     .saveExtension = ".raw", .writesPoints = true, .help = "Nikon RAW v2.0"},
    // A ".dat" file is Trimble's under every entry whose own reader does not
    // take it.
    {.id = FormatId::M5, .name = "m5",
     .open = OpenEntry::Trimble, .extensions = ".dat", .entryExtensions = ".txt .dat",
     .readText = ReadTrimble, .instrument = "Trimble series",
     .fuzzTargets = "fuzz_trimble_txt fuzz_trimble_dat",
     .save = SaveTRM, .writerName = "SaveTRM", .savePosition = 5, .reducedPosition = 1,
     .saveDescription = "Файл Trimble (формат M5) (*.dat;*.txt)", .savePattern = "*.dat;*.txt",
     .saveExtension = ".dat", .help = "Trimble M5"},
    {.id = FormatId::Gts, .name = "gts7",
     .open = OpenEntry::Topcon, .entryExtensions = ".txt",
     .readText = ReadTopcon, .instrument = "Topcon GTS",
     .fuzzTargets = "fuzz_gts fuzz_gts_raw",
     .save = SaveGTS, .writerName = "SaveGTS", .savePosition = 6, .reducedPosition = 2,
     .saveDescription = "Файл Topcon (формат GTS-7) (*.txt)", .savePattern = "*.txt",
     .saveExtension = ".txt", .help = "Topcon GTS-7"},
    {.id = FormatId::Ta5, .name = "3ta5",
     .open = OpenEntry::Ta5, .entryExtensions = ".txt .dat",
     .readText = Read3TA5, .instrument = "3Та5",
     .fuzzTargets = "fuzz_3ta5"},
    // The coordinate list's frame adds its rows to the job and leaves the
    // measurement grid alone; a ".csv" file is one whatever the entry.
    {.id = FormatId::Coordinates, .name = "coords",
     .open = OpenEntry::Coordinates, .extensions = ".csv", .entryExtensions = ".txt .dat",
     .load = LoadCSV, .addsToJob = true,
     .fuzzTargets = "fuzz_coords"},
    {.id = FormatId::Fbk, .name = "fbk",
     .save = SaveFBK, .writerName = "SaveFBK", .savePosition = 7,
     .saveDescription = "Файл AutoCAD Civil 3D (*.fbk)", .savePattern = "*.fbk",
     .saveExtension = ".fbk", .writesPoints = true, .help = "AutoCAD Civil 3D field book"},
    {.id = FormatId::Html, .name = "html",
     .save = SaveHTML, .writerName = "SaveHTML", .savePosition = 8, .reducedPosition = 3,
     .saveDescription = "Файл - экспорт в *.htm", .savePattern = "*.htm",
     .saveExtension = ".htm", .reports = false,
     .help = "HTML table (written to OUTPUT with its\nextension replaced by .htm)"},
    {.id = FormatId::Xls, .name = "xls",
     .save = SaveXLS, .writerName = "SaveXLS", .savePosition = 9, .reducedPosition = 4,
     .saveDescription = "Файл - экспорт в *.xls", .savePattern = "*.xls",
     .saveExtension = ".xls", .reports = false, .help = "XLS table"},
    // The points computed from the observations, for CAD and GIS: after the
    // measurement formats in both views, so no earlier position moves. They
    // read the reduced view's columns as well as the normal ones.
    {.id = FormatId::PointsCsv, .name = "points-csv",
     .save = SavePointsCSV, .writerName = "SavePointsCSV", .savePosition = 10, .reducedPosition = 5,
     .saveDescription = "Координаты пикетов, CSV (*.csv)", .savePattern = "*.csv",
     .saveExtension = ".csv", .writesPoints = true,
     .help = "computed points as CSV (name,X,Y,H,code,kind)"},
    {.id = FormatId::Dxf, .name = "dxf",
     .save = SaveDXF, .writerName = "SaveDXF", .savePosition = 11, .reducedPosition = 6,
     .saveDescription = "Координаты пикетов, DXF R12 (*.dxf)", .savePattern = "*.dxf",
     .saveExtension = ".dxf", .writesPoints = true,
     .help = "computed points as DXF R12 (a POINT and a TEXT\nper point, a layer per kind)"},
    {.id = FormatId::GeoJson, .name = "geojson",
     .save = SaveGeoJSON, .writerName = "SaveGeoJSON", .savePosition = 12, .reducedPosition = 7,
     .saveDescription = "Координаты пикетов, GeoJSON (*.geojson)", .savePattern = "*.geojson",
     .saveExtension = ".geojson", .writesPoints = true,
     .help = "computed points as GeoJSON in the job's local\ngrid (no coordinate reference system)"},
};

// --- looking things up (all in the tables above)

// Whether a blank-separated list holds the word.
constexpr bool listHolds(std::string_view list, std::string_view word) {
    while (!list.empty()) {
        size_t blank = list.find(' ');
        if (list.substr(0, blank) == word) return true;
        if (blank == std::string_view::npos) break;
        list.remove_prefix(blank + 1);
    }
    return false;
}

constexpr const Format& format(FormatId id) {
    for (const Format& f : kFormats)
        if (f.id == id) return f;
    throw "a format without a row";  // not a constant expression: the build stops
}

// The entry's position in the open dialog, from 1; 0 for None.
constexpr int openFilterIndex(OpenEntry entry) {
    for (size_t i = 0; i < std::size(kOpenEntries); ++i)
        if (kOpenEntries[i].entry == entry) return int(i + 1);
    return 0;
}

// The entry at a position of the open dialog; None outside the list.
constexpr OpenEntry openEntryAt(int index) {
    if (index < 1 || index > int(std::size(kOpenEntries))) return OpenEntry::None;
    return kOpenEntries[size_t(index - 1)].entry;
}

// The format's position in the save dialog of the view; 0 when that view
// does not offer it.
constexpr int saveFilterIndex(FormatId id, bool reducedView = false) {
    const Format& f = format(id);
    return reducedView ? f.reducedPosition : f.savePosition;
}

// The format at a position of the save dialog of the view, or null.
const Format* formatAtSavePosition(bool reducedView, int index);

// The row of a command-line name (exact, lower case), or null.
const Format* formatNamed(std::string_view name);
// The open entry of a command-line name (exact, lower case); None when unknown.
OpenEntry openEntryNamed(std::string_view name);

// The row whose reader reads a file with this lower-case extension when the
// open dialog's entry is `entry`: the entry's own text reader when it takes
// the extension, otherwise the row that reads the extension whatever the
// entry; null when none does (a ".txt" file under most entries).
const Format* readerFor(std::string_view extension, OpenEntry entry);

// The open dialog's filter list: description "|" pattern "|" for each entry.
std::string openFilterText();

// The extensions the editor associates with itself, in the order of the rows.
inline constexpr auto kAssociatedExtensions = [] {
    constexpr size_t count = [] {
        size_t n = 0;
        for (const Format& f : kFormats)
            if (f.associated)
                for (char c : f.extensions) n += c == '.';
        return n;
    }();
    std::array<std::string_view, count> out{};
    size_t n = 0;
    for (const Format& f : kFormats) {
        if (!f.associated) continue;
        std::string_view list = f.extensions;
        while (!list.empty()) {
            size_t blank = list.find(' ');
            out[n++] = list.substr(0, blank);
            list.remove_prefix(blank == std::string_view::npos ? list.size() : blank + 1);
        }
    }
    return out;
}();

}  // namespace ostrel
