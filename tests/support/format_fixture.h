// The fixture every format test starts from: an editor with a scripted Ui, a
// temporary folder, and the ways a user reaches a reader or a writer (the open
// dialog's entry, the save dialog's filter).
#pragma once

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "edit/editor.h"
#include "formats/format_table.h"
#include "support/grid_rows.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"

namespace ostrel::test {

class FormatTest : public ::testing::Test {
protected:
    ScriptedUi ui;
    Editor ed{ui};
    TempDir dir;

    // Opens `path` as the open dialog would: through `entry` when given, else
    // through the filter index the editor has already.
    bool openFile(const std::string& path, std::optional<OpenEntry> entry = std::nullopt) {
        if (entry) ed.OpenFilterIndex = openFilterIndex(*entry);
        return ed.SelectLoad(path);
    }
    // Writes `bytes` to `name` in the temporary folder and opens it.
    bool openBytes(const std::string& name, std::string_view bytes,
                   std::optional<OpenEntry> entry = std::nullopt) {
        return openFile(dir.write(name, bytes), entry);
    }

    // Saves through the save dialog's filter `filter` to `name`; true when written.
    bool saveThrough(int filter, const std::string& name) {
        ed.SaveFilterIndex = filter;
        ed.SaveFileName = (dir.path() / name).string();
        return ed.Save_EDITED();
    }
    // Saves in `format` (the reduced view's entry when `reduced`) to `name`; the file's bytes.
    std::string saveAs(FormatId format, const std::string& name, bool reduced = false) {
        EXPECT_TRUE(saveThrough(saveFilterIndex(format, reduced), name));
        return dir.read(name);
    }

    // Puts rows (columns 1 to 9) into the measurement grid.
    void grid(const std::vector<Row>& rows) { fillGrid(ed.StringGrid, rows); }
    // Puts rows (columns 1 to 7) into the coordinate grid.
    void coords(const std::vector<Row>& rows) { fillGrid(ed.CoordGrid, rows); }
    std::vector<Row> rows() const { return rowsOf(ed.StringGrid); }
    std::vector<Row> coordRows() const { return rowsOf(ed.CoordGrid); }

    // Every message shown, as "title: text".
    std::vector<std::string> shown() const {
        std::vector<std::string> out;
        for (const auto& m : ui.messages) out.push_back(m.title + ": " + m.text);
        return out;
    }

    // The bytes of a file under the fixtures folder.
    static std::string fixtureBytes(const std::string& relative) {
        std::ifstream f(fixture(relative), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
};

}  // namespace ostrel::test
