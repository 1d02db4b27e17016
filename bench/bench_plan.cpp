// The plan window's drawing of 100,000 pickets into an image of 1200 x 800
// pixels, offscreen: the whole job (dense: single pixels, no names), zoomed
// in so some 4,000 points show (dots and names), and closer still.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cmath>
#include <string>

#include "gui/plan_view.h"
#include "random.h"

namespace {

using namespace ostrel;

// 500 stations on a grid over 2 by 2 km, each with a backsight to the
// next station and 200 pickets within 60 m of it.
SurveyResult planJob() {
    bench::Random random(24);
    SurveyResult survey;
    int row = 1;
    for (int s = 0; s < 500; ++s) {
        const double sx = 5000 + (s / 25) * 100.0, sy = 3000 + (s % 25) * 80.0;
        StationSetup setup;
        setup.row = row;
        setup.point = int(survey.points.size());
        survey.points.push_back({"ST" + std::to_string(s), "", sx, sy, 100, true, PointKind::Station, row++});
        if (s + 1 < 500) setup.backsights.push_back(int(survey.points.size()) + 201);
        for (int p = 0; p < 200; ++p) {
            const double angle = double(random.below(36000)) / 100 * M_PI / 180;
            const double distance = double(random.below(60000)) / 1000;
            survey.points.push_back({std::to_string(row), "kod", sx + distance * std::cos(angle),
                                     sy + distance * std::sin(angle), 100, true, PointKind::Picket, row});
            ++row;
        }
        survey.stations.push_back(setup);
    }
    return survey;
}

void drawFrames(benchmark::State& state, double zoom) {
    const SurveyResult survey = planJob();
    PlanModel plan;
    plan.setViewport(1200, 800);
    plan.setSurvey(survey);
    plan.zoomAbout({600, 400}, zoom);
    QImage image(1200, 800, QImage::Format_ARGB32_Premultiplied);
    PlanFrame frame;
    for (auto _ : state) {
        QPainter painter(&image);
        frame = drawPlan(painter, plan, 1000);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["points"] = double(frame.points);
    state.counters["names"] = double(frame.names);
    state.counters["dense"] = frame.dense;
}

void BM_PlanWholeJob(benchmark::State& state) { drawFrames(state, 1); }
BENCHMARK(BM_PlanWholeJob)->Unit(benchmark::kMillisecond);

void BM_PlanZoomed5(benchmark::State& state) { drawFrames(state, 5); }
BENCHMARK(BM_PlanZoomed5)->Unit(benchmark::kMillisecond);

void BM_PlanZoomed20(benchmark::State& state) { drawFrames(state, 20); }
BENCHMARK(BM_PlanZoomed20)->Unit(benchmark::kMillisecond);

// A wheel step: the model zooms and the frame is drawn again.
void BM_PlanWheelSteps(benchmark::State& state) {
    const SurveyResult survey = planJob();
    PlanModel plan;
    plan.setViewport(1200, 800);
    plan.setSurvey(survey);
    QImage image(1200, 800, QImage::Format_ARGB32_Premultiplied);
    int step = 0;
    for (auto _ : state) {
        // In over ten steps, then out again.
        plan.zoomAbout({400, 300}, (step++ / 10) % 2 ? 1 / 1.25 : 1.25);
        QPainter painter(&image);
        drawPlan(painter, plan, -1);
    }
}
BENCHMARK(BM_PlanWheelSteps)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
