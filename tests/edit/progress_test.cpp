// The long passes over the measurement grid, the check and both directions
// of the reduced view, run under the progress window: shown once with its
// caption and the number of data rows as maximum, one position per row up to
// that maximum, and hidden at the end, also when the pass is cut short.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "edit/check.h"
#include "edit/editor.h"
#include "edit/reduced.h"
#include "support/grid_rows.h"
#include "support/scripted_ui.h"

namespace ostrel {
namespace {

using test::Row;

const std::vector<Row> kRows = {
    {"ST1", "", "", "", "", "", "1.500", "станция", "-"},
    {"1", "лево", "10.00000", "90.12340", "45.678", "1.800", "", "пикет", "-"},
    {"2", "право", "20.00000", "269.47260", "45.678", "1.800", "", "пикет", "-"},
    {"3", "лево", "30.00000", "", "-", "1.800", "", "ориентир", "-"},
    {"ST2", "", "", "", "", "", "1.600", "станция", "-"},
    {"4", "лево", "40.00000", "88.00000", "12.345", "0.900", "", "пикет", "-"},
    {"5", "лево", "50.00000", "92.00000", "0.000", "1.800", "", "пикет", "-"},
};

struct Pass {
    const char* what;
    void (*run)(Editor&);
    bool reducedBefore;
    bool reducedAfter;
    std::string_view caption;
};

const Pass kPasses[] = {
    {"check", [](Editor& ed) { checkMeasurements(ed); }, false, false, kCheckProgress},
    {"to the reduced view", toggleReducedViewZenith, false, true, kRecalcProgress},
    {"back to the normal view", toggleReducedViewHorizon, true, false, kRecalcProgress},
};

TEST(LongPassProgress, ShowsEveryRowUpToTheMaximumAndHidesAtTheEnd) {
    for (const Pass& pass : kPasses) {
        SCOPED_TRACE(pass.what);
        test::ScriptedUi ui;
        Editor ed(ui);
        test::fillGrid(ed.StringGrid, kRows);
        ed.ReducedView = pass.reducedBefore;
        pass.run(ed);
        const long long dataRows = (long long)kRows.size();
        EXPECT_EQ(ui.progressCaptions, std::vector<std::string>{std::string(pass.caption)});
        EXPECT_EQ(ui.progressMaxima, std::vector<long long>{dataRows});
        EXPECT_EQ(ui.progressCalls, dataRows);
        EXPECT_EQ(ui.lastPosition, dataRows);
        EXPECT_FALSE(ui.progressVisible);
        EXPECT_EQ(ed.ReducedView, pass.reducedAfter);
    }
}

// A pass cut short (here by the Ui itself) still takes the window down.
class FailingUi : public test::ScriptedUi {
public:
    void progressSetPosition(long long p) override {
        ScriptedUi::progressSetPosition(p);
        if (p == 3) throw std::runtime_error("stopped");
    }
};

TEST(LongPassProgress, HidesTheWindowWhenThePassStopsEarly) {
    for (const Pass& pass : kPasses) {
        SCOPED_TRACE(pass.what);
        FailingUi ui;
        Editor ed(ui);
        test::fillGrid(ed.StringGrid, kRows);
        ed.ReducedView = pass.reducedBefore;
        EXPECT_THROW(pass.run(ed), std::runtime_error);
        EXPECT_EQ(ui.lastPosition, 3);
        EXPECT_EQ(ui.progressCaptions.size(), 1u);
        EXPECT_FALSE(ui.progressVisible);
    }
}

}  // namespace
}  // namespace ostrel
