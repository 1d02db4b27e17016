// The protocol: producers' lines and count line, and where a click on a line leads.
#include "core/protocol.h"

#include <gtest/gtest.h>

#include "edit/editor.h"
#include "support/scripted_ui.h"

namespace ostrel {
namespace {

// begin sets the caption and clears the lines. finish appends a count line that counts only the
// added lines, and shows the window only when there is something to show; an empty run leaves no
// lines and hides it.
TEST(Protocol, CountLineDoesNotCountItselfAndAnEmptyRunHidesTheWindow) {
    Protocol p;
    p.begin("Протокол экспорта");
    p.add(3, kSuffixDist);
    p.add(7, kSuffixDist);
    p.add(12, kSuffixDist);
    p.finish();
    EXPECT_EQ(p.caption, "Протокол экспорта");
    EXPECT_EQ(p.lines, (std::vector<std::string>{"№ п/п 3 - наклонное расстояние",
                                                 "№ п/п 7 - наклонное расстояние",
                                                 "№ п/п 12 - наклонное расстояние",
                                                 "Всего сообщений : 3"}));
    EXPECT_TRUE(p.visible);

    p.begin("Протокол импорта");
    EXPECT_TRUE(p.lines.empty());
    p.finish();
    EXPECT_TRUE(p.lines.empty());
    EXPECT_FALSE(p.visible);
}

// protocolTarget reads the number after the prefix as the row and maps the suffix after " - " to a
// column. An unknown suffix, or one with extra text after it, gives column 1. A missing or
// non-numeric number gives no row, though a known suffix still sets the column, as the "1a" case
// with 6 shows.
TEST(Protocol, ClickRuleOnATableOfLines) {
    struct Case {
        const char* line;
        std::optional<int> row;
        int column;
    } cases[] = {
        {"№ п/п 12 - название точки", 12, 1},
        {"№ п/п 12 - горизонтальный угол", 12, 3},
        {"№ п/п 12 - вертикальный угол", 12, 4},
        {"№ п/п 12 - наклонное расстояние", 12, 5},
        {"№ п/п 12 - высота вешки", 12, 6},
        {"№ п/п 12 - название станции", 12, 1},
        {"№ п/п 12 - высота инструмента", 12, 7},
        {"№ п/п 5000 - номер блока больше 9999", 5000, 1},  // suffix not in the table
        {"№ п/п 4 - высота вешки - лишнее", 4, 1},          // the suffix runs to the end
        {"№ п/п 4 -высота вешки", 4, 1},                     // no blank before the hyphen
        {"Всего сообщений : 3", std::nullopt, 1},
        {"Ошибок не найдено !", std::nullopt, 1},
        {"№ п/п  - название точки", std::nullopt, 1},
        {"№ п/п 1a - высота вешки", std::nullopt, 6},
        {"", std::nullopt, 1},
    };
    for (const auto& c : cases) {
        ProtocolTarget t = protocolTarget(c.line);
        EXPECT_EQ(t.row, c.row) << c.line;
        EXPECT_EQ(t.column, c.column) << c.line;
    }
}

class ProtocolClickTest : public ::testing::Test {
protected:
    test::ScriptedUi ui;
    Editor ed{ui};

    void SetUp() override {
        // 21 rows means a header and data rows 1 to 20, so the line for row 21 points past the
        // grid and the line for row 0 points at the header.
        ed.StringGrid.setRowCount(21);
        ed.StringGrid.enabled = true;
        // The cursor starts at column 2, row 3 with page 1 showing, so a click that moves nothing
        // can be told apart.
        ed.StringGrid.jumpTo(2, 3);
        ed.StringGrid.topRow = 1;
        ed.ActivePage = 1;
        ed.protocol.begin("Проверка измерений");
        ed.protocol.add(12, kSuffixInstrument);
        ed.protocol.add(20, kSuffixDist);
        ed.protocol.add(21, kSuffixDist);
        ed.protocol.add(0, kSuffixDist);
        ed.protocol.finish();
    }

    // A line that leads nowhere still switches to page 0, but the cursor and the top row stay.
    void expectUnmoved() {
        EXPECT_EQ(ed.ActivePage, 0);
        EXPECT_EQ(ed.StringGrid.col, 2);
        EXPECT_EQ(ed.StringGrid.row, 3);
        EXPECT_EQ(ed.StringGrid.topRow, 1);
    }
};

TEST_F(ProtocolClickTest, ALineLeadsToItsCellWithTheRowOnTop) {
    ed.protocolLineChosen(0);
    EXPECT_EQ(ed.ActivePage, 0);
    EXPECT_EQ(ed.StringGrid.topRow, 12);
    EXPECT_EQ(ed.StringGrid.col, 7);
    EXPECT_EQ(ed.StringGrid.row, 12);

    ed.protocolLineChosen(1);  // the last row of the grid
    EXPECT_EQ(ed.StringGrid.row, 20);
    EXPECT_EQ(ed.StringGrid.col, 5);
}

TEST_F(ProtocolClickTest, RowsTheGridDoesNotHaveAndTheCountLineOnlyShowThePage) {
    // Indices 2 to 5 are the row-21 line, the row-0 line, the count line and one past the end; -1
    // is before the list.
    for (int index : {2, 3, 4, 5, -1}) {  // row 21, row 0, count line, beyond the list
        SCOPED_TRACE(index);
        ed.ActivePage = 1;
        ed.protocolLineChosen(index);
        expectUnmoved();
    }
}

}  // namespace
}  // namespace ostrel
