// Trimble M5 and R4: the writer's two example files byte for byte, its
// input-values and protocol rules, round trips through both layouts, and the
// reader's line kinds, block kinds and damaged lines.
#include "formats/m5.h"

#include <random>

#include <gtest/gtest.h>

#include "core/files.h"
#include "edit/editor.h"
#include "support/format_fixture.h"

namespace ostrel {
namespace {

using Row = std::vector<std::string>;

// Adds M5 saving and loading through the fixture's format helpers; the file name given decides the
// layout written and is the fallback for the layout read.
class M5Test : public test::FormatTest {
protected:
    // Saves the grid with the M5 filter of the current view; the file's bytes.
    std::string save(const std::string& name) { return saveAs(FormatId::M5, name, ed.ReducedView); }
    bool load(const std::string& path) { return openFile(path, OpenEntry::Trimble); }
    // Every line, the last included, ends in CR LF; the bytes are written under the given name,
    // whose extension the reader can fall back on.
    bool loadLines(const std::vector<std::string>& lines, const std::string& name = "job.txt") {
        std::string bytes;
        for (const auto& l : lines) bytes += l + "\r\n";
        return openBytes(name, bytes, OpenEntry::Trimble);
    }
    static std::string m5Bytes(const std::string& name) { return fixtureBytes("m5/" + name); }
};

// "For M5|Adr     1|" + a body; the reader does not look at the address.
std::string m5(const std::string& body) { return "For M5|Adr     1|" + body; }

// A point line in the ".txt" layout with up to three blocks.
std::string point(const std::string& name, const std::string& code, const std::string& blocks) {
    // The name is padded to 15 characters and the code to 12, a 27-character identification with
    // the name first, as the ".txt" layout writes it.
    std::string id = name + std::string(15 - name.size(), ' ') + code + std::string(12 - code.size(), ' ');
    return m5("PI1 " + id + "|" + blocks);
}

// Nine cells per row with no row number: name, face, horizontal angle, vertical angle, distance,
// reflector height, instrument height, kind and code.
const std::vector<Row> kExampleGrid = {
    {"ST1", "", "", "", "", "", "1.500", "станция", "-"},
    {"101", "лево", "123.45300", "90.12340", "45.678", "1.600", "-", "пикет", "TREE"},
};

// As read back the rows gain their number in front, and the station's empty reflector height reads
// as "-".
const std::vector<Row> kExampleRead = {
    {"1", "ST1", "", "", "", "", "-", "1.500", "станция", "-"},
    {"2", "101", "лево", "123.45300", "90.12340", "45.678", "1.600", "-", "пикет", "TREE"},
};

TEST_F(M5Test, WriterExamplesInBothLayouts) {
    grid(kExampleGrid);
    EXPECT_EQ(save("job.txt"), m5Bytes("example.txt"));
    // A save with nothing to report leaves the export protocol empty and hidden.
    EXPECT_EQ(ed.protocol.caption, "Протокол экспорта");
    EXPECT_TRUE(ed.protocol.lines.empty());
    EXPECT_FALSE(ed.protocol.visible);
    EXPECT_EQ(ed.LastSaveName, (dir.path() / "job.txt").string());
    EXPECT_EQ(ed.Caption, "Ostrel -> job.txt");

    EXPECT_EQ(save("job.dat"), m5Bytes("example.dat"));
    // The layout follows ".txt" exactly: any other spelling is code first.
    EXPECT_EQ(save("JOB.TXT"), m5Bytes("example.dat"));
    EXPECT_EQ(save("job.Txt"), m5Bytes("example.dat"));
}

TEST_F(M5Test, ReaderTakesBothExampleFilesBack) {
    for (const char* name : {"example.txt", "example.dat"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(load(test::fixture(std::string("m5/") + name)));
        EXPECT_EQ(rows(), kExampleRead);
        EXPECT_EQ(ed.InstrumentName, "Trimble series");
        // After a read the save filter points at M5, so the next save keeps the format.
        EXPECT_EQ(ed.SaveFilterIndex, saveFilterIndex(FormatId::M5));
        EXPECT_EQ(ed.StationIndex, std::vector<std::string>{"1=ST1"});
        EXPECT_EQ(ui.progressMaxima.back(), 4);
        EXPECT_TRUE(ui.messages.empty());
    }
}

// R4 lines carry no layout of their own: a ".dat" name reads them the same.
// A "TR" line's "ih" goes to the point before it; its "th" takes the
// reflector off that point and gives it to the points after.
TEST_F(M5Test, R4FileReadsAlikeUnderBothNames) {
    // S1 takes face left and ih 1.450 from the TR line after it; P1's angle "12.3456" is kept as
    // written, and HD 100 with h -10 gives zenith 95.42381; P2 gets th 1.800 from the TR line
    // after P1.
    const std::vector<Row> expected = {
        {"1", "S1", "лево", "", "", "", "-", "1.450", "станция", "-"},
        {"2", "P1", "лево", "12.3456", "95.42381", "100.499", "-", "-", "пикет", "-"},
        {"3", "P2", "лево", "", "", "", "1.800", "-", "пикет", "-"},
    };
    const std::string bytes = m5Bytes("r4_station_pickets.txt");
    for (const char* name : {"r4.txt", "r4.dat"}) {
        SCOPED_TRACE(name);
        // dir.write returns the path of the file it wrote.
        ASSERT_TRUE(load(dir.write(name, bytes)));
        EXPECT_EQ(rows(), expected);
        EXPECT_EQ(ed.StationIndex, std::vector<std::string>{"1=S1"});
        EXPECT_TRUE(ui.messages.empty());
    }
}

// Stations lose face and reflector, every measurement comes back as a picket
// on face left, Cyrillic names come back as their CP866 bytes, and an
// instrument height only travels in an input-values line before a measurement.
TEST_F(M5Test, RoundTripThroughBothLayouts) {
    const std::vector<Row> source = {
        {"S1", "", "", "", "", "", "1.500", "станция", "-"},
        {"1", "лево", "10.00000", "90.00000", "10.000", "1.600", "-", "пикет", "K1"},
        {"2", "право", "20.00000", "89.30000", "20.000", "1.600", "-", "ориентир", "-"},
        {"3", "лево", "30.00000", "91.00000", "30.000", "1.700", "-", "пикет", "Дом"},
        {"S2", "", "", "", "", "", "1.500", "станция", ""},  // same height: no input values
        {"Пк5", "лево", "40.00000", "92.00000", "40.000", "1.700", "-", "", " C5 "},
        {"S3", "", "", "", "", "", "1.400", "станция", "-"},  // nothing measured from it
    };
    const std::vector<Row> expected = {
        {"1", "S1", "", "", "", "", "-", "1.500", "станция", "-"},
        {"2", "1", "лево", "10.00000", "90.00000", "10.000", "1.600", "-", "пикет", "K1"},
        {"3", "2", "лево", "20.00000", "89.30000", "20.000", "1.600", "-", "пикет", "-"},
        {"4", "3", "лево", "30.00000", "91.00000", "30.000", "1.700", "-", "пикет", "Дом"},
        {"5", "S2", "", "", "", "", "-", "-", "станция", "-"},
        {"6", "ЏЄ5", "лево", "40.00000", "92.00000", "40.000", "1.700", "-", "пикет", "C5"},
        {"7", "S3", "", "", "", "", "-", "-", "станция", "-"},
    };
    for (const char* name : {"round.txt", "round.dat"}) {
        SCOPED_TRACE(name);
        grid(source);
        std::string bytes = save(name);
        std::string kinds;
        // The prefix "For M5|Adr     1|" is 17 characters, 7 plus 10, so characters 17 and 18 hold
        // the line's kind.
        for (std::string_view line : splitLines(bytes)) kinds += std::string(line.substr(17, 2)) + " ";
        // Traced: S1 gives TI and PI; shot 1 needs a TG with th 1.600 and ih 1.500; shot 2 has the
        // same th and gets no TG; shot 3 changes th to 1.700; S2 gives TI and PI; Пк5 has the same
        // th and ih, so no TG; S3 gives TI and PI. That makes 12 lines.
        EXPECT_EQ(kinds, "TI PI TG PI PI TG PI TI PI PI TI PI ");
        // The last line carries address 12, so addresses run on without a gap from 1.
        EXPECT_NE(bytes.find("For M5|Adr    12|PI1 "), std::string::npos);
        EXPECT_TRUE(ed.protocol.lines.empty());
        ASSERT_TRUE(load((dir.path() / name).string()));
        // S2 reads back with instrument height "-" because no input-values line carried its
        // height.
        EXPECT_EQ(rows(), expected);
    }
}

TEST_F(M5Test, UnreadableCellsAreReportedAndLeftOut) {
    grid({
        {"", "", "", "", "", "", "abc", "станция", ""},
        {"", "", "x", "", "0.000", "-", "", "пикет", "-"},
        {"P", "лево", "1", "90", "-0.0001", "1.5", "", "", ""},
        {"ABCDEFGHIJKLMNOPQRS", "лево", "1", "90", "5", "1.5", "", "", ""},
    });
    // An empty block is 22 blanks between its bars.
    std::string blanks22(22, ' ');
    EXPECT_EQ(save("bad.txt"),
              "For M5|Adr     1|TI  MEASURE                    |" + blanks22 + "|" + blanks22 + "|" + blanks22 +
                  "|\r\n"
                  "For M5|Adr     2|PI1 ???                        |X           0.000 m   |Y           0.000 m   "
                  "|Z           0.000 m   |O\r\n"
                  // no reflector height, but the station's height is new
                  "For M5|Adr     3|TG  INPUT VALUES               |s        1.000000     |th                m   "
                  "|ih          0.000 m   |\r\n"
                  "For M5|Adr     4|PI1                            |" +
                  blanks22 + "|Hz                DMS |" + blanks22 +
                  "|\r\n"
                  "For M5|Adr     5|TG  INPUT VALUES               |s        1.000000     |th          1.500 m   "
                  "|ih          0.000 m   |\r\n"
                  "For M5|Adr     6|PI1 P                          |" +
                  blanks22 +
                  "|Hz        1.00000 DMS |V1       90.00000 DMS |\r\n"
                  // a name longer than its field keeps its last 15 characters
                  "For M5|Adr     7|PI1 EFGHIJKLMNOPQRS            |SD          5.000 m   |Hz        1.00000 DMS "
                  "|V1       90.00000 DMS |\r\n");
    // Row 1 gives two lines; row 2 gives five, for its empty name, the "x", the empty vertical
    // angle, the zero distance and the "-" height; row 3's -0.0001 gives one and row 4's name one.
    // That is nine, so zero and negative distances both count as unreadable.
    EXPECT_EQ(ed.protocol.lines, (std::vector<std::string>{
                                     "№ п/п 1 - название станции",
                                     "№ п/п 1 - высота инструмента",
                                     "№ п/п 2 - название точки",
                                     "№ п/п 2 - горизонтальный угол",
                                     "№ п/п 2 - вертикальный угол",
                                     "№ п/п 2 - наклонное расстояние",
                                     "№ п/п 2 - высота вешки",
                                     "№ п/п 3 - наклонное расстояние",
                                     "№ п/п 4 - название точки",
                                     "Всего сообщений : 9",
                                 }));
    // Lines in the protocol make it visible, and the file is still written.
    EXPECT_TRUE(ed.protocol.visible);
    EXPECT_TRUE(ed.lastSaveWritten());
}

TEST_F(M5Test, ReducedViewWritesHorizontalDistanceAndHeightDifference) {
    grid({
        {"S", "", "", "", "", "", "1.500", "станция", "-"},
        {"P", "лево", "10.00000", "100.000", "10.000", "1.600", "-", "пикет", "-"},
        {"Q", "лево", "20.00000", "50.000", "0.000", "1.600", "-", "пикет", "-"},
    });
    ed.ReducedView = true;
    std::string bytes = save("reduced.dat");
    // The ".dat" layout right-aligns the name at the end of the 27-character identification; HD
    // comes from the fourth column and h from the fifth.
    EXPECT_NE(bytes.find("For M5|Adr     4|PI1                           P|HD        100.000 m   "
                         "|Hz       10.00000 DMS |h          10.000 m   |\r\n"),
              std::string::npos);
    // Q's zero height difference leaves the h block blank, and the protocol reports it for row 3
    // under the slope-distance title.
    EXPECT_NE(bytes.find("For M5|Adr     5|PI1                           Q|HD         50.000 m   "
                         "|Hz       20.00000 DMS |                      |\r\n"),
              std::string::npos);
    EXPECT_EQ(ed.protocol.lines,
              (std::vector<std::string>{"№ п/п 3 - наклонное расстояние", "Всего сообщений : 1"}));

    // Read back in the normal view: zenith angle and slope distance.
    ASSERT_TRUE(load((dir.path() / "reduced.dat").string()));
    EXPECT_FALSE(ed.ReducedView);
    // atan2(100, 10) is 84.2894°, or 84°17'21.9", which gives "84.17219"; √(100² + 10²) is
    // 100.499.
    EXPECT_EQ(rows()[1], (Row{"2", "P", "лево", "10.00000", "84.17219", "100.499", "1.600", "-", "пикет", "-"}));
    // Without an h block the reader fills neither zenith nor slope for Q, and its HD is not kept.
    EXPECT_EQ(rows()[2], (Row{"3", "Q", "лево", "20.00000", "", "", "1.600", "-", "пикет", "-"}));
}

TEST_F(M5Test, ReaderLineKinds) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        std::vector<Row> rows;
        std::vector<std::string> messages;
    } cases[] = {
        {"HD and h blocks give the zenith angle and the slope distance",
         {point("7", "", "HD        100.000 m   |Hz        1.00000 DMS |h          10.000 m   |")},
         {{"1", "7", "лево", "1.00000", "84.17219", "100.499", "", "-", "пикет", "-"}},
         {}},
        {"an unreadable HD shows a message and keeps the previous one",
         {point("1", "", "HD        100.000 m   |h          10.000 m   |"),
          point("2", "", "HD           abc m   |h         -10.000 m   |")},
         {{"1", "1", "лево", "", "84.17219", "100.499", "", "-", "пикет", "-"},
          {"2", "2", "лево", "", "95.42381", "100.499", "", "-", "пикет", "-"}},
         {"Ощибка чтения в строке:2, пикет 2"}},
        {"h without a usable HD leaves the cells alone",
         {point("1", "", "HD          0.000 m   |SD          5.000 m   |h           0.000 m   |")},
         {{"1", "1", "лево", "", "", "5.000", "", "-", "пикет", "-"}},
         {}},
        {"V2 and V3 are vertical angles too; the last block decides the kind",
         {point("1", "", "V2       91.00000 DMS |V3       92.00000 DMS |Z           1.000 m   |")},
         {{"1", "1", "", "", "92.00000", "", "-", "-", "станция", "-"}},
         {}},
        {"TG and TI before any point only set the reflector height",
         {m5("TG  INPUT VALUES               |s        1.000000     |th          1.234 m   |ih          2.000 m   |"),
          "a line of another program", point("1", "", "SD          5.000 m   |"),
          m5("TI  note                       |th          1.111 m   |"), point("2", "", "SD          6.000 m   |")},
         {{"1", "1", "лево", "", "", "5.000", "1.234", "-", "пикет", "-"},
          {"2", "2", "лево", "", "", "6.000", "1.111", "-", "пикет", "-"}},
         {}},
        {"ih of a TG line reaches only a station",
         {point("1", "", "SD          5.000 m   |"),
          m5("TG  INPUT VALUES               |s        1.000000     |th          1.300 m   |ih          2.000 m   |")},
         {{"1", "1", "лево", "", "", "5.000", "", "-", "пикет", "-"}},
         {}},
        {"R4 lines: a station, its heights, a picket, a TR after it, a line of another type",
         {"For R4|KR S1|X 5000.000 m|", "For R4|TR|th 1.700 m|ih 1.450 m|",
          "For R4|KR P1|HD 100.000 m|Hz 12.3456 DMS|h -10.000 m|", "For R4|TR|th 1.800 m|", "For R4|XX|whatever|",
          "For R4|KR P2|HD 100.000 m|"},
         {{"1", "S1", "лево", "", "", "", "-", "1.450", "станция", "-"},
          {"2", "P1", "лево", "12.3456", "95.42381", "100.499", "-", "-", "пикет", "-"},
          {"3", "", "", "", "", "", "", "", "", ""},
          {"4", "P2", "лево", "", "", "", "1.800", "-", "пикет", "-"}},
         {}},
        {"a TR line before any row leaves the header alone",
         {"For R4|TR|th 1.500 m|ih 1.400 m|", "For R4|KR P|HD 1 m|"},
         {{"1", "P", "лево", "", "", "", "1.500", "-", "пикет", "-"}},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Messages are cleared so that each case is compared only with its own dialogs.
        ui.messages.clear();
        ASSERT_TRUE(loadLines(c.lines));
        EXPECT_EQ(rows(), c.rows);
        std::vector<std::string> shown;
        for (const auto& m : ui.messages) {
            EXPECT_EQ(m.title, "Ostrel");
            shown.push_back(m.text);
        }
        EXPECT_EQ(shown, c.messages);
        // The header row must keep its titles, even where a TR line comes before any data row.
        EXPECT_EQ(ed.StringGrid.cell(0, 0), "№ п/п");
        EXPECT_EQ(ed.StringGrid.cell(6, 0), "H вешки");
        EXPECT_EQ(ed.StringGrid.cell(7, 0), "H инстр.");
    }
}

const std::string kCoordinatesSkipped = "Координаты измеренных точек, вычисленные прибором, не загружены";

// Instruments write the computed coordinates of every shot on a line of its
// own after it. Those lines take no row: the pickets stay under their station,
// which keeps its instrument height, and the reflector heights run on. A
// coordinate line of a point other than the one just measured is a station,
// also when that point was measured earlier.
TEST_F(M5Test, CoordinatesAfterAShotBelongToTheShot) {
    ASSERT_TRUE(load(test::fixture("m5/m5_coordinates_after_shot.dat")));
    EXPECT_EQ(rows(), (std::vector<Row>{
                          {"1", "1", "", "", "", "", "-", "1.520", "станция", "-"},
                          {"2", "2", "лево", "340.00350", "90.17500", "6.551", "1.600", "-", "пикет", "-"},
                          {"3", "3", "лево", "45.00000", "89.30000", "12.040", "1.600", "-", "пикет", "TREE"},
                          {"4", "4", "лево", "200.00000", "91.00000", "20.000", "2.000", "-", "пикет", "-"},
                          {"5", "2", "", "", "", "", "-", "1.450", "станция", "-"},
                          {"6", "5", "лево", "10.00000", "90.00000", "15.000", "2.000", "-", "пикет", "-"},
                      }));
    EXPECT_EQ(ed.StationIndex, (std::vector<std::string>{"1=1", "5=2"}));
    // The counter counts all six rows, the two stations included.
    EXPECT_EQ(ed.MeasurementCounter, " Измерений: 6");
    EXPECT_EQ(ed.protocol.caption, "Протокол импорта");
    EXPECT_EQ(ed.protocol.lines, (std::vector<std::string>{kCoordinatesSkipped, "Всего сообщений : 1"}));
    EXPECT_TRUE(ed.protocol.visible);
    EXPECT_TRUE(ui.messages.empty());
    // The reader fills no coordinates, not even the stations'.
    EXPECT_FALSE(ed.CoordGrid.enabled);
    EXPECT_EQ(ed.CoordGrid.cell(1, 1), "");

    // Saved again, every shot is written under its station's instrument height.
    std::string written;  // point names, "(st)" after a station, and each "ih" value written
    // Saved under ".txt", so the name comes first on each PI1 line, which the parsing below relies
    // on.
    const std::string file = save("again.txt");
    for (std::string_view line : splitLines(file)) {
        std::string_view body = line.substr(17);
        if (body.starts_with("TG")) {
            // The ih value sits in a 14-character field after "|ih "; its leading blanks are
            // dropped.
            std::string_view ih = body.substr(body.find("|ih ") + 4, 14);
            written += "ih" + std::string(ih.substr(ih.find_first_not_of(' '))) + " ";
        } else if (body.starts_with("PI1")) {
            // The point name runs from after "PI1 " to the next blank, and an "O" at the end of
            // the line marks a station.
            written += std::string(body.substr(4, body.find(' ', 4) - 4)) + (line.ends_with("O") ? "(st) " : " ");
        }
    }
    // th changes from 1.600 to 2.000 before shot 4, so a second TG line is written and carries ih
    // 1.520 again.
    EXPECT_EQ(written, "1(st) ih1.520 2 3 ih1.520 4 2(st) ih1.450 5 ");
}

// The code "S" marks a station, also one set up on the point measured just
// before (a traverse), whose line would otherwise be that shot's coordinates.
TEST_F(M5Test, StationMarkedSIsAStationAfterAShotOfItsPoint) {
    ASSERT_TRUE(load(test::fixture("m5/m5_station_marked_s.dat")));
    EXPECT_EQ(rows(), (std::vector<Row>{
                          {"1", "1", "", "", "", "", "-", "1.500", "станция", "S"},
                          {"2", "2", "лево", "90.00000", "90.00000", "50.000", "1.600", "-", "пикет", "-"},
                          {"3", "2", "", "", "", "", "-", "1.480", "станция", "S"},
                          {"4", "1", "лево", "270.00000", "90.00000", "50.000", "1.600", "-", "пикет", "-"},
                          {"5", "3", "лево", "0.00000", "88.00000", "30.000", "1.600", "-", "пикет", "-"},
                      }));
    // Station rows 1 and 3 both count, though the second is set up on the point just measured.
    EXPECT_EQ(ed.StationIndex, (std::vector<std::string>{"1=1", "3=2"}));
    EXPECT_EQ(ed.protocol.lines, (std::vector<std::string>{kCoordinatesSkipped, "Всего сообщений : 1"}));
}

TEST_F(M5Test, WhichPointLinesAreStations) {
    const std::string shot2 = point("2", "", "SD         10.000 m   |Hz       10.00000 DMS |V1       90.00000 DMS |");
    const Row picket2 = {"2", "лево", "10.00000", "90.00000", "10.000", "", "-", "пикет", "-"};
    // A coordinate-only line: Y, X and Z blocks, the last one Z, with optional text such as the
    // station mark after them.
    auto coordinates = [](const std::string& name, const std::string& code, const std::string& after = "") {
        return point(name, code, "Y           1.000 m   |X           2.000 m   |Z           3.000 m   |" + after);
    };
    // Stations read back with "-" in both height columns and no face.
    auto station = [](const std::string& name, const std::string& code = "-") {
        return Row{name, "", "", "", "", "-", "-", "станция", code};
    };
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        std::vector<Row> rows;  // columns 1 to 9
        bool skipped;           // the protocol says coordinates were left out
    } cases[] = {
        {"coordinates of the point just measured", {shot2, coordinates("2", "")}, {picket2}, true},
        {"lines between the shot and its coordinates do not part them",
         {shot2, "a line of another program",
          m5("TG  INPUT VALUES               |s        1.000000     |th          1.700 m   |ih          1.500 m   |"),
          coordinates("2", ""), coordinates("2", "")},
         {picket2},
         true},
        {"a point other than the one just measured", {shot2, coordinates("3", "")}, {picket2, station("3")}, false},
        {"the station mark O written after the blocks", {shot2, coordinates("2", "", "O")}, {picket2, station("2")}, false},
        {"the code S", {shot2, coordinates("2", "S")}, {picket2, station("2", "S")}, false},
        {"the code S without value blocks", {point("9", "S", "")}, {station("9", "S")}, false},
        {"a shot with the code S stays a shot",
         {point("2", "S", "SD         10.000 m   |Hz       10.00000 DMS |V1       90.00000 DMS |")},
         {{"2", "лево", "10.00000", "90.00000", "10.000", "", "-", "пикет", "S"}},
         false},
        {"coordinates after a station of the same name", {coordinates("2", ""), coordinates("2", "")},
         {station("2"), station("2")}, false},
        {"a line with an observation block and a last Z is a station as before",
         {shot2, point("2", "", "V2       91.00000 DMS |Z           1.000 m   |")},
         {picket2, {"2", "", "", "91.00000", "", "-", "-", "станция", "-"}},
         false},
        {"an R4 row between the shot and the coordinates", {shot2, "For R4|KR 4|HD 1 m|", coordinates("2", "")},
         {picket2, {"4", "лево", "", "", "", "", "-", "пикет", "-"}, station("2")},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The protocol is cleared so that only this load's lines are compared.
        ed.protocol.lines.clear();
        ASSERT_TRUE(loadLines(c.lines));
        std::vector<Row> expected;
        // Each expected row gets its one-based row number in front, as rows() returns it.
        for (size_t i = 0; i < c.rows.size(); ++i) {
            expected.push_back(c.rows[i]);
            expected.back().insert(expected.back().begin(), std::to_string(i + 1));
        }
        EXPECT_EQ(rows(), expected);
        std::vector<std::string> protocol;
        // Only a dropped coordinate line puts a message in the protocol.
        if (c.skipped) protocol = {kCoordinatesSkipped, "Всего сообщений : 1"};
        EXPECT_EQ(ed.protocol.lines, protocol);
    }
}

// Each layout is read as its lines show it, whatever the file is called.
TEST_F(M5Test, PointLinesAreReadInTheLayoutTheyHave) {
    const std::vector<Row> expected = {
        {"1", "ST1", "", "", "", "", "-", "1.500", "станция", "-"},
        {"2", "101", "лево", "123.45300", "90.12340", "45.678", "1.600", "-", "пикет", "TREE"},
        {"3", "102", "лево", "200.00000", "91.00000", "12.300", "1.600", "-", "пикет", "-"},
    };
    for (const char* fixture : {"m5_dat_layout_named.txt", "m5_txt_layout_named.dat"}) {
        const std::string bytes = m5Bytes(fixture);
        for (const char* name : {"job.txt", "job.dat"}) {
            SCOPED_TRACE(std::string(fixture) + " as " + name);
            ASSERT_TRUE(load(dir.write(name, bytes)));
            EXPECT_EQ(rows(), expected);
            EXPECT_EQ(ed.StationIndex, std::vector<std::string>{"1=ST1"});
        }
    }
    // The writer's own examples swapped between the two names.
    for (auto [fixture, name] : {std::pair{"example.txt", "job.dat"}, std::pair{"example.dat", "job.txt"}}) {
        SCOPED_TRACE(std::string(fixture) + " as " + name);
        ASSERT_TRUE(load(dir.write(name, m5Bytes(fixture))));
        EXPECT_EQ(rows(), kExampleRead);
    }
}

// Lines that fill both ends of their identification, or neither, or whose
// identification has grown past 27 characters, do not tell the layout; nor do
// lines of both layouts in one file. The extension decides then.
TEST_F(M5Test, TheExtensionDecidesWhereTheLinesDoNotTell) {
    const std::string blocks = "SD          5.000 m   |";
    // 3 + 12 + 12 = 27 characters, with both ends of the identification filled.
    const std::string nameFirstFullCode = m5("PI1 101            ABCDEFGHIJKL|" + blocks);
    // 11 + 13 + 3 = 27 characters, again with both ends filled.
    const std::string codeFirstFullCode = m5("PI1 ABCDEFGHIJK             101|" + blocks);
    const std::string nameFirst = m5("PI1 101            TREE        |" + blocks);
    const std::string codeFirst = m5("PI1        TREE             101|" + blocks);
    // 17 characters of name and 12 blanks: name first, had it kept to 27.
    const std::string grown = m5("PI1 ABCDEFGHIJKLMNOPQ            |" + blocks);
    struct Case {
        const char* what;
        std::string name;
        std::vector<std::string> lines;
        Row first;  // point and code of row 1
    } cases[] = {
        {"12-character code, name first", "a.txt", {nameFirstFullCode}, {"101", "ABCDEFGHIJKL"}},
        {"11-character code, code first", "a.dat", {codeFirstFullCode}, {"101", "ABCDEFGHIJK"}},
        {"both layouts, named .txt", "a.txt", {nameFirst, codeFirst}, {"101", "TREE"}},
        {"both layouts, named .dat", "a.dat", {codeFirst, nameFirst}, {"101", "TREE"}},
        {"a grown identification tells nothing", "a.dat", {grown}, {"PQ" + std::string(12, ' '), "ABCDEFGHIJKLMNO"}},
        {"an empty identification tells nothing", "a.dat", {m5("PI1 " + std::string(27, ' ') + "|" + blocks)},
         {"", "-"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(loadLines(c.lines, c.name));
        // Column 1 holds the point name and column 9 the code; under ".dat" the grown
        // identification gives its first 15 characters to the code and the remaining 14, "PQ" and
        // 12 blanks, to the name.
        EXPECT_EQ(ed.StringGrid.cell(1, 1), c.first[0]);
        EXPECT_EQ(ed.StringGrid.cell(9, 1), c.first[1]);
    }
}

// The zenith from a horizontal distance and a height difference, in M5 and R4
// lines alike, is a carried D.MMSS angle: HD = h is exactly 45°.
TEST_F(M5Test, ZenithFromHorizontalDistanceAndHeightDifference) {
    struct Case {
        const char* hd;
        const char* h;
        const char* zenith;
        const char* slope;
    } cases[] = {
        {"100.000", "10.000", "84.17219", "100.499"}, {"100.000", "-10.000", "95.42381", "100.499"},
        {"10.000", "10.000", "45.00000", "14.142"},   {"1.000", "1.000", "45.00000", "1.414"},
        {"10.000", "-10.000", "135.00000", "14.142"}, {"0.000", "5.000", "0.00000", "5.000"},
        {"0.000", "-5.000", "180.00000", "5.000"},    {"5.000", "0.000", "90.00000", "5.000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("HD ") + c.hd + ", h " + c.h);
        // Right-aligns a value in a 14-character field, as the M5 blocks carry it.
        auto value = [](const char* v) { return std::string(14 - std::string(v).size(), ' ') + v; };
        const std::string m5Line =
            point("7", "", "HD " + value(c.hd) + " m   |Hz        1.00000 DMS |h  " + value(c.h) + " m   |");
        // Row 1 comes from the M5 line and row 2 from the R4 line, whose values need no padding;
        // both must give the same zenith and slope.
        ASSERT_TRUE(loadLines({m5Line, std::string("For R4|KR 8|HD ") + c.hd + " m|h " + c.h + " m|"}));
        for (int r : {1, 2}) {
            EXPECT_EQ(ed.StringGrid.cell(4, r), c.zenith);
            EXPECT_EQ(ed.StringGrid.cell(5, r), c.slope);
        }
    }
}

TEST_F(M5Test, DamagedLinesNeitherHangNorReadPastTheLine) {
    // A fixed seed gives the same noise on every run, so a failure can be repeated.
    std::mt19937 random(5);
    std::string noise;
    for (int i = 0; i < 20000; ++i) {
        // Mostly the characters the reader looks for, so the noise reaches deep.
        static const char pool[] = "For M5R4|AdrPI1TGTIKRTRHDSDHzVhOZXthih m.0123456789-\r\n";
        // sizeof pool - 1 leaves out the string's terminating NUL; about one character in eight is
        // any byte value instead.
        noise += (random() % 8 == 0) ? char(random()) : pool[random() % (sizeof pool - 1)];
    }
    // Each line stops just where the reader expects more, and the last three are very long or
    // random, so the reader must stop at the end of what it was given.
    std::vector<std::string> cases = {
        "For M5|",
        "For M5|Adr",
        "For M5|Adr     1|PI1",
        "For M5|Adr     1|PI1 x|HD",
        "For M5|Adr     1|PI1 x|h",
        "For M5|Adr     1|PI1 x|Hz 12",
        "For M5|Adr     1|TG",
        "For M5|Adr     1|TG  x|s|th",
        "For R4|",
        "For R4|KR",
        "For R4|TR|th",
        "For R4|TR|zz 5",
        "For R4|TR|ih 5 m|zz",
        "For M5|Adr     1|PI1 " + std::string(100000, 'O'),
        "For R4|KR " + std::string(100000, '|'),
        noise,
    };
    for (const auto& bytes : cases) {
        SCOPED_TRACE(bytes.substr(0, 40));
        for (const char* name : {"bad.txt", "bad.dat"}) {
            // Every damaged file must still load, set the caption and leave the header row alone.
            ASSERT_TRUE(load(dir.write(name, bytes)));
            EXPECT_EQ(ed.Caption, std::string("Ostrel -> ") + name);
            EXPECT_EQ(ed.StringGrid.cell(6, 0), "H вешки");
        }
    }
}

}  // namespace
}  // namespace ostrel
