// Nikon RAW: the writer byte for byte with a fixed clock, every record kind
// of the reader, the job line, round trips, and damaged files.
#include "formats/rdf.h"

#include <array>
#include <filesystem>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include "convert.h"
#include "edit/editor.h"
#include "support/format_fixture.h"
#include "support/scripted_ui.h"

namespace ostrel {
namespace {

using test::Row;

// 05-03-2024 plus the given time of day.
std::tm at(int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = 2024 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

// The 17 header lines for an empty job name and instrument.
std::string header(const std::string& job = "", const std::string& instrument = "") {
    return "CO,Nikon RAW data format V2.00\r\n"
           "CO," + job + "\r\n"
           "CO,Description:\r\n"
           "CO,Client:\r\n"
           "CO,Comments:\r\n"
           "CO,Downloaded 05-03-2024 14:07:09\r\n"
           "CO,Software: Pre-install version: 1.20\r\n"
           "CO,Instrument: " + instrument + "\r\n"
           "CO,Dist Units: Metres\r\n"
           "CO,Angle Units: DDDMMSS\r\n"
           "CO,Zero azimuth: North\r\n"
           "CO,Zero VA: Zenith\r\n"
           "CO,Coord Order: NEZ\r\n"
           "CO,HA Raw data: Azimuth\r\n"
           "CO,Tilt Correction:  VA:ON HA:ON\r\n"
           "CO, OSTREL <JOB> Created 05-03-2024 14:07:09\r\n"
           "CO,S/N:000000\r\n";
}

class RdfTest : public test::FormatTest {
protected:
    RdfTest() {
        ed.clock = [] { return at(14, 7, 9); };
    }

    // Saves with the Nikon filter and returns the file's bytes.
    std::string save(const std::string& name = "out.rdf") { return saveAs(FormatId::Rdf, name); }
    // Writes `bytes` to a file and loads it.
    void load(const std::string& bytes, const std::string& name = "in.rdf") { ASSERT_TRUE(openBytes(name, bytes)); }
};

TEST_F(RdfTest, WorkedExampleByteForByte) {
    ed.JobName = "SITE7";
    ed.InstrumentName = "NPL-332";
    grid({
        {"1", "", "", "", "", "", "1.500", "станция", "-"},
        {"2", "лево", "0.00000", "90.00000", "100.000", "1.600", "-", "ориентир", "-"},
        {"3", "лево", "45.30000", "89.30000", "50.000", "1.600", "-", "пикет", "KR"},
    });
    EXPECT_EQ(save(), fixtureBytes("rdf/worked_example.rdf"));
    EXPECT_EQ(ed.protocol.caption, "Протокол экспорта");
    EXPECT_TRUE(ed.protocol.lines.empty());
    EXPECT_FALSE(ed.protocol.visible);
    EXPECT_EQ(ed.Caption, "Ostrel -> out.rdf");
    EXPECT_EQ(ed.LastSaveName, (dir.path() / "out.rdf").string());
    EXPECT_EQ(ui.progressMaxima.back(), 4);
}

// The two stamps read the clock one after the other; the observations all
// carry the time read once after them.
TEST_F(RdfTest, ClockIsReadForEachStampAndOnceForTheRecords) {
    int calls = 0;
    ed.clock = [&calls] { return at(23, 59, 57 + calls++); };
    grid({{"P", "лево", "1", "90", "5", "1.5", "", "пикет", ""},
          {"Q", "лево", "1", "90", "5", "1.5", "", "пикет", ""}});
    std::string bytes = save();
    EXPECT_EQ(calls, 3);
    EXPECT_NE(bytes.find("\r\nCO,Downloaded 05-03-2024 23:59:57\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("\r\nCO, OSTREL <JOB> Created 05-03-2024 23:59:58\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("\r\nSS,P,1.500,5.000,1.00000,90.00000,23:59:59,\r\n"
                         "SS,Q,1.500,5.000,1.00000,90.00000,23:59:59,\r\n"),
              std::string::npos);

    std::tm early = at(1, 2, 3);
    early.tm_year = 999 - 1900;
    early.tm_mday = 9;
    early.tm_mon = 11;
    EXPECT_EQ(rdfDateTime(early), "09-12-0999 01:02:03");
    EXPECT_EQ(rdfTimeOfDay(early), "01:02:03");
}

TEST_F(RdfTest, WorkedExampleReadsBack) {
    for (const char* ext : {"rdf", "raw"}) {
        SCOPED_TRACE(ext);
        load(fixtureBytes("rdf/worked_example.rdf"), std::string("in.") + ext);
        EXPECT_EQ(rows(), (std::vector<Row>{
                              {"1", "1", "", "", "", "", "", "1.500", "станция", "-"},
                              // The record ends with "," after the time: an empty code.
                              {"2", "2", "лево", "0.00000", "90.00000", "100.000", "1.600", "-", "ориентир", ""},
                              {"3", "3", "лево", "45.30000", "89.30000", "50.000", "1.600", "-", "пикет", "KR"},
                          }));
        EXPECT_EQ(ed.JobName, "SITE7");
        EXPECT_EQ(ed.InstrumentName, " NPL-332");
        EXPECT_FALSE(ed.CoordGrid.enabled);
        EXPECT_EQ(ed.CoordCounter, " Координат: 0");
        EXPECT_EQ(ed.MeasurementCounter, " Измерений: 3");
        EXPECT_EQ(ed.Caption, std::string("Ostrel -> in.") + ext);
        EXPECT_EQ(ui.progressMaxima.back(), 20);
    }
}

TEST_F(RdfTest, EveryRecordKind) {
    ed.ActivePage = 1;
    ASSERT_TRUE(openFile(test::fixture("rdf/every_record_kind.rdf")));
    EXPECT_EQ(rows(), (std::vector<Row>{
                          {"1", "S1", "", "", "", "", "", "1.500", "станция", "-"},
                          // F1 and F2 keep the distance as written.
                          {"2", "B1", "лево", "0.0000", "90.0000", "100", "1.600", "-", "ориентир", ""},
                          {"3", "B1", "право", "180.0000", "270.0000", "100", "1.600", "-", "ориентир", "-"},
                          // SS: heights and distances rewritten, emptied when not numbers.
                          {"4", "P1", "лево", "45.3000", "89.3000", "50.500", "", "-", "пикет", "  TREE  "},
                          {"5", "P2", "лево", "1", "2", "", "1.600", "-", "пикет", "-"},
                          {"6", "C1", "лево", "10.0000", "91.0000", "80", "1.700", "-", "ориентир", "CPCODE"},
                          {"7", "C2", "лево", "10", "91", "80", "1.700", "-", "ориентир", "-"},
                          // "1,0": a station and its backsight.
                          {"8", "S2", "", "", "", "", "", "1.45", "станция", "-"},
                          {"9", "B2", "лево", "12.3456", "", "", "", "-", "ориентир", "-"},
                          // "1,2": a picket, values as written.
                          {"10", "P3", "лево", "100.1", "88.2", "25.5", "1.3", "-", "пикет", "-"},
                          // "ST" alone: a station without fields.
                          {"11", "", "", "", "", "", "", "", "станция", "-"},
                      }));
    EXPECT_EQ(coordRows(), (std::vector<Row>{
                               {"1", "K1", "1000.000", "2000.000", "рабочий", "100.500", "рабочий", "CODE1"},
                               {"2", "K2", "1.000", "2.000", "рабочий", "-", "рабочий", "-"},
                               // Without "," after it the elevation is the code.
                               {"3", "K3", "1.000", "2.000", "рабочий", "-", "рабочий", "3"},
                               {"4", "", "", "", "рабочий", "-", "рабочий", "K4"},
                           }));
    EXPECT_EQ(ed.JobName, "Job 12");
    EXPECT_EQ(ed.InstrumentName, " NIVO 5.C");
    EXPECT_TRUE(ed.CoordGrid.enabled);
    EXPECT_TRUE(ed.PageControlEnabled);
    EXPECT_EQ(ed.CoordCounter, " Координат: 4");
    EXPECT_EQ(ed.MeasurementCounter, " Измерений: 11");
    EXPECT_EQ(ed.StationIndex, (std::vector<std::string>{"1=S1", "8=S2", "11="}));
    EXPECT_TRUE(ui.messages.empty());
}

// The line after the first "CO" line is the job line, whatever it holds.
TEST_F(RdfTest, JobLine) {
    struct Case {
        const char* what;
        const char* text;
        const char* job;
        int rows;
    } cases[] = {
        {"the text after the first comma", "CO,first\r\nCO,Job, with comma\r\n", "Job, with comma", 0},
        {"the first CO line is the last line", "ST,A,,,,1.5,\r\nCO,first", "", 1},
        {"a record there is taken as the job", "CO,first\r\nST,A,,,,1.5,\r\nST,B,,,,1.5,\r\n", "A,,,,1.5,", 1},
        {"a job line without a comma is taken whole", "CO,first\r\nSITE 9\r\n", "SITE 9", 0},
        {"later CO lines change nothing", "ST,A,,,,1.5,\r\nCO,x\r\nCO,y\r\nCO,z\r\n", "y", 1},
        {"no CO line: the job has no name", "ST,A,,,,1.5,\r\n", "", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ed.JobName = "kept";
        load(c.text);
        EXPECT_EQ(ed.JobName, c.job);
        EXPECT_EQ(ed.StringGrid.enabled ? ed.StringGrid.rowCount() - 1 : 0, c.rows);
    }
}

TEST_F(RdfTest, WriterRecords) {
    coords({{"K1", "1000.1", "2000", "", "-", "", "-"},
            {"K2", "1", "2", "", "", "", ""},  // no elevation: left out
            {"", "1", "2", "", "3", "", ""},   // no name: left out
            {"Пункт", "x", "y", "", "z", "", "КОД"}});
    grid({
        {"Б1", "лево", "10", "90", "5", "1.5", "", "пикет", " Код "},
        {"СТ", "", "", "", "", "", "1.55", "станция", "-"},
        // Face right whatever the status.
        {"Б2", "право", "180", "270", "12.3456", "1.500", "", "пикет", "-"},
        {"3", "лево", "0.3", "90", "7", "1.5", "", "ориентир", ""},
        // No face: no record.
        {"4", "", "1", "90", "7", "1.5", "", "пикет", ""},
        // A row of no kind on face left is a side shot.
        {"5", "лево", "1", "90", "7", "1.5", "", "", ""},
        // The last row: no backsight to name.
        {"ST9", "", "", "", "", "", "0", "станция", ""},
    });
    EXPECT_EQ(save(), header() +
                          "UP,K1,,1000.1,2000,-,\r\n"
                          // Coordinate rows go as the grid holds them, in Windows-1251.
                          "UP,\xCF\xF3\xED\xEA\xF2,,x,y,z,\xCA\xCE\xC4\r\n"
                          // Names of measurement rows in CP866, codes in Windows-1251.
                          "SS,\x81" "1,1.500,5.000,10.00000,90.00000,14:07:09,\xCA\xEE\xE4\r\n"
                          // The backsight of a station is the next row's name, in CP866 too.
                          "ST,\x91\x92,,\x81" "2,,1.550,0.0000,0.0000\r\n"
                          "F2,\x81" "2,1.500,12.346,180.00000,270.00000,14:07:09,\r\n"
                          "F1,3,1.500,7.000,0.30000,90.00000,14:07:09,\r\n"
                          "SS,5,1.500,7.000,1.00000,90.00000,14:07:09,\r\n"
                          "ST,ST9,,,,0.000,0.0000,0.0000\r\n");
    EXPECT_TRUE(ed.protocol.lines.empty());

    // Only enabled grids are written; with neither there is nothing to write,
    // not even the header.
    ed.StringGrid.enabled = false;
    EXPECT_EQ(save("points.rdf"), header() +
                                      "UP,K1,,1000.1,2000,-,\r\n"
                                      "UP,\xCF\xF3\xED\xEA\xF2,,x,y,z,\xCA\xCE\xC4\r\n");
    ed.CoordGrid.enabled = false;
    EXPECT_FALSE(saveThrough(saveFilterIndex(FormatId::Rdf), "none.rdf"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "none.rdf"));
}

TEST_F(RdfTest, UnreadableCellsGetDefaultsAndProtocolLines) {
    grid({
        {"", "", "", "", "", "", "abc", "станция", ""},
        {"", "лево", "x", "", "0.0004", "", "", "ориентир", ""},
        {"P", "лево", "1", "90", "-", "1.000", "", "пикет", ""},
        {"Q", "", "1", "90", "10", "0.5", "", "пикет", ""},
        {"R", "лево", "1", "90", "10", "1.001", "", "пикет", ""},
    });
    EXPECT_EQ(save(), header() +
                          "ST,???,,,,0.000,0.0000,0.0000\r\n"
                          "F1,???,,,,,14:07:09,\r\n"
                          "SS,P,1.000,,1.00000,90.00000,14:07:09,\r\n"
                          "SS,R,1.001,10.000,1.00000,90.00000,14:07:09,\r\n");
    EXPECT_EQ(ed.protocol.lines, (std::vector<std::string>{
                                     "№ п/п 1 - название станции",
                                     "№ п/п 1 - высота инструмента",
                                     "№ п/п 2 - название точки",
                                     "№ п/п 2 - горизонтальный угол",
                                     "№ п/п 2 - вертикальный угол",
                                     "№ п/п 2 - наклонное расстояние",
                                     "№ п/п 2 - высота вешки",
                                     "№ п/п 3 - наклонное расстояние",
                                     "№ п/п 3 - высота вешки",
                                     // A row without a record still gets its lines.
                                     "№ п/п 4 - высота вешки",
                                     "Всего сообщений : 10",
                                 }));
    EXPECT_TRUE(ed.protocol.visible);
    EXPECT_FALSE(ed.Modified);
    EXPECT_TRUE(ed.Saved);
}

// What the format keeps and what it changes on the way out and back in.
TEST_F(RdfTest, RoundTrip) {
    ed.JobName = "Участок 5";
    ed.InstrumentName = "NPL-332";
    coords({{"K1", "1000.1", "2000", "", "-", "", "-"}, {"K2", "1", "2", "", "3", "", "CODE"}});
    grid({
        {"S1", "", "", "", "", "", "1.52", "станция", "STN"},
        {"B1", "лево", "0.0000", "90.0000", "100", "1.6", "", "ориентир", ""},
        {"P1", "право", "45.3", "89.3", "50", "1.6", "", "пикет", "KR"},
        {"P2", "лево", "1", "2", "3", "1.6", "", "пикет", "-"},
        {"Б3", "лево", "1", "2", "3", "1.6", "", "пикет", "a b"},
    });
    const std::vector<Row> expected = {
        // A station record has no code.
        {"1", "S1", "", "", "", "", "", "1.520", "станция", "-"},
        {"2", "B1", "лево", "0.00000", "90.00000", "100.000", "1.600", "-", "ориентир", ""},
        // Every F1 and F2 record is a backsight to the reader.
        {"3", "P1", "право", "45.30000", "89.30000", "50.000", "1.600", "-", "ориентир", "KR"},
        {"4", "P2", "лево", "1.00000", "2.00000", "3.000", "1.600", "-", "пикет", "-"},
        // CP866 bytes read as Windows-1251 letters.
        {"5", "\u0403" "3", "лево", "1.00000", "2.00000", "3.000", "1.600", "-", "пикет", "a b"},
    };
    save();
    ASSERT_TRUE(openFile((dir.path() / "out.rdf").string()));
    EXPECT_EQ(rows(), expected);
    EXPECT_EQ(coordRows(), (std::vector<Row>{
                               {"1", "K1", "1000.100", "2000.000", "рабочий", "-", "рабочий", "-"},
                               {"2", "K2", "1.000", "2.000", "рабочий", "3.000", "рабочий", "CODE"},
                           }));
    EXPECT_EQ(ed.JobName, "Участок 5");
    // The blank after "Instrument:" stays with the name, one more each time.
    EXPECT_EQ(ed.InstrumentName, " NPL-332");
    save();
    ASSERT_TRUE(openFile((dir.path() / "out.rdf").string()));
    EXPECT_EQ(ed.InstrumentName, "  NPL-332");
    EXPECT_EQ(ed.JobName, "Участок 5");
    EXPECT_EQ(rows(), expected);
}

// ---- units, coordinate order and stake-out shots of real instrument files

constexpr const char* kGonNote = "Углы в гонах пересчитаны в градусы, минуты и секунды";
constexpr const char* kFeetNote = "Расстояния, высоты и координаты в футах пересчитаны в метры";

// A job in gon: every angle of every kind of shot becomes D.MMSS, the lengths
// and coordinates stay as they are, and the protocol says so once.
TEST_F(RdfTest, GonJobIsConvertedToDms) {
    ASSERT_TRUE(openFile(test::fixture("rdf/nikon_gons.raw")));
    EXPECT_EQ(rows(), (std::vector<Row>{
                          {"1", "100", "", "", "", "", "", "1.520", "станция", "-"},
                          {"2", "101", "лево", "0.00000", "90.00000", "87.655", "1.600", "-", "ориентир", ""},
                          // 34.9694 gon is 31.47246°; 97.0930 gon is 87.3837°.
                          {"3", "1001", "лево", "31.28209", "87.23013", "25.310", "1.600", "-", "пикет", "KR"},
                          {"4", "1002", "лево", "359.59568", "92.06397", "41.002", "1.600", "-", "пикет", "-"},
                          {"5", "101", "лево", "225.27000", "270.00000", "87.655", "1.600", "-", "ориентир", "CHK"},
                          {"6", "101", "право", "180.00000", "270.00000", "87.655", "1.600", "-", "ориентир", ""},
                          {"7", "1003", "лево", "118.33122", "90.00000", "12.345", "1.600", "-", "пикет", "STK"},
                      }));
    EXPECT_EQ(coordRows(), (std::vector<Row>{
                               {"1", "101", "5000.000", "3000.000", "рабочий", "150.000", "рабочий", "CTRL"},
                           }));
    EXPECT_EQ(ed.protocol.caption, "Протокол импорта");
    EXPECT_EQ(ed.protocol.lines, (std::vector<std::string>{kGonNote, "Всего сообщений : 1"}));
    EXPECT_TRUE(ed.protocol.visible);
}

// A job in feet: heights, distances and coordinates become metres.
TEST_F(RdfTest, FeetJobIsConvertedToMetres) {
    ASSERT_TRUE(openFile(test::fixture("rdf/nikon_feet.raw")));
    EXPECT_EQ(rows(), (std::vector<Row>{
                          {"1", "K1", "", "", "", "", "", "1.500", "станция", "-"},
                          {"2", "K2", "лево", "0.00000", "90.00000", "100.000", "1.600", "-", "ориентир", ""},
                          {"3", "1", "лево", "45.30000", "89.30000", "30.480", "1.600", "-", "пикет", "KR"},
                      }));
    EXPECT_EQ(coordRows(), (std::vector<Row>{
                               {"1", "K1", "3048.000", "5000.000", "рабочий", "149.962", "рабочий", "CTRL"},
                           }));
    EXPECT_EQ(ed.protocol.lines, (std::vector<std::string>{kFeetNote, "Всего сообщений : 1"}));
}

// "Coord Order: ENZ" puts the easting first: it goes to Y, the northing to X.
TEST_F(RdfTest, EastingFirstJob) {
    ed.protocol.lines = {"old"};
    ASSERT_TRUE(openFile(test::fixture("rdf/nikon_enz.raw")));
    EXPECT_EQ(coordRows(), (std::vector<Row>{
                               {"1", "K1", "5000.000", "3000.000", "рабочий", "150.000", "рабочий", "CTRL"},
                               {"2", "K2", "5200.250", "3100.500", "рабочий", "151.300", "рабочий", "-"},
                           }));
    EXPECT_EQ(rows(), (std::vector<Row>{
                          {"1", "K1", "", "", "", "", "", "1.500", "станция", "-"},
                          {"2", "1", "лево", "45.3000", "89.3000", "25.000", "1.600", "-", "пикет", "KR"},
                      }));
    // Nothing converted: no import protocol.
    EXPECT_FALSE(ed.protocol.visible);
    EXPECT_EQ(ed.protocol.lines, (std::vector<std::string>{"old"}));
}

// Stake-out shots are pickets, with or without the design point's name.
TEST_F(RdfTest, StakeOutShotsArePickets) {
    ASSERT_TRUE(openFile(test::fixture("rdf/nikon_stakeout.raw")));
    EXPECT_EQ(rows(), (std::vector<Row>{
                          {"1", "100", "", "", "", "", "", "1.500", "станция", "-"},
                          {"2", "101", "лево", "0.0000", "90.0000", "50.000", "1.600", "-", "ориентир", ""},
                          {"3", "201", "лево", "45.3020", "89.5530", "25.123", "1.600", "-", "пикет", "STAKE"},
                          {"4", "202", "лево", "120.1510", "90.0210", "30.000", "1.800", "-", "пикет", "-"},
                          // No design point: the time stands in the sixth field.
                          {"5", "203", "лево", "200.0000", "91.0000", "12.500", "1.600", "-", "пикет", "KR"},
                      }));
    EXPECT_EQ(ed.StationIndex, (std::vector<std::string>{"1=100"}));
}

// One unit line before one record, for each spelling the reader knows and a
// few it does not.
TEST_F(RdfTest, UnitLines) {
    struct Case {
        const char* unitLine;
        const char* record;
        bool coordinate;  // which grid the cell is in
        int column;
        const char* expected;
        const char* note;  // the protocol line, or "" for none
    } cases[] = {
        {"CO,Angle Units: Gons", "SS,P,1.5,10,34.9694,100,12:00:00,", false, 3, "31.28209", kGonNote},
        {"CO,ANGLE UNITS: gon", "SS,P,1.5,10,250.5,100,12:00:00,", false, 3, "225.27000", kGonNote},
        {"CO,Angle Units: Grads", "SS,P,1.5,10,0.0001,100,12:00:00,", false, 3, "0.00003", kGonNote},
        {"CO,Angle Units: Gons", "SS,P,1.5,10,-10,100,12:00:00,", false, 3, "-9.00000", kGonNote},
        {"CO,Angle Units: Gons", "SS,P,1.5,10,1,97.093,12:00:00,", false, 4, "87.23013", kGonNote},
        // A text that is no number is kept and converts nothing.
        {"CO,Angle Units: Gons", "SS,P,1.5,10,x12,,12:00:00,", false, 3, "x12", ""},
        {"CO,Angle Units: Mils", "SS,P,1.5,10,4321,1600,12:00:00,", false, 3, "243.03225",
         "Углы в милах пересчитаны в градусы, минуты и секунды"},
        {"CO,Angle Units: mil", "SS,P,1.5,10,1,1600,12:00:00,", false, 4, "90.00000",
         "Углы в милах пересчитаны в градусы, минуты и секунды"},
        {"CO,Angle Units: DDD.DDDD", "SS,P,1.5,10,45.5125,90,12:00:00,", false, 3, "45.30450",
         "Углы в десятичных градусах пересчитаны в градусы, минуты и секунды"},
        {"CO,Angle Units: Degrees", "SS,P,1.5,10,359.25,90,12:00:00,", false, 3, "359.15000",
         "Углы в десятичных градусах пересчитаны в градусы, минуты и секунды"},
        // D.MMSS goes into the grid as written, as without a unit line.
        {"CO,Angle Units: DDDMMSS", "SS,P,1.5,10,45.3,90,12:00:00,", false, 3, "45.3", ""},
        {"CO,Angle Units: DDD.MMSS", "SS,P,1.5,10,45.3,90,12:00:00,", false, 3, "45.3", ""},
        {"CO,Angle Units: Radians", "SS,P,1.5,10,45.3,90,12:00:00,", false, 3, "45.3",
         "CO,Angle Units: Radians - единицы углов не распознаны, углы прочитаны без пересчёта"},
        {"CO,Dist Units: Feet", "SS,P,1.5,100,1,90,12:00:00,", false, 5, "30.480", kFeetNote},
        {"CO,dist units: FT", "SS,P,1.5,100,1,90,12:00:00,", false, 6, "0.457", kFeetNote},
        {"CO,Dist Units: US Feet", "SS,P,1.5,1000,1,90,12:00:00,", false, 5, "304.801",
         "Расстояния, высоты и координаты в футах США пересчитаны в метры"},
        // Numbered side shots are converted as well.
        {"CO,Angle Units: Gons", "1,2,8,P,x,25.5,34.9694,100,1.3,", false, 3, "31.28209", kGonNote},
        {"CO,Dist Units: Feet", "1,2,8,P,x,100,1,2,5.25,", false, 6, "1.600", kFeetNote},
        {"CO,Dist Units: Meters", "SS,P,1.5,100,1,90,12:00:00,", false, 5, "100.000", ""},
        {"CO,Dist Units: Yards", "SS,P,1.5,100,1,90,12:00:00,", false, 5, "100.000",
         "CO,Dist Units: Yards - единицы расстояний не распознаны, расстояния прочитаны как метры"},
        {"CO,Coord Order: NEZ", "UP,K,,1,2,3,C", true, 2, "1.000", ""},
        {"CO,Coord Order: ENZ", "UP,K,,1,2,3,C", true, 2, "2.000", ""},
        {"CO,Coord Order: ENZ", "UP,K,,1,2,3,C", true, 3, "1.000", ""},
        {"CO,Coord Order: en", "UP,K,,1,2,3,C", true, 3, "1.000", ""},
        {"CO,Coord Order: E-N-Z", "UP,K,,1,2,3,C", true, 5, "3.000", ""},
        {"CO,Coord Order: ZEN", "UP,K,,1,2,3,C", true, 2, "3.000", ""},
        {"CO,Coord Order: ZEN", "UP,K,,1,2,3,C", true, 5, "1.000", ""},
        {"CO,Coord Order: XYZ", "UP,K,,1,2,3,C", true, 2, "1.000",
         "CO,Coord Order: XYZ - порядок координат не распознан, координаты прочитаны в порядке NEZ"},
        {"CO,Coord Order: NNZ", "UP,K,,1,2,3,C", true, 3, "2.000",
         "CO,Coord Order: NNZ - порядок координат не распознан, координаты прочитаны в порядке NEZ"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.unitLine) + " / " + c.record);
        ed.protocol.lines.clear();
        load(std::string("CO,Nikon RAW data format V2.00\r\nCO,JOB\r\n") + c.unitLine + "\r\n" + c.record + "\r\n");
        const TextGrid& g = c.coordinate ? ed.CoordGrid : ed.StringGrid;
        ASSERT_EQ(g.rowCount(), 2);
        EXPECT_EQ(g.cell(c.column, 1), c.expected);
        if (*c.note) {
            EXPECT_EQ(ed.protocol.lines, (std::vector<std::string>{c.note, "Всего сообщений : 1"}));
            EXPECT_TRUE(ed.protocol.visible);
        } else {
            EXPECT_TRUE(ed.protocol.lines.empty());
            EXPECT_FALSE(ed.protocol.visible);
        }
    }
}

// A unit line holds until the next one, so that jobs joined into one file each
// read in their own units; the protocol names each conversion once.
TEST_F(RdfTest, UnitLineHoldsUntilTheNext) {
    load("CO,Nikon RAW data format V2.00\r\nCO,A\r\nCO,Angle Units: Gons\r\nCO,Dist Units: Feet\r\n"
         "SS,1,5,10,100,100,12:00:00,\r\n"
         "SS,2,5,10,200,100,12:00:00,\r\n"
         "CO,Nikon RAW data format V2.00\r\nCO,B\r\nCO,Angle Units: DDDMMSS\r\nCO,Dist Units: Metres\r\n"
         "SS,3,5,10,100,100,12:00:00,\r\n");
    EXPECT_EQ(rows(), (std::vector<Row>{
                          {"1", "1", "лево", "90.00000", "90.00000", "3.048", "1.524", "-", "пикет", "-"},
                          {"2", "2", "лево", "180.00000", "90.00000", "3.048", "1.524", "-", "пикет", "-"},
                          {"3", "3", "лево", "100", "100", "10.000", "5.000", "-", "пикет", "-"},
                      }));
    EXPECT_EQ(ed.protocol.lines, (std::vector<std::string>{kFeetNote, kGonNote, "Всего сообщений : 2"}));
}

// A converted job written as RAW says D.MMSS and metres over D.MMSS and metre
// values, and reads back to the same grid without any conversion. Through SDR
// (decimal degrees) the angles come back the same too.
TEST_F(RdfTest, ConvertedJobsRoundTrip) {
    for (const char* fixture : {"rdf/nikon_gons.raw", "rdf/nikon_feet.raw"}) {
        SCOPED_TRACE(fixture);
        ASSERT_TRUE(openFile(test::fixture(fixture)));
        ASSERT_TRUE(ed.protocol.visible);
        const std::vector<Row> read = rows();
        const std::vector<Row> readCoords = coordRows();
        std::string bytes = save();
        EXPECT_NE(bytes.find("\r\nCO,Dist Units: Metres\r\nCO,Angle Units: DDDMMSS\r\n"), std::string::npos);
        EXPECT_NE(bytes.find("\r\nCO,Coord Order: NEZ\r\n"), std::string::npos);
        ASSERT_TRUE(openFile((dir.path() / "out.rdf").string()));
        EXPECT_EQ(rows(), read);
        EXPECT_EQ(coordRows(), readCoords);
        EXPECT_FALSE(ed.protocol.visible);
    }

    ASSERT_TRUE(openFile(test::fixture("rdf/nikon_gons.raw")));
    std::vector<std::array<std::string, 3>> angles;  // point, hz, v of each shot
    auto collect = [this] {
        std::vector<std::array<std::string, 3>> out;
        for (int r = 1; r < ed.StringGrid.rowCount(); ++r)
            if (ed.StringGrid.cell(ColStatus, r) != kStation)
                out.push_back({std::string(ed.StringGrid.cell(ColPoint, r)), std::string(ed.StringGrid.cell(ColHz, r)),
                               std::string(ed.StringGrid.cell(ColV, r))});
        return out;
    };
    angles = collect();
    ASSERT_EQ(angles.size(), 6u);
    ASSERT_TRUE(saveThrough(saveFilterIndex(FormatId::Sdr), "out.sdr"));
    ASSERT_TRUE(openFile((dir.path() / "out.sdr").string()));
    EXPECT_EQ(collect(), angles);
}

TEST_F(RdfTest, DamagedFilesLoadWithoutCrashing) {
    std::mt19937 rng(22);
    std::string garbage;
    for (int i = 0; i < 100000; ++i) garbage.push_back(char(rng() & 0xFF));
    // Real record kinds followed by random bytes and commas, cut at every length.
    std::string records;
    for (const char* kind : {"CO,", "CO,Instrument:", "CO,Angle Units:", "CO,Dist Units:", "CO,Coord Order:",
                             "ST,", "SS,", "SO,", "F1,", "F2,", "CP,", "UP,", "RE,", "1,0,", "1,2,", "1,"}) {
        for (size_t n = 0; n < 40; ++n) {
            std::string tail = garbage.substr(size_t(rng() % 90000), n);
            for (char& ch : tail)
                if (rng() % 3 == 0) ch = ',';
            records += kind + tail + "\r\n";
        }
    }
    std::string longLines = "CO,x\r\nCO," + std::string(1 << 20, 'J') + "\r\nSS," + std::string(1 << 20, ',') +
                            "\r\nUP," + std::string(1 << 20, 'K') + "\r\nF1," + std::string(1 << 20, '1') +
                            "\r\nCO,Instrument:" + std::string(1 << 20, 'I');
    for (const std::string* text : {&garbage, &records, &longLines}) {
        test::ScriptedUi u;
        Editor e(u);
        ASSERT_TRUE(e.SelectLoad(dir.write("bad.rdf", *text)));
        EXPECT_TRUE(u.messages.empty());
    }
    test::ScriptedUi u;
    Editor e(u);
    ASSERT_TRUE(e.SelectLoad(dir.write("long.raw", longLines)));
    EXPECT_EQ(e.JobName.size(), size_t(1 << 20));
    EXPECT_EQ(e.InstrumentName.size(), size_t(1 << 20));
    EXPECT_EQ(e.StringGrid.rowCount(), 3);
    EXPECT_EQ(e.StringGrid.cell(ColCode, 1), std::string((1 << 20) - 6, ','));
    EXPECT_EQ(e.CoordGrid.cell(7, 1).size(), size_t(1 << 20));
}

TEST_F(RdfTest, ConvertWritesAndDumpsRdf) {
    std::ostringstream out, err;
    std::string output = (dir.path() / "copy.rdf").string();
    EXPECT_EQ(runConvert({test::fixture("rdf/worked_example.rdf"), "--to", "rdf", output}, out, err), 0)
        << err.str();
    std::string bytes = dir.read("copy.rdf");
    EXPECT_NE(bytes.find("\r\nCO,SITE7\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("\r\nCO,Instrument:  NPL-332\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("\r\nST,1,,2,,1.500,0.0000,0.0000\r\nF1,2,1.600,100.000,0.00000,90.00000,"),
              std::string::npos);

    std::ostringstream dump, dumpErr;
    EXPECT_EQ(runConvert({"--dump", test::fixture("rdf/every_record_kind.rdf")}, dump, dumpErr), 0);
    EXPECT_NE(dump.str().find("[coordinates] rows=4 enabled=1\n"
                              "1\tK1\t1000.000\t2000.000\tрабочий\t100.500\tрабочий\tCODE1\n"),
              std::string::npos)
        << dump.str();
    EXPECT_NE(dump.str().find("InstrumentName= NIVO 5.C\n"), std::string::npos);
}

}  // namespace
}  // namespace ostrel
