// 3Та5 RSV files: fixed-column records, one per line, with the record type at
// columns 9 to 12.
//
//            1         2         3         4         5         6         7         8
//   123456789012345678901234567890123456789012345678901234567890123456789012345678901234
//        3  2010         101                 123.456     1234530      901500       1.600
//
// "0010" is a station with its instrument height, "2010" and "2012" are
// pickets with slope distance and reflector height. "2210" and "2311" are
// reduced: they carry the horizontal distance and the height difference h of
// the target instead, with a zenith angle ("2210") or an angle from the
// horizon ("2311"); the reader turns them back into slope distance and
// reflector height with the instrument height of the last station. Angles are
// integers, D.MMSS times 10000.
#include "formats/rsv.h"

#include <cmath>
#include <numbers>
#include <optional>
#include <string>

#include "core/cells.h"
#include "core/codec.h"
#include "core/files.h"
#include "core/loadframe.h"
#include "core/numbers.h"

namespace ostrel {

namespace {

// Fields as 1-based inclusive column ranges.
struct Columns {
    size_t from, to;
};
constexpr Columns kType = {9, 12};               // record type, not trimmed
constexpr Columns kName = {18, 24};              // point or station name
constexpr Columns kDistance = {40, 48};          // slope or horizontal distance, m
constexpr Columns kHz = {54, 60};                // horizontal angle, D.MMSS x 10000
constexpr Columns kV = {66, 72};                 // zenith angle or angle from the horizon
constexpr Columns kStationHeight = {78, 85};     // "0010": instrument height, m
constexpr Columns kHeightDifference = {78, 84};  // "2210", "2311": h of the target, m
constexpr Columns kReflector = {79, 84};         // "2010", "2012": reflector height, m

constexpr std::string_view kStationRecord = "0010";
constexpr std::string_view kSlopeRecord = "2010";
constexpr std::string_view kSlopeRecord2 = "2012";
constexpr std::string_view kZenithRecord = "2210";   // horizontal distance, zenith angle
constexpr std::string_view kHorizonRecord = "2311";  // horizontal distance, angle from the horizon

constexpr std::string_view kStartHeight = "1.000";  // instrument height before any station

std::string_view cut(std::string_view line, Columns c) {
    if (c.from > line.size()) return {};
    return line.substr(c.from - 1, c.to - c.from + 1);
}

std::string_view trimmed(std::string_view line, Columns c) { return trim(cut(line, c)); }

// An angle integer as D.MMSS: 1234530 is 123.4530.
std::optional<long double> angle(std::string_view text) {
    auto n = parseInt(text);
    if (!n) return std::nullopt;
    return (long double)*n / 10000.0L;
}

long double radians(long double dms) {
    return DmsToDeg(dms) * std::numbers::pi_v<long double> / 180.0L;
}

// A vertical sight: the sine of the zenith angle is zero but for the rounding
// of pi. Any real sight is at least a tenth of a second (5e-7) away.
bool isVerticalSight(long double sine) { return std::fabs(sine) < 1e-12L; }

// Columns 3 to 6 of a reduced observation. Each step stands alone: one that
// cannot be computed leaves its cell empty, and the next still tries. Steps 3
// and 4 work on the texts already written, as the grid shows them.
void reduced(std::string_view line, bool fromHorizon, std::string_view instrumentHeight,
             std::string& hz, std::string& v, std::string& dist, std::string& refl) {
    if (auto a = angle(trimmed(line, kHz))) appendFixed(hz, *a, 5);

    if (auto a = angle(trimmed(line, kV))) {
        long double z = DmsToDeg(*a);
        if (fromHorizon) z = 90.0L - z;
        appendDegreesAsDms(v, z);
    }

    auto z = parseNumber(v);
    auto hd = parseNumber(cut(line, kDistance));
    if (z && hd) {
        long double sine = std::sin(radians(*z));
        if (!isVerticalSight(sine)) {
            long double s = *hd / sine;
            if (std::isfinite(s)) appendFixed(dist, s, 3);
        }
    }

    auto s = parseNumber(dist);
    auto ih = parseNumber(instrumentHeight);
    auto h = parseNumber(trimmed(line, kHeightDifference));
    if (z && s && ih && h) appendFixed(refl, *ih + *s * std::cos(radians(*z)) - *h, 3);
}

}  // namespace

void LoadRSV(LoadFrame& frame) {

    TextGrid& g = frame.grid();
    std::string instrumentHeight(kStartHeight);
    std::string number, name, hz, v, dist, refl;
    for (std::string_view line : frame.lines()) {
        frame.setInstrumentName("3Та5");
        // The row is numbered before its record is known; a record of another
        // type leaves the number for the next one to fill.
        int r = frame.row();
        if (r >= g.rowCount()) g.setRowCount(r + 1);
        number.clear();
        appendInt(number, r);
        g.setCell(ColNumber, r, number);

        std::string_view type = cut(line, kType);
        name = field(trimmed(line, kName));
        if (type == kStationRecord) {
            auto height = parseNumber(trimmed(line, kStationHeight));
            instrumentHeight = height ? formatFixed(*height, 3) : std::string("-");
            frame.fillRow({name, "", "", "", "", "", instrumentHeight, kStation});
            frame.nextRow();
        } else if (type == kSlopeRecord || type == kSlopeRecord2) {
            hz.clear();
            v.clear();
            if (auto a = angle(trimmed(line, kHz))) appendFixed(hz, *a, 5);
            else hz = "-";
            if (auto a = angle(trimmed(line, kV))) appendFixed(v, *a, 5);
            else v = "-";
            std::string_view d = trimmed(line, kDistance);
            dist = d.empty() ? std::string("-") : field(d);
            refl = field(trimmed(line, kReflector));
            frame.fillRow({name, kFaceLeft, hz, v, dist, refl, "-", kPicket, "-"});
            frame.nextRow();
        } else if (type == kZenithRecord || type == kHorizonRecord) {
            hz.clear();
            v.clear();
            dist.clear();
            refl.clear();
            reduced(line, type == kHorizonRecord, instrumentHeight, hz, v, dist, refl);
            frame.fillRow({name, kFaceLeft, hz, v, dist, refl, "-", kPicket, "-"});
            frame.nextRow();
        } else {
            frame.progress();
        }
    }
    frame.finish();
}

}  // namespace ostrel
