// Coordinates of the job's points computed from its observations: each
// station placed by name from the coordinate grid (or, in a job without a
// single known station, in a local frame), oriented by its backsights to
// points with coordinates, and every picket after it placed by the polar
// routines of geo/. The result feeds the plan, the exports of points and
// the command that fills the coordinate grid.
//
// Coordinates are those of the grid: X is north, Y is east, bearings count
// clockwise from north. A row that cannot be computed becomes a protocol
// line in the check's form ("№ п/п 12 - наклонное расстояние"), so a click
// on it leads to the cell.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/document.h"
#include "core/textgrid.h"

namespace ostrel {

// Field suffixes of the lines only the computation writes; a click on one
// selects the point name. The reduced view's two quantities lead to their
// columns (core/protocol.cpp).
inline constexpr std::string_view kSuffixHd = " - проложение";
inline constexpr std::string_view kSuffixDh = " - превышение";
inline constexpr std::string_view kSuffixNoStation = " - нет станции выше";
inline constexpr std::string_view kSuffixStationUnknown = " - станция без координат";
inline constexpr std::string_view kSuffixNoStationHeight = " - нет высоты станции";
inline constexpr std::string_view kSuffixNoOrientation = " - нет ориентира на пункт с координатами, ориентирование 0";
inline constexpr std::string_view kSuffixBacksightOnStation = " - ориентир совпадает со станцией";
// Followed by the spread in seconds, e.g. ` - разброс ориентирования 12.4"`.
inline constexpr std::string_view kSuffixSpread = " - разброс ориентирования ";

inline constexpr std::string_view kSurveyCaption = "Вычисление координат";

// What a point of the result is; the exports name the kinds in ASCII.
enum class PointKind { Known, Station, Picket, Backsight };
std::string_view pointKindName(PointKind kind);  // "known", "station", ...

struct SurveyPoint {
    std::string name;
    std::string code;  // "" for none ("-" in a cell)
    // Metres; a double keeps a millimetre of coordinates up to 10^9 m.
    double x = 0, y = 0, h = 0;
    // False for a known point without a height and for what was computed
    // from such a station (its H is then taken as 0 and says nothing).
    bool hasHeight = true;
    PointKind kind = PointKind::Picket;
    // The measurement row it was computed from; for a known point the
    // coordinate grid's row.
    int row = 0;
};

struct StationSetup {
    int row = 0;        // the station row of the measurement grid
    int point = -1;     // its point in SurveyResult::points
    long double orientation = 0;  // degrees added to a face-left direction to give a bearing
    int backsightsUsed = 0;
    long double spreadSeconds = 0;  // largest minus smallest single orientation
    std::vector<int> backsights;    // points observed as backsights with coordinates
};

// How column 4 reads in the normal view: as a zenith angle, or from the
// horizon (the reduced view's two variants).
struct SurveyOptions {
    bool fromHorizon = false;
    bool reducedView = false;  // columns 4 and 5 hold horizontal distance and height difference
};

struct SurveyResult {
    // Known points first (coordinate grid order), then, station by station,
    // each station not among them and its observed points.
    std::vector<SurveyPoint> points;
    std::vector<StationSetup> stations;
    bool localFrame = false;  // no station was known: the first one stands at 0, 0, 0
    // Protocol lines, in row order within each station.
    std::vector<std::string> protocol;
};

// Computes every point of the job. A coordinate row whose X status reads
// kComputedStatus was written by an earlier computation and does not count
// as known.
SurveyResult computeSurvey(const TextGrid& measurements, const TextGrid& coordinates,
                           const SurveyOptions& options);

// The job's points as its document reads: the view its columns 4 and 5 are
// in and the vertical-angle variant chosen last.
SurveyResult computeSurvey(const Document& doc);

// The X and H status of coordinate rows the computation wrote.
inline constexpr std::string_view kComputedStatus = "вычисленный";

}  // namespace ostrel
