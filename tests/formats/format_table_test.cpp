// The format table: the dialogs show what they always showed, and every row
// is reachable the way a person reaches it (the open dialog's entry and the
// file's extension, the save dialog's entry, the command-line name), and
// every reader is fuzzed.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "edit/editor.h"
#include "edit/reduced.h"
#include "edit/shell.h"
#include "formats/format_table.h"
#include "formats/loaders.h"
#include "formats/txt.h"
#include "formats/writers.h"
#include "support/convert_run.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> words(std::string_view list, char separator = ' ') {
    std::vector<std::string> out;
    std::string word;
    std::istringstream in{std::string(list)};
    while (std::getline(in, word, separator))
        if (!word.empty()) out.push_back(word);
    return out;
}

std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

TEST(FormatTable, DialogsAssociationAndHelpShowWhatTheyAlwaysShowed) {
    EXPECT_EQ(openFilterText(),
              "Файл Leica (*.gsi; *.gre; *.idx)|*.gsi;*.gre;*.idx|"
              "Файл Sokkia (формат SDR33/31) (*.sdr)|*.sdr|"
              "Файл Nikon (формат RAW) (*.rdf;*.raw)|*.rdf;*.raw|"
              "Файл Geodimeter (*.gdt)|*.gdt|"
              "Файл Topcon (формат GTS) (*.txt)|*.txt|"
              "Файл Trimble (формат M5, R4) (*.txt;*.dat)|*.txt;*.dat|"
              "Файл 3ТА5 (*.txt; *.rsv)|*.txt;*.rsv|"
              "Файл координат (*.csv;*.txt)|*.csv;*.txt|"
              "Файл LandXML 1.2 (*.xml)|*.xml|"
              "Файл Carlson (формат RW5) (*.rw5)|*.rw5|");
    EXPECT_EQ(saveFilterText(false),
              "Файл Leica для CredoDat DOS  (*.gre)|*.gre|"
              "Файл Leica для CredoDat 3.x  (*.gre)|*.gre|"
              "Файл Sokkia (формат SDR33/31)  (*.sdr)|*.sdr|"
              "Файл Nikon (формат RAW v2.0) (*.rdf)|*.rdf|"
              "Файл Trimble (формат M5) (*.dat;*.txt)|*.dat;*.txt|"
              "Файл Topcon (формат GTS-7) (*.txt)|*.txt|"
              "Файл AutoCAD Civil 3D (*.fbk)|*.fbk|"
              "Файл - экспорт в *.htm|*.htm|"
              "Файл - экспорт в *.xls|*.xls|"
              "Файл LandXML 1.2 (*.xml)|*.xml|"
              "Координаты пикетов, CSV (*.csv)|*.csv|"
              "Координаты пикетов, DXF R12 (*.dxf)|*.dxf|"
              "Координаты пикетов, GeoJSON (*.geojson)|*.geojson");
    EXPECT_EQ(saveFilterText(true),
              "Файл Trimble (формат M5) (*.dat;*.txt)|*.dat;*.txt|"
              "Файл Topcon (формат GTS-7) (*.txt)|*.txt|"
              "Файл - экспорт в *.htm|*.htm|"
              "Файл - экспорт в *.xls|*.xls|"
              "Файл LandXML 1.2 (*.xml)|*.xml|"
              "Координаты пикетов, CSV (*.csv)|*.csv|"
              "Координаты пикетов, DXF R12 (*.dxf)|*.dxf|"
              "Координаты пикетов, GeoJSON (*.geojson)|*.geojson");
    // "Save" derives names with these extensions, position by position.
    std::vector<std::string_view> extensions;
    for (const auto& e : writerTable(false)) extensions.push_back(e.extension);
    EXPECT_EQ(extensions, (std::vector<std::string_view>{".gre", ".gre", ".sdr", ".raw", ".dat", ".txt",
                                                         ".fbk", ".htm", ".xls", ".xml", ".csv", ".dxf", ".geojson"}));
    EXPECT_EQ(std::vector<std::string_view>(kAssociatedExtensions.begin(), kAssociatedExtensions.end()),
              (std::vector<std::string_view>{".gsi", ".gre", ".sdr", ".gdt", ".rsv", ".idx", ".rdf", ".raw"}));
    EXPECT_EQ(kStartOpenFilterIndex, 2);
    EXPECT_EQ(kStartSaveFilterIndex, 3);
    EXPECT_EQ(kSaveDefaultExt, ".gre");

    test::ConvertOutcome help = test::runConvertTool({"--help"});
    EXPECT_EQ(help.status, 0);
    // The text as it stood before its lists came from the table; kept beside
    // the command-line tests, out of the fixtures every reader is run on.
    EXPECT_EQ(help.out, slurp(std::string(OSTREL_FIXTURES) + "/../cli/usage.txt"));
    test::ConvertOutcome refused =
        test::runConvertTool({"--reduced", "zenith", "--to", "sdr", "in.gsi", "out.sdr"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err.substr(0, refused.err.find('\n')),
              "ostrel-convert: the reduced view cannot be saved as \"sdr\"; use m5, gts7, html, xls, "
              "landxml, points-csv, dxf or geojson");
}

TEST(FormatTable, EveryReaderIsReachedFromItsDialogEntryAndExtension) {
    std::set<const Format*> reached;
    for (const auto& entry : kOpenEntries) {
        SCOPED_TRACE(std::string(entry.name));
        for (const std::string& pattern : words(entry.pattern, ';')) {
            ASSERT_EQ(pattern.substr(0, 2), "*.");
            std::string ext = pattern.substr(1);
            // The dialog's description shows the same patterns.
            EXPECT_NE(entry.description.find(pattern), std::string_view::npos) << pattern;
            const Format* f = readerFor(ext, entry.entry);
            ASSERT_NE(f, nullptr) << ext;
            EXPECT_EQ(f->open, entry.entry) << ext;
            EXPECT_NE(findLoader(ext), nullptr) << ext;
            reached.insert(f);
        }
    }
    for (const Format& f : kFormats) {
        SCOPED_TRACE(std::string(f.name));
        bool reads = f.load || f.readText;
        EXPECT_EQ(reached.count(&f), reads ? 1u : 0u);
        // Read by extension whatever the entry, by its own loader or through
        // the text loader's frame.
        for (const std::string& ext : words(f.extensions)) {
            EXPECT_EQ(readerFor(ext, OpenEntry::None), &f) << ext;
            EXPECT_EQ(findLoader(ext), f.readText ? Loader(LoadTXT) : f.load) << ext;
        }
        for (const std::string& ext : words(f.entryExtensions)) {
            EXPECT_EQ(readerFor(ext, f.open), &f) << ext;
            EXPECT_EQ(findLoader(ext), Loader(LoadTXT)) << ext;
        }
        // A text file goes either to the text loader's dialect or as a
        // whole to the coordinate list.
        if (!f.entryExtensions.empty()) {
            EXPECT_TRUE(f.readText || f.addsToJob);
        }
        // Whether the editor asks before it replaces the job.
        std::vector<std::string> own = words(f.entryExtensions.empty() ? f.extensions : f.entryExtensions);
        if (reads) {
            ASSERT_FALSE(own.empty());
            EXPECT_EQ(addsToJob(own[0], openFilterIndex(f.open)), f.addsToJob);
        }
    }
    EXPECT_EQ(findLoader(".doc"), nullptr);
    EXPECT_EQ(readerFor(".txt", OpenEntry::Leica), nullptr);  // opened, and nothing read
    EXPECT_EQ(readerFor(".dat", OpenEntry::Topcon), &format(FormatId::M5));
    EXPECT_EQ(readerFor(".dat", OpenEntry::Ta5), &format(FormatId::Ta5));
    EXPECT_EQ(readerFor(".csv", OpenEntry::Trimble), &format(FormatId::Coordinates));
}

TEST(FormatTable, EveryWriterIsReachedFromItsSaveEntryAndCommandLineName) {
    test::TempDir dir;
    const std::string input = dir.write(
        "job.gsi",
        "110001+00000012 21.324+12345278 22.324+09012345 31..00+00123456 87..10+00001800\r\n"
        "110002+00000013 21.324+20000000 22.324+08930000 87..10+00001600\r\n");
    // The editor's own save of the job at a position of a view, under the
    // name the tool writes (some writers put the file's name into it).
    auto editorSave = [&](bool reduced, int position, const std::string& output) {
        test::ScriptedUi ui;
        Editor ed{ui};
        ed.SelectLoad(input);
        if (reduced) toggleReducedViewZenith(ed);
        ed.SaveFilterIndex = position;
        ed.SaveFileName = output;
        EXPECT_TRUE(ed.Save_EDITED());
        std::string target = position == saveFilterIndex(FormatId::Html, reduced) ? htmlTarget(output) : output;
        std::string bytes = slurp(target);
        fs::remove(target);
        return bytes;
    };
    int writers = 0;
    for (const Format& f : kFormats) {
        if (!f.save) continue;
        ++writers;
        SCOPED_TRACE(std::string(f.name));
        const WriterEntry* entry = findWriter(false, f.savePosition);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->save, f.save);
        EXPECT_EQ(entry->variant, f.variant);
        EXPECT_EQ(formatNamed(f.name), &f);
        for (bool reduced : {false, true}) {
            int position = reduced ? f.reducedPosition : f.savePosition;
            if (position == 0) continue;
            if (reduced) {
                EXPECT_EQ(findWriter(true, position)->save, f.save);
            }
            // The command line's name writes what the editor's save entry
            // writes. A writer that stamps the time may see the clock tick
            // between two saves: the tool's file matches the save before or
            // the one after it.
            std::string output = (dir.path() / ("out" + std::string(f.saveExtension))).string();
            std::string before = editorSave(reduced, position, output);
            std::vector<std::string> args{input, "--to", std::string(f.name), output};
            if (reduced) args.insert(args.begin(), {"--reduced", "zenith"});
            test::ConvertOutcome r = test::runConvertTool(args);
            ASSERT_EQ(r.status, 0) << r.err;
            std::string target = f.save == SaveHTML ? htmlTarget(output) : output;
            std::string written = slurp(target);
            fs::remove(target);
            std::string after = editorSave(reduced, position, output);
            EXPECT_FALSE(written.empty());
            EXPECT_TRUE(written == before || written == after) << (reduced ? "reduced view" : "normal view");
        }
    }
    EXPECT_EQ(writers, int(writerTable(false).size()));
    // The two GRE entries run one writer in two variants.
    EXPECT_EQ(format(FormatId::GreDos).save, format(FormatId::Gre3x).save);
    EXPECT_NE(format(FormatId::GreDos).variant, format(FormatId::Gre3x).variant);
}

// One row of fuzz/CMakeLists.txt: "name|extension|open filter index|seeds".
struct FuzzTarget {
    std::string name, extension;
    int openFilter;
    std::vector<std::string> seeds;
};

std::vector<FuzzTarget> fuzzTargets() {
    std::ifstream f(std::string(OSTREL_FIXTURES) + "/../../fuzz/CMakeLists.txt");
    std::vector<FuzzTarget> out;
    bool inTable = false;
    for (std::string line; std::getline(f, line);) {
        if (line.rfind("set(OSTREL_FUZZ_TABLE", 0) == 0) inTable = true;
        else if (inTable && line.rfind(")", 0) == 0) break;
        else if (inTable) {
            size_t open = line.find('"'), close = line.rfind('"');
            if (open == std::string::npos || close <= open) continue;
            std::vector<std::string> fields = words(line.substr(open + 1, close - open - 1), '|');
            if (fields.size() != 4) continue;
            out.push_back({fields[0], fields[1], std::stoi(fields[2]), words(fields[3])});
        }
    }
    return out;
}

TEST(FormatTable, EveryReaderIsFuzzedAndTheFuzzListMatchesTheTable) {
    std::vector<FuzzTarget> targets = fuzzTargets();
    ASSERT_FALSE(targets.empty());
    std::set<std::string> built;
    test::TempDir dir;
    for (const FuzzTarget& t : targets) {
        SCOPED_TRACE(t.name);
        built.insert(t.name);
        // The reader the target's file meets is the row that names the target.
        const Format* f = readerFor(t.extension, openEntryAt(t.openFilter));
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(listHolds(f->fuzzTargets, t.name)) << f->name;
        // Its first seed reads through the editor's dispatch, as the fuzzer runs it.
        ASSERT_FALSE(t.seeds.empty());
        fs::path seed = test::fixture(t.seeds[0]);
        ASSERT_TRUE(fs::exists(seed)) << seed;
        if (fs::is_directory(seed)) {
            std::vector<fs::path> files;
            for (const auto& e : fs::directory_iterator(seed)) files.push_back(e.path());
            std::sort(files.begin(), files.end());
            ASSERT_FALSE(files.empty());
            seed = files.front();
        }
        for (const std::string& other : t.seeds) EXPECT_TRUE(fs::exists(test::fixture(other))) << other;
        test::ScriptedUi ui;
        Editor ed{ui};
        ed.OpenFilterIndex = t.openFilter;
        ASSERT_TRUE(ed.SelectLoad(dir.write("seed" + t.extension, slurp(seed.string()))));
        EXPECT_EQ(ed.lastLoadOutcome(), f->addsToJob ? Editor::LoadOutcome::Added : Editor::LoadOutcome::Replaced);
        if (f->readText) {
            EXPECT_EQ(ed.InstrumentName, f->instrument);
        }
    }
    for (const Format& f : kFormats) {
        SCOPED_TRACE(std::string(f.name));
        EXPECT_EQ(f.fuzzTargets.empty(), !(f.load || f.readText));
        for (const std::string& name : words(f.fuzzTargets)) EXPECT_EQ(built.count(name), 1u) << name;
    }
}

}  // namespace
}  // namespace ostrel
