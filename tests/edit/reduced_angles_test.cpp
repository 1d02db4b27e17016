// The way back from the reduced view writes valid D.MMSS angles: seconds that
// round to 60 carry into the minutes and the degrees.
#include <gtest/gtest.h>

#include "edit/editor.h"
#include "edit/reduced.h"
#include "support/grid_rows.h"
#include "support/scripted_ui.h"

namespace ostrel {
namespace {

TEST(ReducedAngles, WayBackCarriesRoundedSeconds) {
    struct Case {
        void (*back)(Editor&);
        const char* face;
        const char* hd;
        const char* h;
        const char* angle;
        const char* slope;
    } cases[] = {
        {fromReducedViewZenith, "лево", "10.000", "10.000", "45.00000", "14.142"},
        {fromReducedViewZenith, "право", "10.000", "10.000", "315.00000", "14.142"},
        {fromReducedViewZenith, "лево", "123.456", "-123.456", "135.00000", "174.593"},
        {fromReducedViewZenith, "лево", "0.074", "84.804", "0.03000", "84.804"},
        {fromReducedViewZenith, "лево", "0.148", "-46.250", "179.49000", "46.250"},
        {fromReducedViewHorizon, "лево", "10.000", "10.000", "45.00000", "14.142"},
        {fromReducedViewHorizon, "лево", "0.074", "50.875", "89.55000", "50.875"},
        {fromReducedViewHorizon, "лево", "0.037", "-63.603", "270.02000", "63.603"},
        {fromReducedViewHorizon, "право", "0.074", "84.804", "90.03000", "84.804"},
        {fromReducedViewHorizon, "лево", "100.000", "0.000", "360.00000", "100.000"},  // a level sight
    };
    for (const auto& c : cases) {
        // The trace names face, distance and height so a failing case can be told apart from the
        // others.
        SCOPED_TRACE(std::string(c.face) + " " + c.hd + " " + c.h);
        test::ScriptedUi ui;
        Editor ed{ui};
        test::fillGrid(ed.StringGrid, {{"ST1", "", "", "", "", "", "1.500", "станция", ""},
                                       {"P1", c.face, "10.00000", c.hd, c.h, "1.600", "-", "пикет", ""}});
        // The way back only runs from the reduced view, so the flag is set before the call and
        // must be cleared after it.
        ed.ReducedView = true;
        c.back(ed);
        EXPECT_FALSE(ed.ReducedView);
        EXPECT_EQ(ed.StringGrid.cell(ColV, 2), c.angle);
        EXPECT_EQ(ed.StringGrid.cell(ColDist, 2), c.slope);
        // The horizontal angle in column 3 takes no part in the conversion and must come through
        // unchanged.
        EXPECT_EQ(ed.StringGrid.cell(ColHz, 2), "10.00000");
    }
}

}  // namespace
}  // namespace ostrel
