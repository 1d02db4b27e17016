// The exports of computed points: CSV, DXF R12 and GeoJSON, written through
// the editor's save command as the dialog's extra file types.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "core/codec.h"
#include "edit/editor.h"
#include "formats/writers.h"
#include "support/convert_run.h"
#include "support/grid_rows.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"

namespace ostrel {
namespace {

const std::string L(kFaceLeft), R(kFaceRight), W(kWorking);

// Two known points; a station on one, oriented by the other (orientation
// 60°); a picket on face right, one with a Cyrillic name holding a comma and
// no reflector height, and one without a direction. Expected values by hand:
//   R1: bearing 120°, HD 12.346, dh 0       -> X 493.827  Y 510.692  H 9.900
//   Т,1: bearing 60°, Z 95°, S 20, no rh    -> X 509.962  Y 517.255  H 9.457
void fillJob(Editor& ed) {
    test::fillGrid(ed.StringGrid, {{"K1", "", "", "", "", "", "1.200", std::string(kStation), "-"},
                                   {"K2", L, "30.00000", "", "", "", "", std::string(kBacksight), "-"},
                                   {"R1", R, "240.00000", "90.00000", "12.346", "1.300", "", std::string(kPicket), "kod"},
                                   {"Т,1", L, "0.00000", "95.00000", "20.000", "-", "", std::string(kPicket), "-"},
                                   {"Z", L, "", "90.00000", "5.000", "1.500", "", std::string(kPicket), "-"}});
    test::fillGrid(ed.CoordGrid, {{"K1", "500", "500", W, "10", W, "-"}, {"K2", "500", "600", W, "10", W, "-"}});
}

const std::vector<std::string> kProtocol = {"№ п/п 4 - высота вешки", "№ п/п 5 - горизонтальный угол",
                                            "Всего сообщений : 2"};

std::string slurp(const std::filesystem::path& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Saves the job in `id` through the editor's save command; the file's bytes.
std::string saved(Editor& ed, FormatId id, const std::filesystem::path& path) {
    ed.SaveFilterIndex = saveFilterIndex(id, ed.ReducedView);
    ed.SaveFileName = path.string();
    EXPECT_TRUE(ed.Save_EDITED());
    return slurp(path);
}

TEST(PointsExport, CsvHasAHeaderAndOnePointALine) {
    test::TempDir dir;
    test::ScriptedUi ui;
    Editor ed(ui);
    fillJob(ed);
    EXPECT_EQ(saved(ed, FormatId::PointsCsv, dir.path() / "job.csv"),
              "name,X,Y,H,code,kind\r\n"
              "K1,500.000,500.000,10.000,,known\r\n"
              "K2,500.000,600.000,10.000,,known\r\n"
              "R1,493.827,510.692,9.900,kod,picket\r\n"
              "\"Т,1\",509.962,517.255,9.457,,picket\r\n");
    EXPECT_EQ(ed.protocol.lines, kProtocol);
    EXPECT_EQ(ed.LastSaveName, (dir.path() / "job.csv").string());
}

TEST(PointsExport, GeoJsonIsEastNorthHeightInTheLocalGrid) {
    test::TempDir dir;
    test::ScriptedUi ui;
    Editor ed(ui);
    fillJob(ed);
    ed.CoordGrid.setCell(5, 2, "-");  // K2 without a height: a position of two numbers
    ed.CoordGrid.setCell(1, 2, "K\"2");
    ed.StringGrid.setCell(1, 2, "K\"2");
    const std::string text = saved(ed, FormatId::GeoJson, dir.path() / "job.geojson");
    const std::string feature = "{\"type\": \"Feature\", \"geometry\": {\"type\": \"Point\", \"coordinates\": ";
    EXPECT_EQ(text,
              "{\"type\": \"FeatureCollection\", \"note\": \"Local grid of the survey job: coordinates are "
              "[Y (east), X (north), H] in metres. No coordinate reference system is assumed.\", "
              "\"features\": [\r\n" +
                  feature + "[500.000, 500.000, 10.000]}, \"properties\": {\"name\": \"K1\", \"code\": \"\", "
                            "\"kind\": \"known\", \"row\": 1}},\r\n" +
                  feature + "[600.000, 500.000]}, \"properties\": {\"name\": \"K\\\"2\", \"code\": \"\", "
                            "\"kind\": \"known\", \"row\": 2}},\r\n" +
                  feature + "[510.692, 493.827, 9.900]}, \"properties\": {\"name\": \"R1\", \"code\": \"kod\", "
                            "\"kind\": \"picket\", \"row\": 3}},\r\n" +
                  feature + "[517.255, 509.962, 9.457]}, \"properties\": {\"name\": \"Т,1\", \"code\": \"\", "
                            "\"kind\": \"picket\", \"row\": 4}}\r\n"
                            "]}\r\n");
    EXPECT_EQ(ed.protocol.lines, kProtocol);
}

// Runs a command, its standard output.
std::string output(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
        pclose(p);
    }
    return out;
}

TEST(PointsExport, DxfReadsBackWithEveryPointOnItsLayer) {
    test::TempDir dir;
    test::ScriptedUi ui;
    Editor ed(ui);
    fillJob(ed);
    const std::filesystem::path path = dir.path() / "job.dxf";
    const std::string bytes = saved(ed, FormatId::Dxf, path);
    EXPECT_EQ(ed.protocol.lines, kProtocol);
    // The name goes in Windows-1251, as the header's code page says.
    EXPECT_NE(bytes.find("  1\r\n" + toCp1251("Т,1") + "\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("$DWGCODEPAGE\r\n  3\r\nANSI_1251\r\n"), std::string::npos);

    // Debian's module is for Debian's interpreter, which another python3 on
    // the path may hide.
    std::string python;
    for (const char* candidate : {"/usr/bin/python3", "python3"})
        if (std::system((std::string(candidate) + " -c 'import ezdxf' >/dev/null 2>&1").c_str()) == 0) {
            python = candidate;
            break;
        }
    if (python.empty()) GTEST_SKIP() << "python3-ezdxf is not installed: the drawing is not read back";
    const std::string script = dir.path() / "read.py";
    std::ofstream(script) << "import sys, ezdxf\n"
                             "doc = ezdxf.readfile(sys.argv[1])\n"
                             "print(doc.dxfversion, 'errors', len(doc.audit().errors))\n"
                             "print(sorted('%s:%d' % (l.dxf.name, l.dxf.color) for l in doc.layers\n"
                             "             if l.dxf.name not in ('0', 'Defpoints')))\n"
                             "for e in doc.modelspace():\n"
                             "    if e.dxftype() == 'POINT':\n"
                             "        x, y, z = e.dxf.location\n"
                             "        print('POINT', e.dxf.layer, '%.3f %.3f %.3f' % (x, y, z))\n"
                             "    else:\n"
                             "        x, y, z = e.dxf.insert\n"
                             "        print(e.dxftype(), e.dxf.layer, e.dxf.text, '%.3f %.3f' % (x, y))\n";
    EXPECT_EQ(output("PYTHONIOENCODING=utf-8 " + python + " '" + script + "' '" + path.string() + "' 2>&1"),
              "AC1009 errors 0\n"
              "['BACKSIGHT:3', 'KNOWN:1', 'PICKET:7', 'STATION:5']\n"
              "POINT KNOWN 500.000 500.000 10.000\n"
              "TEXT KNOWN K1 500.250 500.250\n"
              "POINT KNOWN 600.000 500.000 10.000\n"
              "TEXT KNOWN K2 600.250 500.250\n"
              "POINT PICKET 510.692 493.827 9.900\n"
              "TEXT PICKET R1 510.942 494.077\n"
              "POINT PICKET 517.255 509.962 9.457\n"
              "TEXT PICKET Т,1 517.505 510.212\n");
}

TEST(PointsExport, TheReducedViewOffersTheExportsAndTheyGiveTheSamePoints) {
    test::TempDir dir;
    test::ScriptedUi ui;
    Editor ed(ui);
    fillJob(ed);
    const std::string normal = saved(ed, FormatId::PointsCsv, dir.path() / "normal.csv");
    // The reduced values are held to the millimetre: R1's and Т,1's come out alike.
    ed.StringGrid.setCell(ColV, 3, "12.346");
    ed.StringGrid.setCell(ColDist, 3, "0.000");
    ed.StringGrid.setCell(ColV, 4, "19.924");
    ed.StringGrid.setCell(ColDist, 4, "-1.743");
    ed.StringGrid.setCell(ColV, 5, "5.000");
    ed.StringGrid.setCell(ColDist, 5, "0.000");
    ed.ReducedView = true;
    EXPECT_GT(saveFilterIndex(FormatId::PointsCsv, true), 0);
    EXPECT_EQ(saved(ed, FormatId::PointsCsv, dir.path() / "reduced.csv"), normal);
}

TEST(PointsExport, AJobOfKnownPointsAloneIsWorthAFile) {
    test::TempDir dir;
    test::ScriptedUi ui;
    Editor ed(ui);
    test::fillGrid(ed.CoordGrid, {{"K1", "500", "500", W, "10", W, "mark"}});
    EXPECT_EQ(saved(ed, FormatId::PointsCsv, dir.path() / "known.csv"),
              "name,X,Y,H,code,kind\r\nK1,500.000,500.000,10.000,mark,known\r\n");
    EXPECT_TRUE(ui.messages.empty());
}

TEST(PointsExport, TheCommandLineWritesTheComputedPointsOfAFile) {
    // K1 and K2 known, K2 due north of K1 and observed at 0°: orientation 0.
    //   P1: 45°, Z 88°, S 50, rh 1.5, ih 1.5 -> X 1035.334  Y 2035.334  H 101.745
    //   P2: 315°, Z 92°, S 30, no rh         -> X 1021.200  Y 1978.800  H 100.453
    test::TempDir dir;
    const std::string input = std::string(OSTREL_FIXTURES) + "/survey/known_station_two_pickets.raw";
    const std::string csv = (dir.path() / "points.csv").string();
    test::ConvertOutcome r = test::runConvertTool({input, "--to", "points-csv", csv});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurp(csv),
              "name,X,Y,H,code,kind\r\n"
              "K1,1000.000,2000.000,100.000,,known\r\n"
              "K2,1100.000,2000.000,,,known\r\n"
              "P1,1035.334,2035.334,101.745,fence,picket\r\n"
              "P2,1021.200,1978.800,100.453,,picket\r\n");
    EXPECT_NE(r.err.find("№ п/п 4 - высота вешки\n"), std::string::npos);
    // From the reduced view (values to the millimetre) the points are the same.
    const std::string reduced = (dir.path() / "reduced.csv").string();
    r = test::runConvertTool({"--reduced", "zenith", input, "--to", "points-csv", reduced});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurp(reduced), slurp(csv));
}

}  // namespace
}  // namespace ostrel
