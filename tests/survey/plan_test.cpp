#include "survey/plan.h"

#include <cmath>
#include <random>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

SurveyPoint point(std::string name, double x, double y, PointKind kind = PointKind::Picket) {
    SurveyPoint p;
    p.name = std::move(name);
    p.x = x;
    p.y = y;
    p.kind = kind;
    return p;
}

// A plan of the points in a window of `width` x `height`, fitted to them.
PlanModel planOf(std::vector<SurveyPoint> points, double width, double height) {
    SurveyResult survey;
    survey.points = std::move(points);
    PlanModel plan;
    plan.setViewport(width, height);
    plan.setSurvey(survey);
    return plan;
}

void expectScreen(const PlanModel& plan, WorldPoint w, double sx, double sy) {
    ScreenPoint s = plan.toScreen(w);
    EXPECT_NEAR(s.x, sx, 1e-9);
    EXPECT_NEAR(s.y, sy, 1e-9);
    WorldPoint back = plan.toWorld(s);
    EXPECT_NEAR(back.x, w.x, 1e-9);
    EXPECT_NEAR(back.y, w.y, 1e-9);
}

TEST(PlanModel, NorthIsUpFitZoomAndPanKeepTheRightPointsInPlace) {
    // A at the origin, B 100 m north and 200 m east of it.
    PlanModel plan = planOf({point("A", 0, 0), point("B", 100, 200)}, 420, 220);
    // 380 px across for 200 m east, 180 px down for 100 m north: 1.8 px/m.
    EXPECT_NEAR(plan.scale(), 1.8, 1e-12);
    expectScreen(plan, {0, 0}, 30, 200);
    expectScreen(plan, {100, 200}, 390, 20);
    // Zooming about A keeps A under the cursor and doubles every distance from it.
    plan.zoomAbout({30, 200}, 2);
    EXPECT_NEAR(plan.scale(), 3.6, 1e-12);
    expectScreen(plan, {0, 0}, 30, 200);
    expectScreen(plan, {100, 200}, 750, -160);
    // A drag moves the picture with the pointer.
    plan.panBy(10, -5);
    expectScreen(plan, {0, 0}, 40, 195);
    plan.fitToJob();
    expectScreen(plan, {100, 200}, 390, 20);
}

TEST(PlanModel, OnePointOrNoneStillGetsAView) {
    PlanModel one = planOf({point("A", 5000, 3000)}, 200, 100);
    EXPECT_EQ(one.scale(), PlanModel::kSinglePointScale);
    expectScreen(one, {5000, 3000}, 100, 50);
    PlanModel none = planOf({}, 200, 100);
    EXPECT_TRUE(none.visiblePoints().empty());
    EXPECT_FALSE(none.pointAt({100, 50}, 10).has_value());
    EXPECT_TRUE(none.labelledPoints(7, 12).empty());
}

TEST(PlanModel, ScaleBarIsTheLongestOneTwoFiveLengthThatFits) {
    PlanModel plan = planOf({point("A", 0, 0), point("B", 100, 200)}, 420, 220);  // 1.8 px/m
    struct Case {
        double maxPixels, metres, pixels;
    } cases[] = {
        {100, 50, 90},      // 55.6 m fit
        {40, 20, 36},       // 22.2 m
        {30, 10, 18},       // 16.7 m
        {1.8, 1, 1.8},      // exactly 1 m
        {0.9, 0.5, 0.9},    // half a metre
        {2000, 1000, 1800}, // 1111 m
    };
    for (const Case& c : cases) {
        ScaleBar bar = plan.scaleBar(c.maxPixels);
        EXPECT_NEAR(bar.metres, c.metres, 1e-9) << c.maxPixels;
        EXPECT_NEAR(bar.pixels, c.pixels, 1e-9) << c.maxPixels;
    }
    EXPECT_EQ(plan.scaleBar(0).metres, 0);
}

TEST(PlanModel, AClickFindsTheNearestPointWithinItsRadius) {
    // At 1.8 px/m: A at (30, 200), C 5 m east of A at (39, 200).
    PlanModel plan = planOf({point("A", 0, 0), point("B", 100, 200), point("C", 0, 5)}, 420, 220);
    EXPECT_EQ(plan.pointAt({33, 204}, 6), 0);   // A 5 px away, C 7.2 px
    EXPECT_EQ(plan.pointAt({36, 200}, 6), 2);   // C 3 px, A 6 px
    EXPECT_FALSE(plan.pointAt({33, 204}, 4).has_value());
    EXPECT_EQ(plan.pointAt({388, 22}, 3), 1);
    EXPECT_FALSE(plan.pointAt({200, 100}, 20).has_value());
}

TEST(PlanModel, NamesThatWouldOverlapAreHiddenUntilZoomedApart) {
    // Two pickets 2 m apart east-west and a station 2 m further; the names
    // are three characters of 7 px beside their points.
    std::vector<SurveyPoint> points = {point("P01", 0, 0), point("P02", 0, 2),
                                       point("ST1", 0, 4, PointKind::Station), point("FAR", 50, 0)};
    PlanModel plan = planOf(points, 420, 220);
    plan.zoomAbout({210, 110}, 1.0 / plan.scale());  // 1 px/m: every name box overlaps its neighbour
    // The station's name goes first; P02's box touches it and is hidden, and
    // P01's box (4 to 25 px right of P01) overlaps the station's (8 to 29 px).
    EXPECT_EQ(plan.labelledPoints(7, 12), (std::vector<int>{2, 3}));
    // At 20 px/m the points are 40 px apart and every name fits.
    plan.zoomAbout({210, 135}, 20);  // about the row of points
    EXPECT_EQ(plan.labelledPoints(7, 12), (std::vector<int>{0, 1, 2}));  // FAR is off the window
}

TEST(PlanModel, BucketsFindWhatLookingAtEveryPointFinds) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> east(3000, 3500), north(5000, 5200);
    std::vector<SurveyPoint> points;
    for (int i = 0; i < 20000; ++i) points.push_back(point(std::to_string(i), north(random), east(random)));
    points.push_back(point("FAR", 9000, 9000));
    PlanModel plan = planOf(points, 800, 600);
    plan.zoomAbout(plan.toScreen({5100, 3250}), 40);  // into the cloud
    std::vector<int> inside;
    for (size_t i = 0; i < points.size(); ++i) {
        ScreenPoint s = plan.toScreen({points[i].x, points[i].y});
        if (s.x >= 0 && s.x <= 800 && s.y >= 0 && s.y <= 600) inside.push_back(int(i));
    }
    ASSERT_FALSE(inside.empty());
    EXPECT_EQ(plan.visiblePoints(), inside);
    for (ScreenPoint click : {ScreenPoint{10, 10}, ScreenPoint{400, 300}, ScreenPoint{799, 599}}) {
        std::optional<int> nearest;
        double best = 0;
        for (size_t i = 0; i < points.size(); ++i) {
            ScreenPoint s = plan.toScreen({points[i].x, points[i].y});
            double d = std::hypot(s.x - click.x, s.y - click.y);
            if (d <= 15 && (!nearest || d < best)) nearest = int(i), best = d;
        }
        EXPECT_EQ(plan.pointAt(click, 15), nearest);
    }
}

}  // namespace
}  // namespace ostrel
