#include "survey/compute.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <unordered_map>

#include "core/cells.h"
#include "core/codec.h"
#include "core/document.h"
#include "core/files.h"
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
        // A large job's points fill a hundred megabytes: in 2 MB pages the
        // kernel is asked for them a few dozen times instead of 25,000.
        adviseHugePages(m_result.points.data(), m_result.points.capacity() * sizeof(SurveyPoint));
        const int rows = m_grid.rowCount();
        int r = 1;
        while (r < rows) {
            const Kind kind = m_kinds[size_t(r)];
            if (kind == Kind::Station) {
                int end = r + 1;
                m_backsightRows.clear();
                for (; end < rows && m_kinds[size_t(end)] != Kind::Station; ++end)
                    if (m_kinds[size_t(end)] == Kind::Backsight) m_backsightRows.push_back(end);
                station(r, end);
                r = end;
                continue;
            }
            if (kind != Kind::None) report(r, kSuffixNoStation);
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
    // computed points; the rest need not be indexed. They are marked in a
    // filter of bits, two per name (below); a picket whose name is not
    // wanted but shares both bits is indexed all the same, which costs a
    // little memory and nothing else.
    void collectWantedNames() {
        bool anyStationKnown = false;
        bool anyStation = false;
        m_kinds.assign(size_t(m_grid.rowCount()), Kind::None);
        size_t names = 0;
        for (int r = 1; r < m_grid.rowCount(); ++r) {
            std::string_view status = m_grid.cell(ColStatus, r);
            Kind& kind = m_kinds[size_t(r)];
            if (status == kStation) kind = Kind::Station, ++names;
            else if (status == kBacksight) kind = Kind::Backsight, ++names;
            else if (status == kPicket) kind = Kind::Picket;
        }
        size_t words = 1;
        while (words * 64 < names * 32) words *= 2;
        m_wantedBits.assign(words, 0);
        m_computed.reserve(names);
        for (int r = 1; r < m_grid.rowCount(); ++r) {
            const Kind kind = m_kinds[size_t(r)];
            if (kind != Kind::Station && kind != Kind::Backsight) continue;
            std::string_view name = m_grid.cell(ColPoint, r);
            if (kind == Kind::Station) {
                anyStation = true;
                anyStationKnown = anyStationKnown || m_known.count(lowerCase(name)) > 0;
            }
            const size_t hash = hashOf(name);
            for (size_t bit : {bitOf(hash), bitOf(hash >> 32)})
                m_wantedBits[bit / 64] |= std::uint64_t(1) << (bit % 64);
        }
        m_anyWanted = names > 0;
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

    // A bit per hash of a wanted name: most picket names are never looked
    // up, and one bit tells so without a walk through the set's nodes. The
    // hash is taken over the lower-case text as it is folded, so a name
    // needs no lower-case copy to be turned down.
    static size_t hashOf(std::string_view name) {
        std::uint64_t h = 1469598103934665603ULL;  // FNV-1a
        auto add = [&h](unsigned char c) { h = (h ^ c) * 1099511628211ULL; };
        for (size_t i = 0; i < name.size(); ++i) {
            unsigned char c = static_cast<unsigned char>(name[i]);
            unsigned char next = i + 1 < name.size() ? static_cast<unsigned char>(name[i + 1]) : 0;
            if (c >= 'A' && c <= 'Z') {
                add(c + 32);
            } else if (c == 0xD0 && next >= 0x90 && next <= 0x9F) {  // А-П
                add(0xD0), add(next + 0x20), ++i;
            } else if (c == 0xD0 && next >= 0xA0 && next <= 0xAF) {  // Р-Я
                add(0xD1), add(next - 0x20), ++i;
            } else if (c == 0xD0 && next >= 0x80 && next <= 0x8F) {  // Ѐ-Џ
                add(0xD1), add(next + 0x10), ++i;
            } else if (c == 0xD2 && next == 0x90) {  // Ґ
                add(0xD2), add(0x91), ++i;
            } else {
                add(c);
            }
        }
        return size_t(h);
    }
    size_t bitOf(size_t hash) const { return hash & (m_wantedBits.size() * 64 - 1); }
    bool hasBit(size_t bit) const { return (m_wantedBits[bit / 64] >> (bit % 64)) & 1; }
    bool mayBeWanted(size_t hash) const { return hasBit(bitOf(hash)) && hasBit(bitOf(hash >> 32)); }

    void remember(std::string_view name, int point) {
        if (!m_anyWanted || !mayBeWanted(hashOf(name))) return;
        std::string key = lowerCase(name);
        if (m_result.localFrame || !m_known.count(key)) m_computed.try_emplace(std::move(key), point);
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
            remember(m_grid.cell(ColPoint, row), *at);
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
        m_usedForOrientation.clear();  // a few rows: a sorted list
        std::vector<long double> single;
        for (int r : m_backsightRows) {
            auto target = pointNamed(lowerCase(m_grid.cell(ColPoint, r)));
            if (!target) continue;
            m_usedForOrientation.push_back(r);
            auto hz = direction(r);
            if (!hz) continue;
            const SurveyPoint& t = m_result.points[size_t(*target)];
            long double dx = t.x - sx, dy = t.y - sy;
            if (dx * dx + dy * dy < 1e-12L) {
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
            const Kind kind = m_kinds[size_t(r)];
            bool backsight = kind == Kind::Backsight;
            if (!backsight && kind != Kind::Picket) continue;
            if (backsight && std::binary_search(m_usedForOrientation.begin(), m_usedForOrientation.end(), r))
                continue;
            m_grid.rowViews(r, cells);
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
            // Read once here, for the reduction and for the protocol alike.
            auto v = cellValue(cells[ColV]);
            auto slope = cellValue(cells[ColDist]);
            if (!v) report(r, kSuffixV);
            if (!slope || std::fabs(*slope) < kNoDistance) report(r, kSuffixDist);
            if (v && slope && std::fabs(*slope) >= kNoDistance) {
                HdAndDh reduced = reduceDegrees(*slope, DmsToDeg(*v), m_options.fromHorizon);
                hd = reduced.hd, dh = reduced.dh;
            } else {
                ok = false;
            }
        }
        auto reflector = cellValue(cells[ColReflector]);
        if (!reflector) report(r, kSuffixReflector);
        if (!ok) return;
        long double degrees = DmsToDeg(*hz);
        if (cells[ColFace] == kFaceRight) degrees -= 180.0L;
        const SinCos bearing = sinCosDegrees(orientation + degrees);
        remember(cells[ColPoint], int(m_result.points.size()));
        SurveyPoint& p = m_result.points.emplace_back();
        p.name = cells[ColPoint];
        p.code = codeOf(cells[ColCode]);
        p.x = double(sx + hd * bearing.cos);
        p.y = double(sy + hd * bearing.sin);
        p.h = double(sh + dh - reflector.value_or(0.0L));
        p.hasHeight = hasHeight;
        p.kind = kind;
        p.row = r;
    }

    const TextGrid& m_grid;
    const TextGrid& m_coords;
    SurveyOptions m_options;
    SurveyResult m_result;
    NameIndex m_known;
    NameIndex m_computed;
    bool m_anyWanted = false;
    std::vector<std::uint64_t> m_wantedBits;
    std::vector<int> m_usedForOrientation;  // backsight rows of the station, in row order
    std::vector<int> m_backsightRows;  // of the station being computed
    // The kind of every row, read once from its status cell.
    enum class Kind : unsigned char { None, Station, Picket, Backsight };
    std::vector<Kind> m_kinds;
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
