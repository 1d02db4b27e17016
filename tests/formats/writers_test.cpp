// A writer reads only its input: given a copy of the document and nothing of
// the editor, it writes the very bytes the editor's save writes and reports
// the same protocol lines; what a written file changes in the editor (caption,
// name for "Save") the saving command applies, and only for writers that
// report.
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "core/document.h"
#include "edit/editor.h"
#include "formats/html.h"
#include "formats/writers.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"

namespace ostrel {
namespace {

std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

TEST(WriteInput, AWriterGivenOnlyTheDocumentWritesWhatTheEditorSaves) {
    test::TempDir dir;
    test::ScriptedUi ui;
    Editor ed(ui);
    ASSERT_TRUE(ed.SelectLoad(test::fixture("sdr/worked_example.sdr")));
    std::tm fixed{};
    fixed.tm_year = 126;
    fixed.tm_mon = 2;
    fixed.tm_mday = 14;
    fixed.tm_hour = 9;
    fixed.tm_min = 26;
    fixed.tm_sec = 53;
    ed.clock = [fixed] { return fixed; };

    std::filesystem::create_directory(dir.path() / "editor");
    std::filesystem::create_directory(dir.path() / "direct");
    for (const WriterEntry& entry : writerTable(false)) {
        SCOPED_TRACE(std::string(entry.description));
        const std::string ext(entry.extension);
        // One file name in two folders: some writers put the name into the file.
        const std::string viaEditor = (dir.path() / "editor" / ("out" + ext)).string();
        const std::string direct = (dir.path() / "direct" / ("out" + ext)).string();
        const bool html = entry.save == SaveHTML;

        ed.SaveFilterIndex = entry.filterIndex;
        ed.SaveFileName = viaEditor;
        ed.Caption = "Ostrel";
        ed.LastSaveName.clear();
        ASSERT_TRUE(ed.Save_EDITED());
        EXPECT_EQ(ed.LastSaveName, entry.reports ? viaEditor : "");
        EXPECT_EQ(ed.Caption, entry.reports ? "Ostrel -> out" + ext : "Ostrel");

        const Document doc = ed;  // no editor, no view, no dialogs
        test::ScriptedUi quiet;
        Protocol protocol;
        protocol.caption = "untouched";
        const WriteInput input{.doc = doc,
                               .variant = entry.variant,
                               .output = SaveTarget{direct, quiet, protocol, doc.StringGrid.rowCount()},
                               .options = SaveOptions{.reports = entry.reports},
                               .clock = ed.clock};
        ASSERT_TRUE(entry.save(input));
        EXPECT_TRUE(quiet.messages.empty());
        const std::string written = slurp(html ? htmlTarget(direct) : direct);
        EXPECT_FALSE(written.empty());
        EXPECT_EQ(written, slurp(html ? htmlTarget(viaEditor) : viaEditor));
        if (entry.reports) {
            // The frame begins the protocol; the saving command finishes it.
            EXPECT_EQ(protocol.caption, kExportProtocolCaption);
            protocol.finish();
            EXPECT_EQ(protocol.lines, ed.protocol.lines);
        } else {
            EXPECT_EQ(protocol.caption, "untouched");
        }
    }
}

}  // namespace
}  // namespace ostrel
