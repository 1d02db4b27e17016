// Row operations on a measurement grid of 1,000,000 rows: deleting a range of
// 500,000 rows (the rows below it move once, not once per deleted row),
// deleting and restoring one row, and the measurement check over all rows.
#include <benchmark/benchmark.h>

#include <string>

#include "core/unattended_ui.h"
#include "edit/check.h"
#include "edit/editor.h"
#include "edit/rowops.h"

namespace {

using namespace ostrel;

// Answers every input box with one fixed text.
class AnsweringUi : public UnattendedUi {
public:
    std::string answer;
    std::optional<std::string> inputBox(const std::string&, const std::string&,
                                        const std::string&) override {
        return answer;
    }
};

// A station every 20 rows, pickets between, as a loader leaves them.
void fillGrid(Editor& ed, int rows) {
    TextGrid& g = ed.StringGrid;
    g.setRowCount(1);
    g.setRowCount(rows + 1);
    for (int r = 1; r <= rows; ++r) {
        std::string n = std::to_string(r);
        if (r % 20 == 1)
            g.setRow(r, {n, "ST" + n, "", "", "", "", "", "1.520", kStation, "-"});
        else
            g.setRow(r, {n, n, kFaceLeft, "123.45278", "90.12345", "123.456", "1.800", "-", kPicket, "-"});
    }
    g.enabled = true;
    ed.renumberRows(g);
    ed.Stations();
}

constexpr int kRows = 1'000'000;

void BM_DeleteRange(benchmark::State& state) {
    const int count = int(state.range(0));
    AnsweringUi ui;
    Editor ed(ui);
    ed.FocusedGrid = GridFocus::Measurements;
    const int first = (kRows - count) / 2 + 1;
    ui.answer = std::to_string(first + count - 1);
    for (auto _ : state) {
        state.PauseTiming();
        fillGrid(ed, kRows);
        ed.SelRow = first;
        state.ResumeTiming();
        cutRowsToChosen(ed);
        benchmark::DoNotOptimize(ed.StringGrid.rowCount());
    }
    if (ed.StringGrid.rowCount() != kRows - count + 1) state.SkipWithError("wrong number of rows left");
    state.counters["rows_deleted"] = count;
}
BENCHMARK(BM_DeleteRange)->Arg(500'000)->Unit(benchmark::kMillisecond)->Iterations(5);

// One row out into the buffer and back, in the middle of the grid.
void BM_DeleteAndRestoreRow(benchmark::State& state) {
    UnattendedUi ui;
    Editor ed(ui);
    fillGrid(ed, kRows);
    ed.FocusedGrid = GridFocus::Measurements;
    for (auto _ : state) {
        ed.SelRow = kRows / 2;
        deleteCurrentRow(ed);
        restoreDeletedRow(ed);
    }
    if (ed.StringGrid.rowCount() != kRows + 1) state.SkipWithError("wrong number of rows");
}
BENCHMARK(BM_DeleteAndRestoreRow)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CheckRows(benchmark::State& state) {
    UnattendedUi ui;
    Editor ed(ui);
    fillGrid(ed, kRows);
    for (auto _ : state) benchmark::DoNotOptimize(checkMeasurements(ed));
}
BENCHMARK(BM_CheckRows)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
