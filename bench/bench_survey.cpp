// Coordinates computed from a measurement grid of 1,000,000 rows, and the
// plan model over 100,000 points: building its buckets, the points and
// names of one frame at the fitted zoom and zoomed in, and a click.
#include <benchmark/benchmark.h>

#include <string>

#include "core/document.h"
#include "survey/compute.h"
#include "survey/plan.h"

namespace {

using namespace ostrel;

// An open traverse: every 20 rows a station, a backsight to the station
// before it, 17 pickets and the next station observed as the last picket.
// The first station and its backsight are known points.
void fillJob(Document& doc, int rows) {
    TextGrid& g = doc.StringGrid;
    g.setRowCount(1);
    g.setRowCount(rows + 1);
    int station = 0;
    for (int r = 1; r <= rows; ++r) {
        std::string n = std::to_string(r);
        std::string hz = std::to_string(r % 360) + ".12345";
        switch ((r - 1) % 20) {
        case 0:
            g.setRow(r, {n, "ST" + std::to_string(station), "", "", "", "", "", "1.520", kStation, "-"});
            break;
        case 1:
            g.setRow(r, {n, station == 0 ? std::string("B0") : "ST" + std::to_string(station - 1), kFaceLeft,
                         "0.00000", "90.00000", "", "", "", kBacksight, "-"});
            break;
        case 19:
            ++station;
            g.setRow(r, {n, "ST" + std::to_string(station), kFaceLeft, "45.00000", "89.59300", "150.000",
                         "1.800", "", kPicket, "-"});
            break;
        default:
            g.setRow(r, {n, n, kFaceLeft, hz, "91.02345", "123.456", "1.800", "", kPicket, "kod"});
        }
    }
    g.enabled = true;
    doc.CoordGrid.setRowCount(3);
    doc.CoordGrid.setRow(1, {"1", "ST0", "5000.000", "3000.000", kWorking, "150.000", kWorking, "-"});
    doc.CoordGrid.setRow(2, {"2", "B0", "5100.000", "3000.000", kWorking, "-", kWorking, "-"});
    doc.CoordGrid.enabled = true;
}

void BM_ComputeMillionRows(benchmark::State& state) {
    Document doc;
    fillJob(doc, 1'000'000);
    size_t points = 0;
    for (auto _ : state) {
        SurveyResult result = computeSurvey(doc);
        points = result.points.size();
        benchmark::DoNotOptimize(result);
        state.PauseTiming();
        { SurveyResult gone = std::move(result); }  // freeing is not the computation
        state.ResumeTiming();
    }
    state.counters["points"] = double(points);
}
BENCHMARK(BM_ComputeMillionRows)->Unit(benchmark::kMillisecond);

SurveyResult planJob() {
    Document doc;
    fillJob(doc, 105'000);
    return computeSurvey(doc);
}

void BM_PlanBuild(benchmark::State& state) {
    const SurveyResult survey = planJob();
    for (auto _ : state) {
        PlanModel plan;
        plan.setViewport(1200, 800);
        plan.setSurvey(survey);
        benchmark::DoNotOptimize(plan.scale());
    }
    state.counters["points"] = double(survey.points.size());
}
BENCHMARK(BM_PlanBuild)->Unit(benchmark::kMillisecond);

// The points and names one frame draws; the argument is the zoom over the
// fitted view.
void BM_PlanFrame(benchmark::State& state) {
    const SurveyResult survey = planJob();
    PlanModel plan;
    plan.setViewport(1200, 800);
    plan.setSurvey(survey);
    // About a point halfway along the traverse, so the zoomed frame shows some.
    const SurveyPoint& middle = survey.points[survey.points.size() / 2];
    plan.zoomAbout(plan.toScreen({middle.x, middle.y}), double(state.range(0)));
    size_t drawn = 0, named = 0;
    for (auto _ : state) {
        std::vector<int> points = plan.visiblePoints(8);
        std::vector<int> names = plan.labelledPoints(7, 13);
        drawn = points.size();
        named = names.size();
        benchmark::DoNotOptimize(points);
    }
    state.counters["drawn"] = double(drawn);
    state.counters["named"] = double(named);
}
BENCHMARK(BM_PlanFrame)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_PlanClick(benchmark::State& state) {
    const SurveyResult survey = planJob();
    PlanModel plan;
    plan.setViewport(1200, 800);
    plan.setSurvey(survey);
    const SurveyPoint& middle = survey.points[survey.points.size() / 2];
    ScreenPoint near = plan.toScreen({middle.x, middle.y});
    near.x += 2;
    if (!plan.pointAt(near, 6)) state.SkipWithError("the click found no point");
    for (auto _ : state) benchmark::DoNotOptimize(plan.pointAt(near, 6));
}
BENCHMARK(BM_PlanClick)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
