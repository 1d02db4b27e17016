// The job's points with computed coordinates as a drawing exchange file of
// release 12, ASCII: pairs of lines, a group code and its value. The header
// names the release and the code page of the texts (Windows-1251); a layer
// table lists one layer per kind of point; the entities are, per point, a
// POINT and a TEXT with its name beside it, both on the layer of its kind:
//
//     0
//   POINT
//     8
//   PICKET
//    10
//   3120.250      <- drawing x: the grid's Y (east)
//    20
//   5012.345      <- drawing y: the grid's X (north)
//    30
//   151.003       <- elevation H (0 where nothing gave one)
//
// Rows that could not be computed go to the export protocol.
#include "formats/dxf.h"

#include <string>

#include "core/codec.h"
#include "core/numbers.h"
#include "core/saveframe.h"
#include "formats/writers.h"
#include "survey/compute.h"

namespace ostrel {

namespace {

// The layers, by kind, with their colour numbers.
struct Layer {
    PointKind kind;
    std::string_view name;
    int colour;
};
constexpr Layer kLayers[] = {
    {PointKind::Known, "KNOWN", 1},       // red
    {PointKind::Station, "STATION", 5},   // blue
    {PointKind::Picket, "PICKET", 7},     // white or black
    {PointKind::Backsight, "BACKSIGHT", 3},  // green
};

std::string_view layerOf(PointKind kind) {
    for (const Layer& l : kLayers)
        if (l.kind == kind) return l.name;
    return "PICKET";
}

// Text height and the name's offset from its point, in drawing units (metres).
constexpr long double kTextHeight = 0.5L;
constexpr long double kTextOffset = 0.25L;

class Groups {
public:
    explicit Groups(SaveFrame& frame) : m_frame(frame) {}
    void add(int code, std::string_view value) {
        std::string c = std::to_string(code);
        m_frame.line(std::string(c.size() < 3 ? 3 - c.size() : 0, ' ') + c);
        m_frame.line(value);
    }
    void add(int code, long double value) { add(code, formatFixed(value, 3)); }
    void addInt(int code, int value) { add(code, std::string_view(std::to_string(value))); }

private:
    SaveFrame& m_frame;
};

// A name as a TEXT value: Windows-1251, control characters (which would end
// the value's line) as blanks.
std::string textValue(std::string_view name) {
    std::string bytes = toCp1251(name);
    for (char& c : bytes)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    return bytes;
}

}  // namespace

bool SaveDXF(const WriteInput& in) {
    SaveFrame frame(in.output, in.options);
    if (!frame.ok()) return false;
    SurveyResult survey = computeSurvey(in.doc);
    for (std::string& line : survey.protocol) frame.reportText(std::move(line));
    Groups g(frame);
    g.add(0, "SECTION");
    g.add(2, "HEADER");
    g.add(9, "$ACADVER");
    g.add(1, "AC1009");
    g.add(9, "$DWGCODEPAGE");
    g.add(3, "ANSI_1251");
    g.add(0, "ENDSEC");
    g.add(0, "SECTION");
    g.add(2, "TABLES");
    g.add(0, "TABLE");
    g.add(2, "LTYPE");
    g.addInt(70, 1);
    g.add(0, "LTYPE");
    g.add(2, "CONTINUOUS");
    g.addInt(70, 0);
    g.add(3, "Solid line");
    g.addInt(72, 65);
    g.addInt(73, 0);
    g.add(40, 0.0L);
    g.add(0, "ENDTAB");
    g.add(0, "TABLE");
    g.add(2, "LAYER");
    g.addInt(70, int(std::size(kLayers)));
    for (const Layer& l : kLayers) {
        g.add(0, "LAYER");
        g.add(2, l.name);
        g.addInt(70, 0);
        g.addInt(62, l.colour);
        g.add(6, "CONTINUOUS");
    }
    g.add(0, "ENDTAB");
    g.add(0, "ENDSEC");
    g.add(0, "SECTION");
    g.add(2, "ENTITIES");
    for (const SurveyPoint& p : survey.points) {
        const std::string_view layer = layerOf(p.kind);
        const long double h = p.hasHeight ? p.h : 0.0L;
        g.add(0, "POINT");
        g.add(8, layer);
        g.add(10, (long double)p.y);
        g.add(20, (long double)p.x);
        g.add(30, h);
        g.add(0, "TEXT");
        g.add(8, layer);
        g.add(10, p.y + kTextOffset);
        g.add(20, p.x + kTextOffset);
        g.add(30, h);
        g.add(40, kTextHeight);
        g.add(1, textValue(p.name));
        if (p.kind != PointKind::Known) frame.rowDone(p.row);
    }
    g.add(0, "ENDSEC");
    g.add(0, "EOF");
    return frame.finish();
}

}  // namespace ostrel
