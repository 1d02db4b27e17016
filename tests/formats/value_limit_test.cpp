// A number too large for any file ("1e400", ten whole digits) is unreadable
// to every measurement writer: the writer's default goes into the file with
// its usual protocol line, as for a cell that is no number at all.
#include <algorithm>

#include <gtest/gtest.h>

#include "edit/editor.h"
#include "support/grid_rows.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"

namespace ostrel {
namespace {

TEST(ValueLimit, EveryWriterTakesAnOverlargeNumberForUnreadable) {
    const std::vector<test::Row> rows = {
        {"ST1", "", "", "", "", "", "1e400", "станция", "-"},
        {"12", "лево", "1e10", "2e400", "1e400", "1e400", "-", "пикет", "-"},
    };
    const std::vector<std::string> expected = {
        "№ п/п 1 - высота инструмента",   "№ п/п 2 - горизонтальный угол", "№ п/п 2 - вертикальный угол",
        "№ п/п 2 - наклонное расстояние", "№ п/п 2 - высота вешки",
    };
    test::TempDir dir;
    // GRE DOS and 3.x, SDR, Nikon RAW, M5, GTS-7.
    for (FormatId format : {FormatId::GreDos, FormatId::Gre3x, FormatId::Sdr, FormatId::Rdf, FormatId::M5,
                            FormatId::Gts}) {
        const int filter = saveFilterIndex(format);
        SCOPED_TRACE("filter " + std::to_string(filter));
        test::ScriptedUi ui;
        Editor ed(ui);
        test::fillGrid(ed.StringGrid, rows);
        ed.SaveFilterIndex = filter;
        ed.SaveFileName = (dir.path() / "out.file").string();
        ASSERT_TRUE(ed.Save_EDITED());
        const std::string file = dir.read("out.file");
        // Not one of the values in any form: no exponent, no long digit run.
        EXPECT_EQ(file.find("E4"), std::string::npos) << file;
        EXPECT_EQ(file.find("e4"), std::string::npos) << file;
        EXPECT_EQ(file.find("0000000000"), std::string::npos) << file;
        // Each writer reports each field once; the order is the writer's own.
        std::vector<std::string> lines = ed.protocol.lines;
        ASSERT_FALSE(lines.empty());
        lines.pop_back();  // the count line
        for (const auto& line : expected)
            EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
    }
}

}  // namespace
}  // namespace ostrel
