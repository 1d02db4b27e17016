// The job's points with computed coordinates as a CSV table for GIS and
// spreadsheets: a header line, then one line per point, comma-separated,
// UTF-8, CR LF, metres with three decimals, "." as the decimal point:
//
//   name,X,Y,H,code,kind
//   101,5012.345,3120.250,151.003,fence,picket
//
// X is north and Y east, as in the coordinate grid. H stays empty where
// nothing gave the point a height; kind is known, station, picket or
// backsight. A field holding a comma, a quote or a line end is quoted, its
// quotes doubled. Rows that could not be computed go to the export protocol.
#include "formats/points_csv.h"

#include <string>

#include "core/numbers.h"
#include "core/saveframe.h"
#include "formats/writers.h"
#include "survey/compute.h"

namespace ostrel {

namespace {

constexpr std::string_view kHeader = "name,X,Y,H,code,kind";

void appendField(std::string& out, std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += text;
        return;
    }
    out += '"';
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

}  // namespace

bool SavePointsCSV(const WriteInput& in) {
    SaveFrame frame(in.output, in.options);
    if (!frame.ok()) return false;
    SurveyResult survey = computeSurvey(in.doc);
    for (std::string& line : survey.protocol) frame.reportText(std::move(line));
    frame.line(kHeader);
    std::string line;
    for (const SurveyPoint& p : survey.points) {
        line.clear();
        appendField(line, p.name);
        line += ',';
        appendFixed(line, p.x, 3);
        line += ',';
        appendFixed(line, p.y, 3);
        line += ',';
        if (p.hasHeight) appendFixed(line, p.h, 3);
        line += ',';
        appendField(line, p.code);
        line += ',';
        line += pointKindName(p.kind);
        frame.line(line);
        if (p.kind != PointKind::Known) frame.rowDone(p.row);
    }
    return frame.finish();
}

}  // namespace ostrel
