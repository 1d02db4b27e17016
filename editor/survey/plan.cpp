/*
 * Keeps its own copy of a computation's points and of the lines from each station to its
 * backsights, and maps between world metres and window pixels through one scale and one centre.
 * setSurvey rebuilds the bucket index and refits the view to the current window size, so that size
 * should be set first; zooming and panning change only the scale and the centre. Window, click and
 * label queries turn a screen area into a world box and collect candidates through forEachIn. Each
 * candidate is then tested again in screen pixels, so the buckets only narrow the search. Results
 * are indexes into the points, sorted ascending.
 */
#include "survey/plan.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace ostrel {

namespace {

// A screen box, for the names.
struct Box {
    double left, top, right, bottom;
    // The inequalities are strict, so boxes that only share an edge do not count as overlapping.
    bool overlaps(const Box& o) const {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
};

// Characters of a UTF-8 text: the bytes that do not continue a sequence.
size_t characters(const std::string& text) {
    size_t n = 0;
    // Continuation bytes have the top bits 10, so "Пк1" is 5 bytes but 3 characters.
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}

// The gap between a point and its name, in pixels.
constexpr double kNameGap = 4;
// The widest the buckets' grid gets on one side.
constexpr int kMaxBucketsPerSide = 4096;
// Pixels per metre; both fitting and zooming clamp the scale to this range.
constexpr double kMinScale = 1e-6, kMaxScale = 1e6;

}  // namespace

void PlanModel::setSurvey(const SurveyResult& survey) {
    m_points = survey.points;
    m_lines.clear();
    for (const StationSetup& s : survey.stations)
        for (int b : s.backsights) m_lines.push_back({s.point, b});
    buildBuckets();
    fitToJob();
}

void PlanModel::buildBuckets() {
    Buckets b;
    if (!m_points.empty()) {
        double minX = m_points[0].x, maxX = minX, minY = m_points[0].y, maxY = minY;
        for (const SurveyPoint& p : m_points) {
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
        // Some four points to a bucket when they are spread evenly.
        double extent = std::max(maxX - minX, maxY - minY);
        // The area has a floor so that points on a line, with zero area, still get a usable size.
        // For 100 points along a 1000 m line, area = 1e6/4096 ≈ 244.1 and size = sqrt(244.1*4/100)
        // = 3.125 m. That gives 1 row and 321 columns.
        double area = std::max((maxX - minX) * (maxY - minY), extent * extent / kMaxBucketsPerSide);
        double size = std::sqrt(area * 4 / double(m_points.size()));
        size = std::max(size, extent / kMaxBucketsPerSide);
        // All points on one spot give a size of 0, and huge or NaN coordinates give non-finite
        // ones; a size of 1 m keeps the divisions below defined.
        if (!(size > 0) || !std::isfinite(size)) size = 1;
        b.minX = minX, b.minY = minY, b.size = size;
        // The +1 gives the largest coordinate a bucket of its own. Past the cap, the clamp below
        // folds the rest into the last row or column.
        b.rows = std::min(kMaxBucketsPerSide, int((maxX - minX) / size) + 1);
        b.cols = std::min(kMaxBucketsPerSide, int((maxY - minY) / size) + 1);
        std::vector<int> bucketOf(m_points.size());
        // The buckets are filled by a counting sort. Each bucket's count goes into the entry after
        // it, and the running sum turns the counts into start offsets. The points of bucket k are
        // then items[start[k]] up to items[start[k+1]].
        b.start.assign(size_t(b.rows) * size_t(b.cols) + 1, 0);
        for (size_t i = 0; i < m_points.size(); ++i) {
            int r = std::clamp(int((m_points[i].x - minX) / size), 0, b.rows - 1);
            int c = std::clamp(int((m_points[i].y - minY) / size), 0, b.cols - 1);
            bucketOf[i] = r * b.cols + c;
            ++b.start[size_t(bucketOf[i]) + 1];
        }
        for (size_t i = 1; i < b.start.size(); ++i) b.start[i] += b.start[i - 1];
        b.items.resize(m_points.size());
        // One write cursor per bucket. Because points are taken in index order, each bucket lists
        // its points in ascending index.
        std::vector<int> fill(b.start.begin(), b.start.end() - 1);
        for (size_t i = 0; i < m_points.size(); ++i) b.items[size_t(fill[size_t(bucketOf[i])]++)] = int(i);
    }
    m_buckets = std::move(b);
}

template <typename F>
void PlanModel::forEachIn(double x0, double y0, double x1, double y1, F&& f) const {
    const Buckets& b = m_buckets;
    if (b.rows == 0) return;
    auto index = [&](double v, double min, int count) {
        double i = std::floor((v - min) / b.size);
        // A query coordinate below the grid, or NaN, maps to the first bucket; one above it maps
        // to the last.
        if (!(i > 0)) return 0;  // also NaN
        return i >= count - 1 ? count - 1 : int(i);
    };
    // Only a box lying wholly off the grid, with one bucket of slack, is skipped. Any other box is
    // clamped onto the grid, so the candidates can lie outside the box and callers must test them.
    if (x1 < b.minX - b.size || y1 < b.minY - b.size || x0 > b.minX + (b.rows + 1) * b.size ||
        y0 > b.minY + (b.cols + 1) * b.size)
        return;
    int r0 = index(x0, b.minX, b.rows), r1 = index(x1, b.minX, b.rows);
    int c0 = index(y0, b.minY, b.cols), c1 = index(y1, b.minY, b.cols);
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            size_t k = size_t(r) * size_t(b.cols) + size_t(c);
            for (int i = b.start[k]; i < b.start[k + 1]; ++i) f(b.items[size_t(i)]);
        }
}

void PlanModel::setViewport(double width, double height) {
    m_width = std::max(1.0, width);
    m_height = std::max(1.0, height);
}

ScreenPoint PlanModel::toScreen(WorldPoint w) const {
    // Screen y grows downwards, so north (X) is subtracted to put it upwards.
    return {m_width / 2 + (w.y - m_centre.y) * m_scale, m_height / 2 - (w.x - m_centre.x) * m_scale};
}

WorldPoint PlanModel::toWorld(ScreenPoint s) const {
    return {m_centre.x - (s.y - m_height / 2) / m_scale, m_centre.y + (s.x - m_width / 2) / m_scale};
}

void PlanModel::fitToJob() {
    m_scale = kSinglePointScale;
    m_centre = {};
    if (m_points.empty()) return;
    double minX = m_points[0].x, maxX = minX, minY = m_points[0].y, maxY = minY;
    for (const SurveyPoint& p : m_points) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    m_centre = {(minX + maxX) / 2, (minY + maxY) / 2};
    // The margin is kept on both sides; at least one pixel remains for a very small window.
    const double across = std::max(1.0, m_width - 2 * kFitMargin);
    const double down = std::max(1.0, m_height - 2 * kFitMargin);
    double scale = std::numeric_limits<double>::infinity();
    // An axis with no spread leaves its limit infinite. If both axes have none, the scale falls
    // back to kSinglePointScale below.
    if (maxY - minY > 1e-9) scale = std::min(scale, across / (maxY - minY));
    if (maxX - minX > 1e-9) scale = std::min(scale, down / (maxX - minX));
    m_scale = std::isfinite(scale) ? std::clamp(scale, kMinScale, kMaxScale) : kSinglePointScale;
}

void PlanModel::zoomAbout(ScreenPoint anchor, double factor) {
    if (!(factor > 0) || !std::isfinite(factor)) return;
    const WorldPoint under = toWorld(anchor);
    m_scale = std::clamp(m_scale * factor, kMinScale, kMaxScale);
    // The centre is solved back from toScreen at the new scale, so `under` lands on `anchor`
    // again.
    m_centre.y = under.y - (anchor.x - m_width / 2) / m_scale;
    m_centre.x = under.x + (anchor.y - m_height / 2) / m_scale;
}

void PlanModel::panBy(double dx, double dy) {
    // A drag to the right moves the centre west and a drag down moves it north, so the picture
    // follows the pointer.
    m_centre.y -= dx / m_scale;
    m_centre.x += dy / m_scale;
}

ScaleBar PlanModel::scaleBar(double maxPixels) const {
    if (!(maxPixels > 0)) return {};
    const double metres = maxPixels / m_scale;
    // Example: maxPixels 150 at 2 px/m gives 75 m and a power of 10. 5*10 = 50 fits, so the bar is
    // 50 m and 100 px. The 1e-12 tolerance keeps a value that is already round from being rejected
    // by rounding.
    double power = std::pow(10.0, std::floor(std::log10(metres)));
    double length = power;
    for (double step : {5.0, 2.0, 1.0})
        if (step * power <= metres * (1 + 1e-12)) {
            length = step * power;
            break;
        }
    return {length, length * m_scale};
}

std::vector<int> PlanModel::visiblePoints(double margin) const {
    const WorldPoint topLeft = toWorld({-margin, -margin});
    const WorldPoint bottomRight = toWorld({m_width + margin, m_height + margin});
    std::vector<int> out;
    // The bottom right corner has the smaller X (south), so it gives the box's lower X bound.
    forEachIn(bottomRight.x, topLeft.y, topLeft.x, bottomRight.y, [&](int i) {
        ScreenPoint s = toScreen({m_points[size_t(i)].x, m_points[size_t(i)].y});
        if (s.x >= -margin && s.x <= m_width + margin && s.y >= -margin && s.y <= m_height + margin)
            out.push_back(i);
    });
    std::sort(out.begin(), out.end());
    return out;
}

std::optional<int> PlanModel::pointAt(ScreenPoint s, double radius) const {
    // A negative or NaN radius finds nothing.
    if (!(radius >= 0)) return std::nullopt;
    const WorldPoint w = toWorld(s);
    const double reach = radius / m_scale;
    std::optional<int> best;
    double bestDistance = 0;
    forEachIn(w.x - reach, w.y - reach, w.x + reach, w.y + reach, [&](int i) {
        ScreenPoint p = toScreen({m_points[size_t(i)].x, m_points[size_t(i)].y});
        double d = std::hypot(p.x - s.x, p.y - s.y);
        if (d > radius) return;
        // Equal distances go to the lower index, because buckets are visited in grid order, not in
        // index order.
        if (!best || d < bestDistance || (d == bestDistance && i < *best)) {
            best = i;
            bestDistance = d;
        }
    });
    return best;
}

std::vector<int> PlanModel::labelledPoints(double charWidth, double lineHeight) const {
    std::vector<int> order = visiblePoints();
    // The partition is stable, so each group keeps ascending index order. Names are claimed by
    // stations and known points first, then by the rest in index order.
    std::stable_partition(order.begin(), order.end(), [&](int i) {
        PointKind k = m_points[size_t(i)].kind;
        return k == PointKind::Station || k == PointKind::Known;
    });
    // Placed boxes in screen cells of some ten characters by one line.
    const double cellWidth = std::max(1.0, charWidth * 10), cellHeight = std::max(1.0, lineHeight);
    std::unordered_map<long long, std::vector<Box>> placed;
    auto cellKey = [](long long col, long long row) { return (row << 32) ^ (col & 0xFFFFFFFFLL); };
    std::vector<int> out;
    for (int i : order) {
        const SurveyPoint& p = m_points[size_t(i)];
        if (p.name.empty()) continue;
        ScreenPoint s = toScreen({p.x, p.y});
        // The box starts kNameGap pixels right of the point and spans the line of text above it.
        Box box{s.x + kNameGap, s.y - lineHeight, s.x + kNameGap + double(characters(p.name)) * charWidth, s.y};
        long long c0 = (long long)std::floor(box.left / cellWidth), c1 = (long long)std::floor(box.right / cellWidth);
        long long r0 = (long long)std::floor(box.top / cellHeight), r1 = (long long)std::floor(box.bottom / cellHeight);
        bool free = true;
        for (long long r = r0; r <= r1 && free; ++r)
            for (long long c = c0; c <= c1 && free; ++c)
                if (auto it = placed.find(cellKey(c, r)); it != placed.end())
                    for (const Box& other : it->second)
                        if (box.overlaps(other)) {
                            free = false;
                            break;
                        }
        if (!free) continue;
        // The box is stored under every cell it covers, so a later box is compared only with boxes
        // that share a cell with it.
        for (long long r = r0; r <= r1; ++r)
            for (long long c = c0; c <= c1; ++c) placed[cellKey(c, r)].push_back(box);
        out.push_back(i);
    }
    // The claiming order above differs from index order, so the list is sorted back.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace ostrel
