#include "survey/compute.h"

#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "core/cells.h"
#include "core/codec.h"
#include "core/document.h"
#include "core/numbers.h"
#include "core/protocol.h"
#include "geo/polar.h"

namespace ostrel {

namespace {

constexpr long double kDegree = std::numbers::pi_v<long double> / 180.0L;

// Columns of the coordinate grid.
enum CoordColumn { CoordName = 1, CoordX = 2, CoordY = 3, CoordXStatus = 4, CoordH = 5, CoordCode = 7 };

// A slope distance that shows as 0.000 was not measured (as the check says).
constexpr long double kNoDistance = 0.0005L;

// An angle in [0, 360).
long double normalized(long double degrees) {
    long double a = std::fmod(degrees, 360.0L);
    return a < 0 ? a + 360.0L : a;
}

// An angle in (-180, 180].
long double centred(long double degrees) {
    long double a = normalized(degrees);
    return a > 180.0L ? a - 360.0L : a;
}

std::string codeOf(std::string_view cell) {
    std::string_view c = cell;
    while (!c.empty() && c.front() == ' ') c.remove_prefix(1);
    while (!c.empty() && c.back() == ' ') c.remove_suffix(1);
    return c == "-" ? std::string() : std::string(c);
}

// Points by name, letter case ignored, the first of a name winning.
using NameIndex = std::unordered_map<std::string, int>;

class Computation {
public:
    Computation(const TextGrid& m, const TextGrid& c, const SurveyOptions& o)
        : m_grid(m), m_coords(c), m_options(o) {}

    SurveyResult run() {
        readKnownPoints();
        collectWantedNames();
        m_result.points.reserve(m_result.points.size() + size_t(m_grid.rowCount()));
        const int rows = m_grid.rowCount();
        int r = 1;
        while (r < rows) {
            std::string_view status = m_grid.cell(ColStatus, r);
            if (status == kStation) {
                int end = r + 1;
                while (end < rows && m_grid.cell(ColStatus, end) != kStation) ++end;
                station(r, end);
                r = end;
                continue;
            }
            if (status == kPicket || status == kBacksight) report(r, kSuffixNoStation);
            ++r;
        }
        return std::move(m_result);
    }

private:
    void report(int row, std::string_view suffix) { m_result.protocol.push_back(protocolLine(row, suffix)); }

    void readKnownPoints() {
        for (int r = 1; r < m_coords.rowCount(); ++r) {
            std::string_view name = m_coords.cell(CoordName, r);
            if (name.empty() || m_coords.cell(CoordXStatus, r) == kComputedStatus) continue;
            auto x = cellValue(m_coords.cell(CoordX, r));
            auto y = cellValue(m_coords.cell(CoordY, r));
            if (!x || !y) continue;
            auto h = cellValue(m_coords.cell(CoordH, r));
            SurveyPoint p{std::string(name), codeOf(m_coords.cell(CoordCode, r)), double(*x), double(*y),
                          h ? double(*h) : 0.0, h.has_value(), PointKind::Known, r};
            if (m_known.emplace(lowerCase(name), int(m_result.points.size())).second)
                m_result.points.push_back(std::move(p));
        }
    }

    // Only the names of stations and backsights are ever looked up among the
    // computed points; the rest need not be indexed.
    void collectWantedNames() {
        bool anyStationKnown = false;
        bool anyStation = false;
        for (int r = 1; r < m_grid.rowCount(); ++r) {
            std::string_view status = m_grid.cell(ColStatus, r);
            if (status != kStation && status != kBacksight) continue;
            std::string key = lowerCase(m_grid.cell(ColPoint, r));
            if (status == kStation) {
                anyStation = true;
                anyStationKnown = anyStationKnown || m_known.count(key) > 0;
            }
            m_wanted.insert(std::move(key));
        }
        m_result.localFrame = anyStation && !anyStationKnown;
    }

    // The point of a name: known first, then computed before now. The local
    // frame has nothing to do with the grid's coordinates: there only what
    // was computed in it counts.
    std::optional<int> pointNamed(const std::string& key) const {
        if (m_result.localFrame) {
            auto it = m_computed.find(key);
            return it == m_computed.end() ? std::nullopt : std::optional<int>(it->second);
        }
        if (auto it = m_known.find(key); it != m_known.end()) return it->second;
        if (auto it = m_computed.find(key); it != m_computed.end()) return it->second;
        return std::nullopt;
    }

    void remember(const std::string& key, int point) {
        if (m_wanted.count(key) && (m_result.localFrame || !m_known.count(key))) m_computed.emplace(key, point);
    }

    // Face-left horizontal direction of a row in degrees, reported when unreadable.
    std::optional<long double> direction(int row) {
        auto hz = cellValue(m_grid.cell(ColHz, row));
        if (!hz) {
            report(row, kSuffixHz);
            return std::nullopt;
        }
        long double degrees = DmsToDeg(*hz);
        if (m_grid.cell(ColFace, row) == kFaceRight) degrees -= 180.0L;
        return degrees;
    }

    void station(int row, int end) {
        const std::string key = lowerCase(m_grid.cell(ColPoint, row));
        StationSetup setup;
        setup.row = row;
        std::optional<int> at = pointNamed(key);
        if (!at && m_result.localFrame && m_result.stations.empty()) {
            // The local frame: the first station at the origin.
            SurveyPoint origin{std::string(m_grid.cell(ColPoint, row)), codeOf(m_grid.cell(ColCode, row)),
                               0, 0, 0, true, PointKind::Station, row};
            at = int(m_result.points.size());
            m_result.points.push_back(std::move(origin));
            remember(key, *at);
        }
        if (!at) {
            report(row, kSuffixStationUnknown);
            return;
        }
        const SurveyPoint& place = m_result.points[size_t(*at)];
        if (place.kind != PointKind::Known && place.kind != PointKind::Station) {
            // A traverse: the station stands where an earlier station put it.
            SurveyPoint st = place;
            st.name = std::string(m_grid.cell(ColPoint, row));
            st.code = codeOf(m_grid.cell(ColCode, row));
            st.kind = PointKind::Station;
            st.row = row;
            at = int(m_result.points.size());
            m_result.points.push_back(std::move(st));
            m_computed[key] = *at;
        }
        setup.point = *at;
        const long double sx = m_result.points[size_t(*at)].x;
        const long double sy = m_result.points[size_t(*at)].y;
        const bool hasHeight = m_result.points[size_t(*at)].hasHeight;
        if (!hasHeight) report(row, kSuffixNoStationHeight);
        long double sh = hasHeight ? m_result.points[size_t(*at)].h : 0.0L;
        auto instrument = cellValue(m_grid.cell(ColInstrument, row));
        if (!instrument) report(row, kSuffixInstrument);
        sh += instrument.value_or(0.0L);

        // Orientation from the backsights to points with coordinates.
        m_usedForOrientation.clear();
        std::vector<long double> single;
        for (int r = row + 1; r < end; ++r) {
            if (m_grid.cell(ColStatus, r) != kBacksight) continue;
            auto target = pointNamed(lowerCase(m_grid.cell(ColPoint, r)));
            if (!target) continue;
            m_usedForOrientation.insert(r);
            auto hz = direction(r);
            if (!hz) continue;
            const SurveyPoint& t = m_result.points[size_t(*target)];
            long double dx = t.x - sx, dy = t.y - sy;
            if (std::hypot(dx, dy) < 1e-6L) {
                report(r, kSuffixBacksightOnStation);
                continue;
            }
            single.push_back(std::atan2(dy, dx) / kDegree - *hz);
            setup.backsights.push_back(*target);
        }
        if (single.empty()) {
            report(row, kSuffixNoOrientation);
        } else {
            long double sinSum = 0, cosSum = 0;
            for (long double o : single) {
                sinSum += std::sin(o * kDegree);
                cosSum += std::cos(o * kDegree);
            }
            setup.orientation = normalized(std::atan2(sinSum, cosSum) / kDegree);
            setup.backsightsUsed = int(single.size());
            if (single.size() > 1) {
                long double low = 0, high = 0;
                for (size_t i = 0; i < single.size(); ++i) {
                    long double d = centred(single[i] - setup.orientation);
                    if (i == 0 || d < low) low = d;
                    if (i == 0 || d > high) high = d;
                }
                setup.spreadSeconds = (high - low) * 3600.0L;
                std::string line = protocolLine(row, kSuffixSpread);
                line += formatFixed(setup.spreadSeconds, 1);
                line += '"';
                m_result.protocol.push_back(std::move(line));
            }
        }

        // Every other observation of the station.
        std::array<std::string_view, kMeasurementColumns> cells;
        for (int r = row + 1; r < end; ++r) {
            m_grid.rowViews(r, cells);
            std::string_view status = cells[ColStatus];
            bool backsight = status == kBacksight;
            if (!backsight && status != kPicket) continue;
            if (backsight && m_usedForOrientation.count(r)) continue;
            observation(r, cells, setup.orientation, sx, sy, sh, hasHeight,
                        backsight ? PointKind::Backsight : PointKind::Picket);
        }
        m_result.stations.push_back(std::move(setup));
    }

    void observation(int r, const std::array<std::string_view, kMeasurementColumns>& cells,
                     long double orientation, long double sx, long double sy, long double sh,
                     bool hasHeight, PointKind kind) {
        bool ok = true;
        auto hz = cellValue(cells[ColHz]);
        if (!hz) {
            report(r, kSuffixHz);
            ok = false;
        }
        long double hd = 0, dh = 0;
        if (m_options.reducedView) {
            auto a = cellValue(cells[ColV]);
            auto b = cellValue(cells[ColDist]);
            if (!a) report(r, kSuffixHd);
            if (!b) report(r, kSuffixDh);
            ok = ok && a && b;
            if (a && b) hd = *a, dh = *b;
        } else {
            auto reduced = m_options.fromHorizon ? ReduceFromHorizon(cells[ColDist], cells[ColV])
                                                 : ReduceFromZenith(cells[ColDist], cells[ColV]);
            if (!reduced) {
                // One of the two is unreadable; name each that is.
                if (!cellValue(cells[ColV])) report(r, kSuffixV);
                if (!cellValue(cells[ColDist])) report(r, kSuffixDist);
                ok = false;
            } else if (std::hypot(reduced->hd, reduced->dh) < kNoDistance ||
                       std::fabs(reduced->hd) >= kCellValueLimit || std::fabs(reduced->dh) >= kCellValueLimit) {
                report(r, kSuffixDist);
                ok = false;
            }
            if (reduced) hd = reduced->hd, dh = reduced->dh;
        }
        auto reflector = cellValue(cells[ColReflector]);
        if (!reflector) report(r, kSuffixReflector);
        if (!ok) return;
        long double degrees = DmsToDeg(*hz);
        if (cells[ColFace] == kFaceRight) degrees -= 180.0L;
        const long double bearing = (orientation + degrees) * kDegree;
        SurveyPoint p{std::string(cells[ColPoint]), codeOf(cells[ColCode]),
                      double(sx + hd * std::cos(bearing)), double(sy + hd * std::sin(bearing)),
                      double(sh + dh - reflector.value_or(0.0L)), hasHeight, kind, r};
        if (!m_wanted.empty()) remember(lowerCase(p.name), int(m_result.points.size()));
        m_result.points.push_back(std::move(p));
    }

    const TextGrid& m_grid;
    const TextGrid& m_coords;
    SurveyOptions m_options;
    SurveyResult m_result;
    NameIndex m_known;
    NameIndex m_computed;
    std::unordered_set<std::string> m_wanted;
    std::unordered_set<int> m_usedForOrientation;
};

}  // namespace

std::string_view pointKindName(PointKind kind) {
    switch (kind) {
    case PointKind::Known: return "known";
    case PointKind::Station: return "station";
    case PointKind::Picket: return "picket";
    case PointKind::Backsight: return "backsight";
    }
    return "picket";
}

SurveyResult computeSurvey(const TextGrid& measurements, const TextGrid& coordinates,
                           const SurveyOptions& options) {
    return Computation(measurements, coordinates, options).run();
}

SurveyResult computeSurvey(const Document& doc) {
    return computeSurvey(doc.StringGrid, doc.CoordGrid,
                         SurveyOptions{.fromHorizon = doc.VerticalFromHorizon, .reducedView = doc.ReducedView});
}

}  // namespace ostrel
