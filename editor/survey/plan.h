// What the plan window draws, without the window: the computed points with
// their kinds and names, the lines from each station to its backsights, and
// the view onto them (north up: X is north and grows upwards on the screen,
// Y is east and grows to the right).
//
// Points sit in grid buckets of the world, so the points inside the window,
// the point nearest a click and the names that would overlap are found by
// looking at a few buckets rather than at every point of a large job.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "survey/compute.h"

namespace ostrel {

struct ScreenPoint {
    double x = 0, y = 0;  // pixels from the top left corner
};

struct WorldPoint {
    double x = 0, y = 0;  // X north, Y east, metres
};

struct PlanLine {
    int from = 0, to = 0;  // points: a station and one of its backsights
};

// A scale bar: a round length (1, 2 or 5 times a power of ten metres) and
// how many pixels it spans at the current zoom.
struct ScaleBar {
    double metres = 0;
    double pixels = 0;
};

class PlanModel {
public:
    // The points and lines of a computation; the view is fitted to them.
    void setSurvey(const SurveyResult& survey);

    const std::vector<SurveyPoint>& points() const { return m_points; }
    const std::vector<PlanLine>& lines() const { return m_lines; }

    // The window's size in pixels.
    void setViewport(double width, double height);
    double width() const { return m_width; }
    double height() const { return m_height; }

    // Pixels per metre, and the world point shown at the window's centre.
    double scale() const { return m_scale; }
    WorldPoint centre() const { return m_centre; }

    ScreenPoint toScreen(WorldPoint w) const;
    WorldPoint toWorld(ScreenPoint s) const;

    // Every point inside the window with a margin of kFitMargin pixels; a job
    // of one point (or of points on one spot) gets kSinglePointScale.
    void fitToJob();
    // Zooms by `factor` (above 1 closer) keeping the world point under
    // `anchor` where it is on the screen.
    void zoomAbout(ScreenPoint anchor, double factor);
    // Moves the picture by a drag of (dx, dy) pixels.
    void panBy(double dx, double dy);

    // The longest round length whose bar is at most `maxPixels` long.
    ScaleBar scaleBar(double maxPixels) const;

    // Points whose screen position lies inside the window (with `margin`
    // pixels around it), in the order of points().
    std::vector<int> visiblePoints(double margin = 0) const;

    // The point nearest to a screen position within `radius` pixels; the
    // first of equally near ones.
    std::optional<int> pointAt(ScreenPoint s, double radius) const;

    // The points whose names are drawn at the current zoom, in the order of
    // points(); names of points outside the window are not drawn. A name is a box `charWidth` pixels per
    // character wide and `lineHeight` high, to the right of and above its
    // point; a name whose box would overlap one placed already is hidden.
    // Stations and known points go first, then the rest in row order.
    std::vector<int> labelledPoints(double charWidth, double lineHeight) const;

    static constexpr double kFitMargin = 20;
    static constexpr double kSinglePointScale = 1;  // pixel per metre

private:
    struct Buckets {
        double minX = 0, minY = 0, size = 1;
        int rows = 0, cols = 0;
        std::vector<int> start;  // per bucket, into `items`; rows * cols + 1 entries
        std::vector<int> items;  // point indexes, bucket by bucket
    };
    void buildBuckets();
    // Calls f(point) for every point in the buckets that touch the world box.
    template <typename F>
    void forEachIn(double x0, double y0, double x1, double y1, F&& f) const;

    std::vector<SurveyPoint> m_points;
    std::vector<PlanLine> m_lines;
    Buckets m_buckets;
    double m_width = 640, m_height = 480;
    double m_scale = kSinglePointScale;
    WorldPoint m_centre;
};

}  // namespace ostrel
