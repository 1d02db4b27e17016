// The job's points with computed coordinates as a GeoJSON FeatureCollection,
// UTF-8, one feature a line:
//
//   {"type": "Feature", "geometry": {"type": "Point", "coordinates": [3120.250, 5012.345, 151.003]},
//    "properties": {"name": "101", "code": "fence", "kind": "picket", "row": 12}},
//
// Positions are the job's own grid, not longitude and latitude: easting (the
// grid's Y) first, then northing (X), then the height H where something gave
// one, in metres. No coordinate reference system is assumed; the collection
// says so in its "note" member, since a reader would otherwise take the
// numbers for WGS 84 degrees. "row" is the measurement row the point was
// computed from, or the coordinate grid's row of a known point. Rows that
// could not be computed go to the export protocol.
#include "formats/geojson.h"

#include <string>

#include "core/numbers.h"
#include "core/saveframe.h"
#include "formats/writers.h"
#include "survey/compute.h"

namespace ostrel {

namespace {

constexpr std::string_view kNote =
    "Local grid of the survey job: coordinates are [Y (east), X (north), H] in metres. "
    "No coordinate reference system is assumed.";

// A JSON string: quotes, backslashes and control characters escaped.
void appendString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            out += "\\u00";
            out += kHex[u >> 4];
            out += kHex[u & 0xF];
        } else {
            out += c;
        }
    }
    out += '"';
}

}  // namespace

bool SaveGeoJSON(const WriteInput& in) {
    SaveFrame frame(in.output, in.options);
    if (!frame.ok()) return false;
    SurveyResult survey = computeSurvey(in.doc);
    for (std::string& line : survey.protocol) frame.reportText(std::move(line));
    std::string line = "{\"type\": \"FeatureCollection\", \"note\": ";
    appendString(line, kNote);
    line += ", \"features\": [";
    frame.line(line);
    for (size_t i = 0; i < survey.points.size(); ++i) {
        const SurveyPoint& p = survey.points[i];
        line = "{\"type\": \"Feature\", \"geometry\": {\"type\": \"Point\", \"coordinates\": [";
        appendFixed(line, p.y, 3);
        line += ", ";
        appendFixed(line, p.x, 3);
        if (p.hasHeight) {
            line += ", ";
            appendFixed(line, p.h, 3);
        }
        line += "]}, \"properties\": {\"name\": ";
        appendString(line, p.name);
        line += ", \"code\": ";
        appendString(line, p.code);
        line += ", \"kind\": \"";
        line += pointKindName(p.kind);
        line += "\", \"row\": ";
        appendInt(line, p.row);
        line += "}}";
        if (i + 1 < survey.points.size()) line += ',';
        frame.line(line);
        if (p.kind != PointKind::Known) frame.rowDone(p.row);
    }
    frame.line("]}");
    return frame.finish();
}

}  // namespace ostrel
