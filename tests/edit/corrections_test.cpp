/*
 * Tests the five correction commands. Each asks for one value through the UI, and a cancel or
 * empty answer does nothing. A malformed answer gets an error message and also leaves the grid
 * untouched. Otherwise the command rewrites one column from the selected row on. Directions,
 * reflector heights and codes stop at the next station. Renumbering and distances run to the end
 * of the job. The fixture's stateBefore loads a job, resets Modified, Saved and the scripted UI,
 * and snapshots each column. After a run, column compares one column as a "|"-joined string.
 */
#include "edit/corrections.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "edit/editor.h"
#include "support/scripted_ui.h"

namespace ostrel {
namespace {

// One measurement row. The defaults give every row, stations included, readable values unless a
// test overrides them. status views one of the kind constants.
struct Row {
    std::string name;
    std::string_view status;
    std::string hz = "10.00000";
    std::string dist = "50.000";
    std::string refl = "1.800";
    std::string code = "-";
};

// A job of two set-ups: ST1 with three observations, ST2 with two.
const std::vector<Row> kTwoSetups = {{"ST1", kStation, "", "", "", ""},
                                     {"1", kPicket, "359.45000", "123.456", "1.800", "a"},
                                     {"2", kPicket, "5.00000", "-", "1.800", "b"},
                                     {"3", kBacksight, "10.00000", "", "2.000", "c"},
                                     {"ST2", kStation, "", "", "", ""},
                                     {"4", kPicket, "20.00000", "80.000", "1.700", "d"},
                                     {"5", kPicket, "30.00000", "x", "1.700", "e"}};

// Each test gets its own scripted UI and editor.
class Corrections : public ::testing::Test {
protected:
    test::ScriptedUi ui;
    Editor ed{ui};

    // The state a command starts from: `job` in the measurement grid, unmodified
    // and saved, row `row` selected, nothing asked or shown yet. Returns every
    // column, to compare with after.
    std::vector<std::string> stateBefore(const std::vector<Row>& job, int row) {
        TextGrid& g = ed.StringGrid;
        g.setRowCount(int(job.size()) + 1);
        for (size_t i = 0; i < job.size(); ++i) {
            const Row& r = job[i];
            // Columns in order: number (filled by renumberRows), name, face, direction, vertical
            // angle 90, distance, reflector height, instrument height 1.500, kind, code.
            g.setRow(int(i) + 1, {"", r.name, kFaceLeft, r.hz, "90.00000", r.dist, r.refl, "1.500",
                                  r.status, r.code});
        }
        g.enabled = true;
        ed.renumberRows(g);
        // Builds the station index the commands use to find where a set-up ends.
        ed.Stations();
        ed.Modified = false;
        ed.Saved = true;
        // The earlier requests and messages are cleared, so a test sees only what its own command
        // asked or showed.
        ui.inputRequests.clear();
        ui.messages.clear();
        ed.SelRow = row;
        std::vector<std::string> columns;
        for (int col = 0; col < kMeasurementColumns; ++col) columns.push_back(column(col));
        return columns;
    }
    // The same with the job of two set-ups.
    std::vector<std::string> stateBefore(int row) { return stateBefore(kTwoSetups, row); }
    // Rows 1 onward joined with "|", so an empty cell shows as two adjacent bars and row 0's
    // header is left out.
    std::string column(int col) const {
        std::string s;
        for (int r = 1; r < ed.StringGrid.rowCount(); ++r) {
            if (r > 1) s += '|';
            s += ed.StringGrid.cell(col, r);
        }
        return s;
    }
    // Queues the text the next input request returns; a std::nullopt queued instead acts as
    // Cancel.
    void answer(std::string text) { ui.inputs.push_back(std::move(text)); }
};

// A command with the caption and prompt its input request must show.
struct Command {
    const char* name;
    void (*run)(Editor&);
    std::string_view caption;
    std::string_view prompt;
};

const Command kCommands[] = {
    {"renumberPickets", renumberPickets, kRenumberCaption, kRenumberPrompt},
    {"fillCodes", fillCodes, kCodesCaption, kCodesPrompt},
    {"turnDirections", turnDirections, kAnglesCaption, kAnglesPrompt},
    {"fillReflectorHeights", fillReflectorHeights, kReflectorCaption, kReflectorPrompt},
    {"correctDistances", correctDistances, kDistancesCaption, kDistancesPrompt},
};

TEST_F(Corrections, CancelOrEmptyAnswerChangesNothing) {
    for (const Command& c : kCommands) {
        for (bool cancel : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (cancel ? " cancel" : " empty"));
            const std::vector<std::string> before = stateBefore(2);
            // Cancel queues no text, while the empty case queues "".
            if (cancel) ui.inputs.push_back(std::nullopt);
            else answer("");
            c.run(ed);
            ASSERT_EQ(ui.inputRequests.size(), 1u);
            EXPECT_EQ(ui.inputRequests[0].title, c.caption);
            EXPECT_EQ(ui.inputRequests[0].prompt, c.prompt);
            // Every input request starts with an empty value.
            EXPECT_EQ(ui.inputRequests[0].value, "");
            for (int col = 0; col < kMeasurementColumns; ++col) EXPECT_EQ(column(col), before[size_t(col)]);
            EXPECT_FALSE(ed.Modified);
            EXPECT_TRUE(ed.Saved);
            EXPECT_TRUE(ui.messages.empty());
        }
    }
}

TEST_F(Corrections, RejectedAnswersShowTheErrorAndChangeNothing) {
    struct Case {
        void (*run)(Editor&);
        const char* answer;
        const char* message;
    };
    const Case cases[] = {
        {renumberPickets, "1.5", "Введите целое число заново, вы ввели [ 1.5 ]"},
        {renumberPickets, "сто", "Введите целое число заново, вы ввели [ сто ]"},
        {turnDirections, "360",
         "Введите угол заново, вы ввели [360] !\r\nУгол должен быть меньше 360° и больше -360°."},
        {turnDirections, "-360",
         "Введите угол заново, вы ввели [-360] !\r\nУгол должен быть меньше 360° и больше -360°."},
        {turnDirections, "12,5",
         "Введите угол заново, вы ввели [12,5] !\r\nУгол должен быть меньше 360° и больше -360°."},
        {fillReflectorHeights, "1,5", "Введите высоту заново, вы ввели [ 1,5 ]"},
        {correctDistances, "-", "Введите разницу в метрах, вы ввели [ - ]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        const std::vector<std::string> before = stateBefore(2);
        answer(c.answer);
        c.run(ed);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].title, "Ошибка...");
        EXPECT_EQ(ui.messages[0].text, c.message);
        EXPECT_EQ(ui.messages[0].icon, MsgIcon::Error);
        for (int col = 0; col < kMeasurementColumns; ++col) EXPECT_EQ(column(col), before[size_t(col)]);
        EXPECT_FALSE(ed.Modified);
    }
}

TEST_F(Corrections, RenumberSkipsStationsZeroLedAndOtherNames) {
    // Selection at row 5, answer +100. Rows 1–4 stay. The station names ST1, ST2 and 99 stay.
    // Names with a leading zero ("0012", "0") stay, as do names that are not integers ("A5", "").
    // 12 becomes 112, the backsight 7 becomes 107, and −5 becomes 95.
    stateBefore({{"1", kPicket}, {"2", kPicket}, {"ST1", kStation}, {"4", kPicket},
                 {"12", kPicket}, {"ST2", kStation}, {"0012", kPicket}, {"A5", kPicket},
                 {"7", kBacksight}, {"", kPicket}, {"0", kPicket}, {"-5", kPicket}, {"99", kStation}},
                5);
    answer("100");
    renumberPickets(ed);
    EXPECT_EQ(column(ColPoint), "1|2|ST1|4|112|ST2|0012|A5|107||0|95|99");
    EXPECT_TRUE(ed.Modified);
    EXPECT_FALSE(ed.Saved);

    ed.SelRow = 1;
    // From row 1 with −5, results may go negative: 1 → −4, 2 → −3, 4 → −1.
    answer("-5");
    renumberPickets(ed);
    EXPECT_EQ(column(ColPoint), "-4|-3|ST1|-1|107|ST2|0012|A5|102||0|90|99");
}

TEST_F(Corrections, RenumberLeavesANameItCannotAddTo) {
    // Adding 1 to the largest 64-bit integer cannot be written, so that name stays, while the next
    // row still becomes 6.
    stateBefore({{"9223372036854775807", kPicket}, {"5", kPicket}}, 1);
    answer("1");
    renumberPickets(ed);
    EXPECT_EQ(column(ColPoint), "9223372036854775807|6");
}

TEST_F(Corrections, AnglesTurnAndNormaliseWithinTheSetup) {
    struct Case {
        const char* hz;
        const char* turn;
        const char* expected;
    };
    // Directions are written as degrees.MMSSs, minutes and seconds as digits, with the last digit
    // in tenths of a second. Example: 359°45′ + 0°30′ = 360°15′, which wraps to 0.15000. Also
    // 0°00′00.0″ − 0.1″ = 359.59599.
    const Case cases[] = {
        {"359.45000", "0.30000", "0.15000"},
        {"5.00000", "-10.00000", "355.00000"},
        {"0.00000", "359.59599", "359.59599"},
        {"180.00000", "-359.59599", "180.00001"},
        {"10.30000", "-10.30000", "0.00000"},
        {"123.45278", "12.54286", "136.39564"},
        // Turns that land on whole minutes, whole degrees and the full circle.
        {"359.30000", "0.30000", "0.00000"},
        {"10.30000", "0.30000", "11.00000"},
        {"359.59599", "0.00001", "0.00000"},
        {"45.29599", "0.00001", "45.30000"},
        {"0.00001", "-0.00001", "0.00000"},
        {"0.00000", "-0.00001", "359.59599"},
        {"186.59599", "-186.59599", "0.00000"},
        {"1e30", "0.00000", ""},  // only: no hang, a direction in [0, 360)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.hz) + " + " + c.turn);
        // The selected row 2 and row 3 form the rest of ST1's set-up. Row 1 is the station itself,
        // and ST2 with its picket belongs to the next set-up.
        stateBefore({{"ST1", kStation}, {"1", kPicket, c.hz}, {"2", kPicket, c.hz}, {"ST2", kStation, "50.00000"},
                     {"3", kPicket, "40.00000"}},
                    2);
        answer(c.turn);
        turnDirections(ed);
        EXPECT_TRUE(ui.messages.empty());
        EXPECT_TRUE(ed.Modified);
        if (*c.expected) {
            EXPECT_EQ(ed.StringGrid.cell(ColHz, 2), c.expected);
        } else {
            // For the huge direction only the range is checked: the result parses and lies in [0,
            // 360) within one tenth of a second.
            auto v = std::stold(std::string(ed.StringGrid.cell(ColHz, 2)));
            EXPECT_GE(v, 0);
            EXPECT_LT(v, 360.00001L);
        }
        // Before the current row, the next station and everything after it stay.
        EXPECT_EQ(ed.StringGrid.cell(ColHz, 1), "10.00000");
        EXPECT_EQ(ed.StringGrid.cell(ColHz, 3), ed.StringGrid.cell(ColHz, 2));
        EXPECT_EQ(ed.StringGrid.cell(ColHz, 4), "50.00000");
        EXPECT_EQ(ed.StringGrid.cell(ColHz, 5), "40.00000");
    }
}

// Directions on the grid of tenths of a second turned by angles on that grid
// give exactly the sum taken into [0, 360); zeroing a backsight, by its
// negative or by its complement to 360 degrees, gives 0.00000.
TEST_F(Corrections, AngleTurnsAreExactOnTenthsOfASecond) {
    // Angles here are counted in tenths of a second: 360 × 3600 × 10 = 12 960 000 per circle.
    constexpr long long kCircle = 360LL * 36000;
    auto text = [](long long tenths) {
        char buf[32];
        long long a = tenths < 0 ? -tenths : tenths;
        // Converts tenths back to text. Example: 36 000 × 12 + 600 × 5 + 67 tenths gives
        // "12.05067", and the sign is written in front of the absolute value.
        std::snprintf(buf, sizeof buf, "%s%lld.%02lld%03lld", tenths < 0 ? "-" : "", a / 36000,
                      a % 36000 / 600, a % 600);
        return std::string(buf);
    };
    // A fixed seed keeps the 300 drawn cases the same on every run.
    std::mt19937_64 random(18);
    for (int i = 0; i < 300; ++i) {
        long long hz = (long long)(random() % kCircle);
        // The turn is drawn from −(circle − 1) to circle − 1 tenths, the open range the command
        // accepts.
        long long turn = (long long)(random() % (2 * kCircle - 1)) - (kCircle - 1);
        // Every third case cancels the direction to exactly 0. Every third case after that turns
        // by the complement, which for hz 0 is a full circle.
        if (i % 3 == 1) turn = -hz;
        if (i % 3 == 2) turn = kCircle - hz;
        // That full-circle complement is outside the accepted range, so the case is skipped.
        if (turn >= kCircle) continue;  // 360 itself is not a turn
        stateBefore({{"ST1", kStation}, {"1", kPicket, text(hz)}}, 2);
        answer(text(turn));
        turnDirections(ed);
        // The double modulo brings a negative sum into range: −1 tenth gives ((−1 % C) + C) % C =
        // C − 1, which is 359.59599.
        ASSERT_EQ(ed.StringGrid.cell(ColHz, 2), text(((hz + turn) % kCircle + kCircle) % kCircle))
            << text(hz) << " + " << text(turn);
    }
}

TEST_F(Corrections, AngleTurnsBothRowsOfTheSetup) {
    stateBefore(2);
    answer("0.30000");
    turnDirections(ed);
    // Rows 2–4 are turned by 30′ (359.45 → 0.15, 5 → 5.30, 10 → 10.30). The stations and ST2's
    // pickets stay.
    EXPECT_EQ(column(ColHz), "|0.15000|5.30000|10.30000||20.00000|30.00000");
}

TEST_F(Corrections, AngleStopsAtTheFirstDirectionThatIsNoNumber) {
    stateBefore({{"ST1", kStation}, {"1", kPicket, "10.00000"}, {"2", kPicket, "-"}, {"3", kPicket, "20.00000"}},
                2);
    answer("1");
    turnDirections(ed);
    // Row 2 is already turned when row 3 fails, and that change is kept. Row 4 after the failure
    // is not touched.
    EXPECT_EQ(column(ColHz), "10.00000|11.00000|-|20.00000");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Ошибка...");
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Error);
    // The message names the grid row and the offending text.
    EXPECT_EQ(ui.messages[0].text, "Строка 3: «-» не является числом");
    EXPECT_TRUE(ed.Modified);
    EXPECT_FALSE(ed.Saved);
}

TEST_F(Corrections, DistancesReachTheEndInMillimetres) {
    stateBefore(2);
    answer("-0.025");
    correctDistances(ed);
    // From row 2 to the end of the job across both set-ups, −0.025 is added to each readable
    // distance: 123.456 → 123.431 and 80.000 → 79.975. The "-", the empty backsight and the "x"
    // stay.
    EXPECT_EQ(column(ColDist), "|123.431|-|||79.975|x");
    EXPECT_TRUE(ed.Modified);

    ed.SelRow = 6;
    // The difference is rounded to whole millimetres first, so only rows from 6 change.
    answer("-0.0254");  // used as -0.025
    correctDistances(ed);
    EXPECT_EQ(column(ColDist), "|123.431|-|||79.950|x");
    // In the normal view the vertical angles are left alone.
    EXPECT_EQ(column(ColV), "90.00000|90.00000|90.00000|90.00000|90.00000|90.00000|90.00000");
}

TEST_F(Corrections, DistancesInTheReducedViewCorrectTheHorizontalDistance) {
    stateBefore(2);
    ed.ReducedView = true;
    ed.StringGrid.setCell(ColV, 2, "45.678");
    ed.StringGrid.setCell(ColV, 3, "-");
    // Rounding 0.0015 half away from zero gives 0.002.
    answer("0.0015");  // 0.002 after rounding half away from zero
    correctDistances(ed);
    // In the reduced view the ColV column holds the horizontal distance and gets the correction:
    // 45.678 → 45.680 and 90.000 → 90.002. The "-" stays, and ColDist is untouched.
    EXPECT_EQ(ed.StringGrid.cell(ColV, 2), "45.680");
    EXPECT_EQ(ed.StringGrid.cell(ColV, 3), "-");
    EXPECT_EQ(ed.StringGrid.cell(ColV, 6), "90.002");
    EXPECT_EQ(column(ColDist), "|123.456|-|||80.000|x");
    EXPECT_EQ(distanceColumn(ed), ColV);
}

TEST_F(Corrections, ReflectorHeightOnlyForTheCurrentSetup) {
    stateBefore(3);
    answer("1.5");
    fillReflectorHeights(ed);
    // Selection at row 3: rows 3 and 4 up to ST2 get 1.500, written with three decimals. Row 2 and
    // ST2's rows keep their heights.
    EXPECT_EQ(column(ColReflector), "|1.800|1.500|1.500||1.700|1.700");
    EXPECT_TRUE(ed.Modified);
}

TEST_F(Corrections, CodesOnAStationRowChangeNothingButMarkModified) {
    stateBefore(5);
    // Row 5 is the station ST2. No code is written, yet the job is marked modified.
    answer("КОД");
    fillCodes(ed);
    EXPECT_EQ(column(ColCode), "|a|b|c||d|e");
    EXPECT_TRUE(ed.Modified);
    EXPECT_FALSE(ed.Saved);

    ed.SelRow = 6;
    // Spaces inside and around the code are kept.
    answer(" К 1 ");  // taken as typed
    fillCodes(ed);
    EXPECT_EQ(column(ColCode), "|a|b|c|| К 1 | К 1 ");

    ed.SelRow = 0;  // no cell selected yet: nothing
    answer("z");
    fillCodes(ed);
    EXPECT_EQ(column(ColCode), "|a|b|c|| К 1 | К 1 ");
}

TEST_F(Corrections, SelectionBeyondTheLastRowIsHarmless) {
    // The selection lies far past the last of seven rows.
    const std::vector<std::string> before = stateBefore(50);
    for (const Command& c : kCommands) {
        SCOPED_TRACE(c.name);
        ed.SelRow = 50;  // rows deleted since the last selection
        answer("1");
        c.run(ed);
        for (int col = 0; col < kMeasurementColumns; ++col) EXPECT_EQ(column(col), before[size_t(col)]);
        EXPECT_TRUE(ui.messages.empty());
    }
}

}  // namespace
}  // namespace ostrel
