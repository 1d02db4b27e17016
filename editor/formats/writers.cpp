#include "formats/writers.h"

#include "formats/fbk.h"
#include "formats/gre.h"
#include "formats/gts.h"
#include "formats/html.h"
#include "formats/m5.h"
#include "formats/rdf.h"
#include "formats/sdr.h"
#include "formats/xls.h"

namespace ostrel {

namespace {

// Descriptions 1 to 3 have two blanks before the parenthesis, as users know them.
const WriterEntry kNormal[] = {
    {1, "Файл Leica для CredoDat DOS  (*.gre)", "*.gre", ".gre", "SaveGRE", SaveGRE},
    {2, "Файл Leica для CredoDat 3.x  (*.gre)", "*.gre", ".gre", "SaveGRE", SaveGRE},
    {3, "Файл Sokkia (формат SDR33/31)  (*.sdr)", "*.sdr", ".sdr", "SaveSDR", SaveSDR},
    {4, "Файл Nikon (формат RAW v2.0) (*.rdf)", "*.rdf", ".raw", "SaveRDF", SaveRDF},
    {5, "Файл Trimble (формат M5) (*.dat;*.txt)", "*.dat;*.txt", ".dat", "SaveTRM", SaveTRM},
    {6, "Файл Topcon (формат GTS-7) (*.txt)", "*.txt", ".txt", "SaveGTS", SaveGTS},
    {7, "Файл AutoCAD Civil 3D (*.fbk)", "*.fbk", ".fbk", "SaveFBK", SaveFBK},
    {8, "Файл - экспорт в *.htm", "*.htm", ".htm", "SaveHTML", SaveHTML},
    {9, "Файл - экспорт в *.xls", "*.xls", ".xls", "SaveXLS", SaveXLS},
};

// While columns 4 and 5 hold horizontal distance and height difference, only
// the writers that understand them are offered.
const WriterEntry kReduced[] = {
    {1, "Файл Trimble (формат M5) (*.dat;*.txt)", "*.dat;*.txt", ".dat", "SaveTRM", SaveTRM},
    {2, "Файл Topcon (формат GTS-7) (*.txt)", "*.txt", ".txt", "SaveGTS", SaveGTS},
    {3, "Файл - экспорт в *.htm", "*.htm", ".htm", "SaveHTML", SaveHTML},
    {4, "Файл - экспорт в *.xls", "*.xls", ".xls", "SaveXLS", SaveXLS},
};

}  // namespace

std::span<const WriterEntry> writerTable(bool reducedView) {
    if (reducedView) return kReduced;
    return kNormal;
}

const WriterEntry* findWriter(bool reducedView, int filterIndex) {
    for (const auto& e : writerTable(reducedView))
        if (e.filterIndex == filterIndex) return &e;
    return nullptr;
}

std::string saveFilterText(bool reducedView) {
    std::string text;
    for (const auto& e : writerTable(reducedView)) {
        if (!text.empty()) text += '|';
        text += e.description;
        text += '|';
        text += e.pattern;
    }
    return text;
}

}  // namespace ostrel
