/*
 * Checks computeSurvey against jobs worked out by hand. Each Job fills a measurement grid and a
 * coordinate grid with fillGrid, runs the computation with its options, and compares the protocol
 * lines and the local-frame flag. It then compares every point's name, kind, coordinates and
 * height to half a millimetre, and each station's orientation to a tenth of a second. The first
 * job's result is also checked for the rows, codes, backsight indices and orientation spread that
 * the plan's click and the exports read. A last test shows that coordinate rows carrying
 * kComputedStatus are not taken as known points.
 */
#include "survey/compute.h"

#include <gtest/gtest.h>

#include "core/document.h"
#include "support/grid_rows.h"

namespace ostrel {
namespace {

using test::Row;

// One expected point; coordinates worked out by hand to a tenth of a millimetre.
struct Expected {
    std::string name;
    PointKind kind;
    // x is the 0° axis and y the 90° one: A lies 100 m along x from ST1 and is its 0° direction,
    // and B lies 100 m along y and is its 90° one.
    double x, y, h;
    // False only for B in the first job, whose H cell is "-".
    bool hasHeight = true;
};

struct Job {
    const char* what;
    // Hz and V are written as degrees.minutesseconds: 359.59550 is 359°59'55" and 85.30000 is
    // 85°30'. V is a zenith angle unless fromHorizon is set. A face-right row is turned back: P2's
    // Hz 315 and V 272 act as 135° and 88°.
    std::vector<Row> measurements;  // from column 1: point, face, Hz, V, S, reflector, instrument, status, code
    std::vector<Row> coordinates;   // from column 1: name, X, Y, status, H, status, code
    // In the reduced view, the V column holds the horizontal distance and the S column the height
    // difference. For R1, face right turns Hz 240 into 60°, and the orientation adds 60° to give
    // 120°. 12.345 m at 120° from K1 gives (493.8275, 510.6911), and h = 10 + 1.2 − 0.5 − 1.3 =
    // 9.4.
    SurveyOptions options;
    // Worked heights from the first job: P1 is 100 + 1.500 + 50·cos 88° (1.745) − 2.000 = 101.245.
    // P3 has no reflector height, which counts as 0: 100 + 1.5 − 0.560 = 100.940. P5 is measured
    // from station p4 at 99.900: 99.900 + 1.450 + 3.138 − 1.700 = 102.788.
    std::vector<Expected> points;   // in the result's order
    // Each line names a measurement row, counted from 1, and the cell at fault. In the last job,
    // row 1 comes before any station and row 2 has "-" for the instrument height, which then
    // counts as 0, so Y4 gets 5 + 0 − 1.5 = 3.5. Row 7's station has no coordinates, so Y5 under
    // it yields no point.
    std::vector<std::string> protocol;
    // First job: A reads 5" short of its 0° direction and B 30" short of 90°, so the mean
    // orientation is 17.5" and the spread 25". Station p4 sees ST1 at about 300° and reads 10°,
    // giving about 290°. In the second job, ст2 at (0, 50) sees S1 at 270° while reading 0°.
    std::vector<double> orientations;  // per station, degrees
    // The second job sets this: S1 starts at (0, 0, 0), and Q9's grid coordinates orient nothing.
    // So Q9 appears twice, as Known at its grid place and as a Backsight at (−10, 0).
    bool localFrame = false;
};

const std::string L(kFaceLeft), R(kFaceRight), ST(kStation), PK(kPicket), BS(kBacksight), W(kWorking);

// A station with coordinates gives no second point: ST1 appears once, as Known, while p4, ст2 and
// S1 come as Station points.
const Job kJobs[] = {
    {"two known backsights, one across 0/360; face right; a missing reflector height; a traverse",
     {
         {"ST1", "", "", "", "", "", "1.500", ST, "-"},
         {"A", L, "359.59550", "90.00000", "100.000", "1.500", "", BS, "-"},  // 5" of orientation
         {"B", L, "89.59300", "90.00000", "100.000", "1.500", "", BS, "-"},   // 30"
         {"P1", L, "45.00000", "88.00000", "50.000", "2.000", "", PK, "kod"},
         {"P2", R, "315.00000", "272.00000", "30.000", "1.500", "", PK, "-"},
         {"P3", L, "200.30000", "91.15300", "25.500", "-", "", PK, "-"},
         {"P4", L, "120.00000", "90.00000", "80.000", "1.600", "", PK, "-"},
         {"p4", "", "", "", "", "", "1.450", ST, "-"},  // the picket above, letter case aside
         {"st1", L, "10.00000", "", "", "", "", BS, "-"},
         {"P5", L, "100.00000", "85.30000", "40.000", "1.700", "", PK, "-"},
     },
     {{"ST1", "1000", "2000", W, "100", W, "-"},
      {"A", "1100", "2000", W, "101", W, "-"},
      {"B", "1000", "2100", W, "-", W, "rp"}},
     {},
     {{"ST1", PointKind::Known, 1000, 2000, 100},
      {"A", PointKind::Known, 1100, 2000, 101},
      {"B", PointKind::Known, 1000, 2100, 0, false},
      {"P1", PointKind::Picket, 1035.3308, 2035.3368, 101.2450},
      {"P2", PointKind::Picket, 978.7979, 2021.1985, 101.0470},
      {"P3", PointKind::Picket, 976.1214, 1991.0698, 100.9400},
      {"P4", PointKind::Picket, 959.9941, 2069.2786, 99.9000},
      {"p4", PointKind::Station, 959.9941, 2069.2786, 99.9000},
      {"P5", PointKind::Picket, 994.5267, 2089.2199, 102.7884}},
     {"№ п/п 1 - разброс ориентирования 25.0\"", "№ п/п 6 - высота вешки"},
     {17.5 / 3600, 290.0048611},
     false},
    {"no known station: a local frame, angles from the horizon, the next station from the first; "
     "a known point of the grid orients nothing there",
     {
         {"S1", "", "", "", "", "", "1.000", ST, "-"},
         {"Q1", L, "0.00000", "2.00000", "100.000", "1.000", "", PK, "-"},
         {"СТ2", L, "90.00000", "0.00000", "50.000", "1.200", "", PK, "-"},
         {"Q9", L, "180.00000", "0.00000", "10.000", "1.000", "", BS, "-"},
         {"ст2", "", "", "", "", "", "1.300", ST, "-"},  // the picket above, letter case aside
         {"S1", L, "0.00000", "", "", "", "", BS, "-"},
         {"Q2", L, "90.00000", "-1.00000", "20.000", "1.500", "", PK, "-"},
     },
     {{"Q9", "5000", "5000", W, "7", W, "-"}},
     {.fromHorizon = true},
     {{"Q9", PointKind::Known, 5000, 5000, 7},
      {"S1", PointKind::Station, 0, 0, 0},
      {"Q1", PointKind::Picket, 99.9391, 0, 3.4899},
      {"СТ2", PointKind::Picket, 0, 50, -0.2},
      {"Q9", PointKind::Backsight, -10, 0, 0},
      {"ст2", PointKind::Station, 0, 50, -0.2},
      {"Q2", PointKind::Picket, 19.9970, 50, -0.7490}},
     {"№ п/п 1 - нет ориентира на пункт с координатами, ориентирование 0"},
     {0, 270},
     true},
    {"the reduced view: horizontal distance and height difference taken as they stand",
     {
         {"K1", "", "", "", "", "", "1.200", ST, "-"},
         {"K2", L, "30.00000", "", "", "", "", BS, "-"},
         {"R1", R, "240.00000", "12.345", "-0.500", "1.300", "", PK, "-"},
     },
     {{"K1", "500", "500", W, "10", W, "-"}, {"K2", "500", "600", W, "10", W, "-"}},
     {.reducedView = true},
     {{"K1", PointKind::Known, 500, 500, 10},
      {"K2", PointKind::Known, 500, 600, 10},
      {"R1", PointKind::Picket, 493.8275, 510.6911, 9.4}},
     {},
     {60},
     false},
    {"rows that cannot be computed, each with the cell to look at",
     {
         {"X0", L, "10.00000", "90.00000", "10.000", "1.500", "", PK, "-"},
         {"K1", "", "", "", "", "", "-", ST, "-"},
         {"Y1", L, "-", "90.00000", "10.000", "1.500", "", PK, "-"},
         {"Y2", L, "10.00000", "abc", "", "1.500", "", PK, "-"},
         {"Y3", L, "10.00000", "90.00000", "0.0004", "1.500", "", PK, "-"},
         {"Y4", L, "10.00000", "90.00000", "10.000", "1.500", "", PK, "-"},
         {"NOWHERE", "", "", "", "", "", "1.500", ST, "-"},
         {"Y5", L, "10.00000", "90.00000", "10.000", "1.500", "", PK, "-"},
     },
     {{"K1", "0", "0", W, "5", W, "-"}},
     {},
     {{"K1", PointKind::Known, 0, 0, 5},
      {"Y4", PointKind::Picket, 9.8481, 1.7365, 3.5}},
     {"№ п/п 1 - нет станции выше", "№ п/п 2 - высота инструмента",
      "№ п/п 2 - нет ориентира на пункт с координатами, ориентирование 0",
      "№ п/п 3 - горизонтальный угол", "№ п/п 4 - вертикальный угол", "№ п/п 4 - наклонное расстояние",
      "№ п/п 5 - наклонное расстояние", "№ п/п 7 - станция без координат"},
     {0},
     false},
};

TEST(SurveyComputation, StationsBacksightsAndPicketsToTheMillimetre) {
    for (const Job& job : kJobs) {
        // Labels every failure below with the job's description.
        SCOPED_TRACE(job.what);
        TextGrid m(kMeasurementColumns, 1), c(kCoordColumns, 2);
        test::fillGrid(m, job.measurements);
        if (!job.coordinates.empty()) test::fillGrid(c, job.coordinates);
        SurveyResult result = computeSurvey(m, c, job.options);

        EXPECT_EQ(result.protocol, job.protocol);
        EXPECT_EQ(result.localFrame, job.localFrame);
        // An ASSERT failure here ends the whole test, so the jobs after this one are not run.
        ASSERT_EQ(result.points.size(), job.points.size());
        for (size_t i = 0; i < job.points.size(); ++i) {
            const Expected& e = job.points[i];
            const SurveyPoint& p = result.points[i];
            SCOPED_TRACE(e.name);
            EXPECT_EQ(p.name, e.name);
            EXPECT_EQ(p.kind, e.kind);
            // 0.0005 m is half a millimetre, against expected values given to a tenth of one.
            EXPECT_NEAR(p.x, e.x, 0.0005);
            EXPECT_NEAR(p.y, e.y, 0.0005);
            EXPECT_EQ(p.hasHeight, e.hasHeight);
            if (e.hasHeight) {
                EXPECT_NEAR(p.h, e.h, 0.0005);
            }
        }
        ASSERT_EQ(result.stations.size(), job.orientations.size());
        for (size_t i = 0; i < job.orientations.size(); ++i)
            EXPECT_NEAR(double(result.stations[i].orientation), job.orientations[i], 0.1 / 3600);
    }
}

// The backsight lists and station points are indices into result.points: 0 ST1, 1 A, 2 B, 3 P1, 4
// P2, 5 P3, 6 P4, 7 p4.
TEST(SurveyComputation, PointsKeepTheirRowsAndCodesForTheClickAndTheExports) {
    const Job& job = kJobs[0];
    TextGrid m(kMeasurementColumns, 1), c(kCoordColumns, 2);
    test::fillGrid(m, job.measurements);
    test::fillGrid(c, job.coordinates);
    SurveyResult result = computeSurvey(m, c, {});
    // B's row 3 is its row in the coordinate grid, while P1's row 4 is its row in the measurement
    // grid; fillGrid numbers data rows from 1.
    EXPECT_EQ(result.points[2].code, "rp");  // the coordinate grid's
    EXPECT_EQ(result.points[2].row, 3);
    EXPECT_EQ(result.points[3].code, "kod");
    EXPECT_EQ(result.points[3].row, 4);
    EXPECT_EQ(result.points[4].code, "");  // "-" is no code
    // The first station used both backsights, the second its one to ST1.
    EXPECT_EQ(result.stations[0].backsights, (std::vector<int>{1, 2}));
    EXPECT_EQ(result.stations[1].backsights, (std::vector<int>{0}));
    EXPECT_EQ(result.stations[1].point, 7);
    // 30" minus 5" for the two backsights of ST1.
    EXPECT_NEAR(double(result.stations[0].spreadSeconds), 25.0, 0.05);
}

// Rows carrying kComputedStatus in both status columns are ignored as known points, so S is placed
// at the origin rather than at (70, 80).
TEST(SurveyComputation, RowsAnEarlierComputationWroteDoNotCountAsKnown) {
    TextGrid m(kMeasurementColumns, 1), c(kCoordColumns, 2);
    test::fillGrid(m, {{"S", "", "", "", "", "", "1.000", ST, "-"},
                       {"P", L, "90.00000", "90.00000", "10.000", "1.000", "", PK, "-"}});
    // "S" was written by an earlier computation at another place: the job is
    // computed afresh in its local frame.
    test::fillGrid(c, {{"S", "70", "80", std::string(kComputedStatus), "0", std::string(kComputedStatus), "-"}});
    SurveyResult result = computeSurvey(m, c, {});
    EXPECT_TRUE(result.localFrame);
    ASSERT_EQ(result.points.size(), 2u);
    // P is read at Hz 90 with no known orientation, so it lies along y: (0, 10).
    EXPECT_NEAR(result.points[1].x, 0, 0.0005);
    EXPECT_NEAR(result.points[1].y, 10, 0.0005);
}

}  // namespace
}  // namespace ostrel
