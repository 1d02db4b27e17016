/*
 * Tests computePicketCoordinates. It derives coordinates for observed points from the measurement
 * grid and the known points in the coordinate grid. It asks before writing, appends the new rows
 * with the computed status, and returns how many it computed. A second run replaces the rows it
 * wrote earlier. Problems go to the protocol, with lines that protocolTarget can turn back into a
 * cell. fillJob builds a traverse of two set-ups whose results are worked out below.
 */
#include "edit/computed_points.h"

#include <gtest/gtest.h>

#include "edit/editor.h"
#include "support/grid_rows.h"
#include "support/scripted_ui.h"
#include "survey/compute.h"

namespace ostrel {
namespace {

using test::Row;

// Short names for the face-left, working-status and computed-status texts, used in both input and
// expected rows.
const std::string L(kFaceLeft), W(kWorking), C(kComputedStatus);

// A station on K1 oriented to K2 (orientation 0), a picket 10 m north-east
// of it, a picket named like K2 (a known point keeps its row) and the next
// station from a picket (a traverse).
void fillJob(Editor& ed) {
    // K1 is known at (100, 200) and K2 at (200, 200), so the backsight to K2 at 0° makes direction
    // 0 point along +X. P1 at 45° and 10 m then lies at 100 + 7.071, 200 + 7.071. Its height is 50
    // + 1.5 − 1.5 = 50.000. S2 at 90° and 20 m lies at (100, 220) with height 50 + 1.5 − 2.0 =
    // 49.5. From S2 the backsight to K1 reads 270°, which is K1's own direction from S2, so the
    // orientation is again 0 and P2 at 0° and 5 m lies at (105, 220).
    test::fillGrid(ed.StringGrid, {{"K1", "", "", "", "", "", "1.500", std::string(kStation), "-"},
                                   {"K2", L, "0.00000", "", "", "", "", std::string(kBacksight), "-"},
                                   {"P1", L, "45.00000", "90.00000", "10.000", "1.500", "", std::string(kPicket), "kod"},
                                   {"k2", L, "0.00000", "90.00000", "99.000", "1.500", "", std::string(kPicket), "-"},
                                   {"S2", L, "90.00000", "90.00000", "20.000", "2.000", "", std::string(kPicket), "-"},
                                   {"S2", "", "", "", "", "", "1.400", std::string(kStation), "-"},
                                   {"K1", L, "270.00000", "", "", "", "", std::string(kBacksight), "-"},
                                   {"P2", L, "0.00000", "90.00000", "5.000", "1.400", "", std::string(kPicket), "-"}});
    // Only K1 carries a height (50); K2's height is "-", so it cannot supply a height.
    test::fillGrid(ed.CoordGrid, {{"K1", "100", "200", W, "50", W, "-"}, {"K2", "200", "200", W, "-", W, "-"}});
}

TEST(ComputePicketCoordinates, AddsComputedPointsAfterAYesAndKeepsKnownOnes) {
    test::ScriptedUi ui;
    Editor ed(ui);
    fillJob(ed);
    ed.Modified = false;
    // Three points: P1, S2 and P2. The picket k2 gets no row of its own and K2 keeps its
    // coordinates, so it is taken as the known point.
    EXPECT_EQ(computePicketCoordinates(ed), 3);
    // No answers are scripted, and the question still leads to writing, so the scripted UI's
    // default reply acts as yes.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "Записать в таблицу координат вычисленные точки: 3 ?\n"
              "Точки с известными координатами не изменятся.");
    EXPECT_EQ(test::rowsOf(ed.CoordGrid),
              (std::vector<Row>{{"1", "K1", "100", "200", W, "50", W, "-"},
                                {"2", "K2", "200", "200", W, "-", W, "-"},
                                {"3", "P1", "107.071", "207.071", C, "50.000", C, "kod"},
                                {"4", "S2", "100.000", "220.000", C, "49.500", C, "-"},
                                {"5", "P2", "105.000", "220.000", C, "49.500", C, "-"}}));
    EXPECT_EQ(ed.CoordCounter, " Координат: 5");
    EXPECT_TRUE(ed.Modified);
    EXPECT_FALSE(ed.Saved);
    // A run without problems writes no protocol lines.
    EXPECT_TRUE(ed.protocol.lines.empty());

    // A corrected observation: the command again moves the computed point
    // and replaces the rows it wrote, after saying so.
    ed.StringGrid.setCell(ColDist, 3, "20.000");
    // P1 at 45° and 20 m now gives 100 + 14.142 = 114.142. The row count stays at header plus
    // five, so the three earlier computed rows are replaced rather than added again.
    EXPECT_EQ(computePicketCoordinates(ed), 3);
    EXPECT_NE(ui.messages[1].text.find("Ранее вычисленные точки (3) будут заменены."), std::string::npos);
    ASSERT_EQ(ed.CoordGrid.rowCount(), 6);
    EXPECT_EQ(ed.CoordGrid.rowCells(3), (Row{"3", "P1", "114.142", "214.142", C, "50.000", C, "kod"}));
}

TEST(ComputePicketCoordinates, ANoChangesNothingAndProblemsGoToTheProtocol) {
    test::ScriptedUi ui;
    Editor ed(ui);
    fillJob(ed);
    // Row 8 is P2's observation, so its direction becomes unreadable.
    ed.StringGrid.setCell(ColHz, 8, "abc");
    const auto before = test::rowsOf(ed.CoordGrid);
    ed.Modified = false;
    ui.answers = {MsgAnswer::No};
    // With the answer No, nothing is written and the count returned is 0, although the protocol
    // still reports the problem.
    EXPECT_EQ(computePicketCoordinates(ed), 0);
    EXPECT_EQ(test::rowsOf(ed.CoordGrid), before);
    EXPECT_FALSE(ed.Modified);
    EXPECT_EQ(ed.protocol.caption, kSurveyCaption);
    EXPECT_EQ(ed.protocol.lines, (std::vector<std::string>{"№ п/п 8 - горизонтальный угол", "Всего сообщений : 1"}));
    EXPECT_TRUE(ed.protocol.visible);
    // The line leads to the cell.
    ProtocolTarget target = protocolTarget(ed.protocol.lines[0]);
    EXPECT_EQ(target.row, 8);
    EXPECT_EQ(target.column, ColHz);
}

// With no known points, the first station becomes the origin (0, 0) with height 0 and orientation
// 0. So B at 90° and 10 m lies at (0, 10), with height 0 + 1 − 1 = 0. The count of 2 includes the
// station itself.
TEST(ComputePicketCoordinates, FillsAnEmptyCoordinateGridFromALocalFrame) {
    test::ScriptedUi ui;
    Editor ed(ui);
    test::fillGrid(ed.StringGrid, {{"A", "", "", "", "", "", "1.000", std::string(kStation), "-"},
                                   {"B", L, "90.00000", "90.00000", "10.000", "1.000", "", std::string(kPicket), "-"}});
    ASSERT_FALSE(ed.CoordGrid.enabled);
    EXPECT_EQ(computePicketCoordinates(ed), 2);
    // Writing into a disabled coordinate grid enables it and the page control.
    EXPECT_TRUE(ed.CoordGrid.enabled);
    EXPECT_TRUE(ed.PageControlEnabled);
    EXPECT_EQ(test::rowsOf(ed.CoordGrid),
              (std::vector<Row>{{"1", "A", "0.000", "0.000", C, "0.000", C, "-"},
                                {"2", "B", "0.000", "10.000", C, "0.000", C, "-"}}));
    EXPECT_EQ(ed.protocol.lines,
              (std::vector<std::string>{"№ п/п 1 - нет ориентира на пункт с координатами, ориентирование 0",
                                        "Всего сообщений : 1"}));
}

TEST(ComputePicketCoordinates, NothingToComputeSaysSo) {
    test::ScriptedUi ui;
    Editor ed(ui);
    // Each of the two calls shows a message and returns 0 without asking.
    EXPECT_EQ(computePicketCoordinates(ed), 0);  // no measurements
    test::fillGrid(ed.StringGrid, {{"A", "", "", "", "", "", "1.000", std::string(kStation), "-"}});
    test::fillGrid(ed.CoordGrid, {{"A", "1", "2", W, "3", W, "-"}});
    EXPECT_EQ(computePicketCoordinates(ed), 0);  // a known station and nothing observed from it
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, "В задании нет измерений.");
    EXPECT_EQ(ui.messages[1].text, "Нет точек, координаты которых можно вычислить.");
    // The coordinate grid keeps its header and the one known point.
    EXPECT_EQ(ed.CoordGrid.rowCount(), 2);
}

}  // namespace
}  // namespace ostrel
