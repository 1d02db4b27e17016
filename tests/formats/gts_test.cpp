// Topcon GTS: the writer's example byte for byte and its protocol, round trips
// in both views, the record reader, the raw stream, and the command line.
#include "formats/gts.h"

#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include "convert.h"
#include "edit/editor.h"
#include "support/format_fixture.h"

namespace ostrel {
namespace {

using Row = std::vector<std::string>;

// Shared helpers for the GTS tests. save reads ed.ReducedView at the moment it is called, so a
// test that flips the view must do so before saving.
class GtsTest : public test::FormatTest {
protected:
    // Saves the grid with the GTS filter of the current view; the file's bytes.
    std::string save(const std::string& name) { return saveAs(FormatId::Gts, name, ed.ReducedView); }
    // load opens a file on disk through the Topcon open entry. loadText opens the given bytes
    // under the name "job.txt", which is why every case expects the caption "Ostrel -> job.txt".
    bool load(const std::string& path) { return openFile(path, OpenEntry::Topcon); }
    bool loadText(const std::string& bytes) { return openBytes("job.txt", bytes, OpenEntry::Topcon); }
};

// A clean export: one station and one picket must match the fixture byte for byte. With no
// unreadable cell the export protocol has no lines. Saving also sets the last save name to the
// full path, while the caption shows only the bare file name.
TEST_F(GtsTest, WriterExample) {
    grid({{"ST1", "", "", "", "", "", "1.500", "станция", "-"},
          {"101", "лево", "123.45300", "90.12340", "45.678", "1.600", "-", "пикет", "TREE"}});
    // The leading line, JOB line and UNITS line of this layout can be seen in the command-line
    // test's expected output.
    EXPECT_EQ(save("SAMPLE.TXT"), fixtureBytes("gts/example.txt"));
    EXPECT_EQ(ed.protocol.caption, "Протокол экспорта");
    EXPECT_TRUE(ed.protocol.lines.empty());
    EXPECT_EQ(ed.LastSaveName, (dir.path() / "SAMPLE.TXT").string());
    EXPECT_EQ(ed.Caption, "Ostrel -> SAMPLE.TXT");
}

// Each cell that does not read is written empty and gives one protocol line naming the row number
// and the field. The protocol ends with a count line and is shown.
TEST_F(GtsTest, UnreadableCellsAreReportedAndLeftEmpty) {
    grid({{"", "", "", "", "", "", "x", "станция", " K "},
          {"", "", "x", "", "0.000", "-", "", "ориентир", "-"},
          {"Пк1", "право", "1", "90", "2", "1.5", "", "", ""}});
    EXPECT_EQ(save("bad.txt"),
              "GTS-6\r\nJOB     bad.txt\r\nUNITS   M,D\r\n"
              "STN     ???,0.000,K\r\n"
              "SS      ,,SS\r\n"
              "SD      ,,\r\n"
              "SS      \x8f\xaa" "1,1.500,\r\n"
              "SD      1.00000,90.00000,2.000\r\n");
    // There are seven messages: two for row 1 and five for row 2, with none for row 3. The count
    // line repeats that total.
    EXPECT_EQ(ed.protocol.lines, (std::vector<std::string>{
                                     "№ п/п 1 - название станции",
                                     "№ п/п 1 - высота инструмента",
                                     "№ п/п 2 - название точки",
                                     "№ п/п 2 - горизонтальный угол",
                                     "№ п/п 2 - вертикальный угол",
                                     "№ п/п 2 - наклонное расстояние",
                                     "№ п/п 2 - высота вешки",
                                     "Всего сообщений : 7",
                                 }));
    EXPECT_TRUE(ed.protocol.visible);
}

// Stations keep name and height but lose face and code; every measurement
// comes back as a picket on face left, and a code "-" comes back as "SS".
TEST_F(GtsTest, RoundTripInBothViews) {
    // After this load the station code "-" comes back empty. The right-face target's code "K2"
    // survives.
    grid({{"ST1", "", "", "", "", "", "1.500", "станция", "-"},
          {"1", "лево", "10.00000", "90.00000", "10.000", "1.600", "-", "пикет", "-"},
          {"2", "право", "20.00000", "95.42381", "100.499", "1.700", "-", "ориентир", "K2"}});
    // A non-empty save is required before reading it back, so a failed write stops the test here.
    ASSERT_TRUE(save("normal.txt").size() > 0);
    ASSERT_TRUE(load((dir.path() / "normal.txt").string()));
    // rows() puts the row number first, so read-back rows are numbered 1 to 3 after the station.
    EXPECT_EQ(rows(), (std::vector<Row>{
                          {"1", "ST1", "", "", "", "", "-", "1.500", "станция", ""},
                          {"2", "1", "лево", "10.00000", "90.00000", "10.000", "1.600", "-", "пикет", "SS"},
                          {"3", "2", "лево", "20.00000", "95.42381", "100.499", "1.700", "-", "пикет", "K2"},
                      }));
    // Loading a GTS file also selects the GTS save filter, so a later save defaults to the same
    // format.
    EXPECT_EQ(ed.InstrumentName, "Topcon GTS");
    EXPECT_EQ(ed.SaveFilterIndex, saveFilterIndex(FormatId::Gts));
    EXPECT_EQ(ui.progressMaxima.back(), 4);  // 8 lines, two per observation

    // In the reduced view this picket's 100.000 and -10.000 are written as a horizontal distance
    // and a height difference on an HD line.
    grid({{"ST1", "", "", "", "", "", "1.500", "станция", "-"},
          {"2", "лево", "20.00000", "100.000", "-10.000", "1.700", "-", "пикет", "K2"}});
    ed.ReducedView = true;
    std::string bytes = save("reduced.txt");
    // HD carries the horizontal angle, then 100.000, then -10.000, exactly as in the grid.
    EXPECT_NE(bytes.find("\r\nHD      20.00000,100.000,-10.000\r\n"), std::string::npos);
    ASSERT_TRUE(load((dir.path() / "reduced.txt").string()));
    // Reading HD back recomputes the slope values. The zenith is 90° + atan(10/100) = 95.7106° =
    // 95°42'38.1", shown as 95.42381. The slope is sqrt(100² + 10²) = 100.4988, shown as 100.499.
    EXPECT_EQ(rows()[1], (Row{"2", "2", "лево", "20.00000", "95.42381", "100.499", "1.700", "-", "пикет", "K2"}));
}

// A raw instrument stream with no GTS records gives three face-left pickets with code "-". The
// second has no distance. The measurement grid is enabled and the counter reads three.
TEST_F(GtsTest, RawStreamExampleGivesThreePickets) {
    ASSERT_TRUE(load(test::fixture("gts/raw_stream.txt")));
    EXPECT_EQ(rows(), (std::vector<Row>{
                          {"1", "101", "лево", "123.45300", "5.12340", "45.867", "1.600", "-", "пикет", "-"},
                          {"2", "102", "лево", "45.00000", "89.59590", "", "1.450", "-", "пикет", "-"},
                          {"3", "103", "лево", "90.00000", "1.00000", "12.347", "1.450", "-", "пикет", "-"},
                      }));
    EXPECT_TRUE(ed.StringGrid.enabled);
    // The counter text starts with a blank and has no trailing text.
    EXPECT_EQ(ed.MeasurementCounter, " Измерений: 3");
    EXPECT_TRUE(ui.messages.empty());
}

// Each case is loaded as bytes, and its rows and shown messages are compared. A rows list left
// empty checks instead that the grid is disabled and the counter is zero.
TEST_F(GtsTest, RecordsAndRawStreamEdgeCases) {
    // Some worked cases. HD with 100.0004 and -10.000 reads its distance to three decimals, so
    // zenith 95.42381 and slope 100.499 follow as in the round-trip test. HD with 0.000 and 0.000,
    // or with "x", cannot give a zenith, so angles and distance stay empty and the message names
    // row and point. SD 3.14159 gives 3.142. For raw R records the expected values fit slope =
    // distance / cos(vertical): 12.345 / cos 1° = 12.347. At 90° there is no slope.
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<Row> rows;
        std::vector<std::string> messages;
    } cases[] = {
        {"an HD observation: zenith angle and slope distance, three decimals of HD at most",
         "GTS-6\r\nSS      5,1.500,\r\nHD      1.00000,100.0004,-10.000\r\n",
         {{"1", "5", "лево", "1.00000", "95.42381", "100.499", "1.500", "-", "пикет", "-"}},
         {}},
        {"an HD observation that cannot be computed",
         "GTS-6\r\nSS      5,1.500,\r\nHD      1.00000,0.000,0.000\r\nSS      6,1.500,\r\nHD      2.00000,x,1\r\n",
         {{"1", "5", "лево", "1.00000", "", "", "1.500", "-", "пикет", "-"},
          {"2", "6", "лево", "2.00000", "", "", "1.500", "-", "пикет", "-"}},
         {"Ostrel: Ощибка расчёта вертикального угла в строке:1, пикет 5",
          "Ostrel: Ощибка расчёта вертикального угла в строке:2, пикет 6"}},
        {"HV observation; an unknown observation line is consumed all the same",
         "GTS-6\r\nSS      5,1.5,C\r\nHV      1.00000,88.00000\r\nSS      6,1.5,\r\nXX      1,2,3\r\nSTN     A,1.2\r\n",
         {{"1", "5", "лево", "1.00000", "88.00000", "", "1.5", "-", "пикет", "C"},
          {"2", "6", "лево", "", "", "", "1.5", "", "пикет", "-"},
          {"3", "A", "", "", "", "", "-", "1.2", "станция", ""}},
         {}},
        {"SD distance as metres with three decimals; values are taken as they stand",
         "GTS-6\r\nSTN       \xcf\xea ,abc,SS\r\nSS      7,1.6,\r\nSD      1,2,3.14159\r\n",
         {{"1", "Пк ", "", "", "", "", "-", "abc", "станция", ""},
          {"2", "7", "лево", "1", "2", "3.142", "1.6", "-", "пикет", "-"}},
         {}},
        {"an SS line as the last line: no angles, no distance",
         "GTS-6\r\nSS      5,1.500,", {{"1", "5", "лево", "", "", "", "1.500", "", "пикет", "-"}}, {}},
        {"lines without separators", "GTS-6\r\nSTN     ONLY\r\nSS\r\nSD\r\nSTN\r\n",
         {{"1", "ONLY", "", "", "", "", "-", "", "станция", ""},
          {"2", "", "лево", "", "", "", "", "-", "пикет", "-"},
          {"3", "", "", "", "", "", "-", "", "станция", ""}},
         {}},
        {"a marker with a trailing blank is none: a file with raw records is all raw stream",
         "*_+9_ <0100000+0000000,1.000_00000\r\nGTS-6 \r\nSTN     ST1,1.500,SS\r\n",
         {{"1", "9", "лево", "0.00000", "10.00000", "", "1.000", "-", "пикет", "-"}},
         {}},
        {"lines before the marker are raw stream; a record never takes the marker along",
         "*_+9_ <0100000+0000000,1.000_00000\r\nGTS-6\r\nSTN     A,1.000,SS\r\n",
         {{"1", "9", "лево", "0.00000", "10.00000", "", "1.000", "-", "пикет", "-"},
          {"2", "A", "", "", "", "", "-", "1.000", "станция", ""}},
         {}},
        {"trailing junk after the last record ends the stream",
         "*_+101_ <0895959+0450000,1.450_ junk, without_a plus 00000\r\n*trailing text_,_ 00000\r\n",
         {{"1", "101", "лево", "45.00000", "89.59590", "", "1.450", "-", "пикет", "-"}},
         {}},
        {"a number that does not read empties that record's values only",
         "*_+101_ R+000x5678m0051234+1234530d,1.600_+102_ R+00012345m0010000+0900000d,1.450_00000\r\n",
         {{"1", "101", "лево", "", "", "", "1.600", "-", "пикет", "-"},
          {"2", "102", "лево", "90.00000", "1.00000", "12.347", "1.450", "-", "пикет", "-"}},
         {}},
        {"a record of another kind carries its name and reflector height",
         "*_+104_ X1234,1.500_00000\r\n", {{"1", "104", "лево", "", "", "", "1.500", "-", "пикет", "-"}}, {}},
        {"a vertical angle of 90 degrees gives no distance",
         "*_+105_ R+00010000m0900000+0000000d,1.500_00000\r\n",
         {{"1", "105", "лево", "0.00000", "90.00000", "", "1.500", "-", "пикет", "-"}},
         {}},
    };
    // The trace tags failures with the case text. Messages are cleared so each case is checked
    // only against its own messages.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui.messages.clear();
        ASSERT_TRUE(loadText(c.bytes));
        if (c.rows.empty()) {
            EXPECT_FALSE(ed.StringGrid.enabled);
            EXPECT_EQ(ed.MeasurementCounter, " Измерений: 0");
        } else {
            EXPECT_EQ(rows(), c.rows);
            EXPECT_TRUE(ed.StringGrid.enabled);
        }
        // Shown messages must match exactly, so an unexpected message fails the case as well as a
        // missing one.
        EXPECT_EQ(shown(), c.messages);
        EXPECT_EQ(ed.Caption, "Ostrel -> job.txt");
        // The progress bar must be hidden again after every load, including those that gave
        // messages.
        EXPECT_FALSE(ui.progressVisible);
    }
}

// Garbage input must still load and set the caption. A crash, an endless loop or a read past the
// buffer ends the test run instead.
TEST_F(GtsTest, DamagedInputNeitherHangsNorReadsPastTheLine) {
    // The fixed seed makes the noise the same on every run, so a failing input can be reproduced.
    std::mt19937 random(3);
    std::string noise;
    for (int i = 0; i < 20000; ++i) {
        static const char pool[] = "_+R<md,0123456789.GTS-6 STNSSHDHVSD\r\n";
        // About one character in eight is a random byte. The rest come from a pool of format
        // keywords and separators, so the reader mostly sees near-valid records. The size minus
        // one keeps the terminating NUL out of the pool.
        noise += (random() % 8 == 0) ? char(random()) : pool[random() % (sizeof pool - 1)];
    }
    // The same with the characters of the newer record shapes.
    std::string otherNoise;
    // The same generator continues, so this noise differs from the first but is just as
    // reproducible.
    for (int i = 0; i < 20000; ++i) {
        static const char pool[] = "_+'?W<Rmdgt*(),0123456789.STNBSSSDHDHVXYZUNITS \r\n";
        otherNoise += (random() % 8 == 0) ? char(random()) : pool[random() % (sizeof pool - 1)];
    }
    // Hand-made inputs: records cut off after each separator, a 100000-digit number, 100000
    // commas, HD and SD lines missing fields, and 1e4000, which is beyond the range of a double.
    std::vector<std::string> cases = {
        "*",
        "*_+",
        "*_+1",
        "*_+1_ R",
        "*_+1_ R+",
        "*_+1_ <",
        "*_+1_ R+5m+",
        "++++++++++++",
        "*_+1_ R+" + std::string(100000, '9') + "m00000",
        "GTS-6\r\nSS      " + std::string(100000, ','),
        "GTS-6\r\nSS      a,b\r\nHD      ,,",
        "GTS-6\r\nSS      a,b\r\nHD      1.5",
        noise,
        "GTS-6\r\n" + noise,
        "_'",
        "_'_(",
        "*_'1_(_)_(",
        "_+1_ ?",
        "_+1_ ?+",
        "_+1_ W+5m+",
        "_+1_ ?+1m1+1g",
        "_+1_ ?+m+d+_*",
        "_+1_ ?+1m0+1d+" + std::string(100000, '9') + "_*_,_",
        "_+1_ <0+0000000g",
        "GTS-7\r\nUNITS\r\nSTN\r\nBS\r\nSS      1,2,3\r\nUNITS   ,\r\nBS      1",
        "GTS-6\r\nUNITS   F,G\r\nSS      a,b\r\nHD      x,1e4000,1\r\nSS      ,\r\nSD      ,,1e4000",
        otherNoise,
        "GTS-7\r\n" + otherNoise,
    };
    for (const auto& bytes : cases) {
        // Only the first 40 characters go into the trace, since the noise cases are 20000
        // characters long.
        SCOPED_TRACE(bytes.substr(0, 40));
        ASSERT_TRUE(loadText(bytes));
        EXPECT_EQ(ed.Caption, "Ostrel -> job.txt");
    }
}

// Question-mark and coordinate records: one station with its code and three pickets with codes.
// The W records' coordinates are not loaded, and the import protocol says so in one line. No
// message box is shown.
TEST_F(GtsTest, QuestionAndCoordinateRecordsReadEveryField) {
    ASSERT_TRUE(load(test::fixture("gts/topcon_question_records.txt")));
    EXPECT_EQ(rows(), (std::vector<Row>{
                          {"1", "110", "", "", "", "", "-", "1.390", "станция", "COVEK"},
                          {"2", "2001", "лево", "272.31250", "91.54020", "17.577", "1.500", "-", "пикет", "1"},
                          {"3", "2002", "лево", "45.10200", "88.15300", "8.012", "2.000", "-", "пикет", "FENCE"},
                          {"4", "2003", "лево", "180.00000", "90.00000", "120.000", "1.600", "-", "пикет", "-"},
                      }));
    // Each station index entry is "row number=station name".
    EXPECT_EQ(ed.StationIndex, (std::vector<std::string>{"1=110"}));
    EXPECT_EQ(ed.protocol.caption, "Протокол импорта");
    EXPECT_EQ(ed.protocol.lines, (std::vector<std::string>{"Координаты точек из записей W не загружены",
                                                           "Всего сообщений : 1"}));
    EXPECT_TRUE(ed.protocol.visible);
    EXPECT_TRUE(ui.messages.empty());
}

// Gon, marked by the letter after the horizontal angle, become D.MMSS in
// every record kind; the protocol says so once.
TEST_F(GtsTest, GonRecordsAreConvertedToDegrees) {
    ASSERT_TRUE(load(test::fixture("gts/topcon_gon.txt")));
    EXPECT_EQ(rows(), (std::vector<Row>{
                          // 131.7260 gon = 118.5534 deg, 97.0930 gon = 87.38370 deg
                          {"1", "7", "лево", "118.33122", "87.23013", "43.575", "1.600", "-", "пикет", "2"},
                          // 34.9694 gon = 31.47246 deg
                          {"2", "8", "лево", "31.28209", "90.00000", "", "1.500", "-", "пикет", "-"},
                          {"3", "9", "лево", "180.00000", "0.00000", "10.000", "1.550", "-", "пикет", "-"},
                      }));
    // The gon note appears once for the whole file, followed by the count line.
    EXPECT_EQ(ed.protocol.lines, (std::vector<std::string>{"Углы в гонах пересчитаны в градусы, минуты и секунды",
                                                           "Всего сообщений : 1"}));

    // Written as GTS records in D.MMSS and read back: the same angles, no note.
    const std::vector<Row> converted = rows();
    // The saved UNITS line names degrees, so the reload needs no conversion.
    ASSERT_NE(save("gon_as_dms.txt").find("UNITS   M,D\r\n"), std::string::npos);
    ASSERT_TRUE(load((dir.path() / "gon_as_dms.txt").string()));
    ASSERT_EQ(rows().size(), converted.size());
    // Only columns 3 and 4, the horizontal and vertical angles, are compared with the converted
    // values.
    for (size_t i = 0; i < converted.size(); ++i) {
        EXPECT_EQ(rows()[i][3], converted[i][3]);
        EXPECT_EQ(rows()[i][4], converted[i][4]);
    }
    // Nothing was converted on this reload, so the protocol stays hidden.
    EXPECT_FALSE(ed.protocol.visible);
}

// Raw station records give one station row each, in file order before the picket. Both stations
// are listed in the station index with their row numbers, and no protocol is raised.
TEST_F(GtsTest, RawStationRecordsGiveStationRows) {
    ASSERT_TRUE(load(test::fixture("gts/topcon_station.txt")));
    EXPECT_EQ(rows(), (std::vector<Row>{
                          {"1", "110", "", "", "", "", "-", "1.390", "станция", "COVEK"},
                          {"2", "ST2", "", "", "", "", "-", "1.455", "станция", ""},
                          {"3", "101", "лево", "123.45300", "5.12340", "45.867", "1.600", "-", "пикет", "-"},
                      }));
    EXPECT_EQ(ed.StationIndex, (std::vector<std::string>{"1=110", "2=ST2"}));
    EXPECT_FALSE(ed.protocol.visible);
}

// Records written without the "GTS-6" line: read from the first line on,
// with station codes and backsights; coordinates are named in the protocol.
TEST_F(GtsTest, GtsRecordsWithoutTheMarker) {
    // A BS line becomes an "ориентир" row. The 95.42381 and 100.499 match the HD case worked out
    // above. The two note lines, for XYZ and BKB, are followed by a count of 2.
    ASSERT_TRUE(load(test::fixture("gts/gts7_no_marker.txt")));
    EXPECT_EQ(rows(), (std::vector<Row>{
                          {"1", "110", "", "", "", "", "-", "1.390", "станция", "COVEK"},
                          {"2", "111", "лево", "0.00000", "90.12340", "", "1.500", "-", "ориентир", "-"},
                          {"3", "2001", "лево", "272.31250", "91.54020", "17.577", "1.500", "-", "пикет", "1"},
                          {"4", "2002", "лево", "45.10200", "95.42381", "100.499", "1.600", "-", "пикет", "FENCE"},
                      }));
    // Records found without the marker still set the GTS instrument name.
    EXPECT_EQ(ed.InstrumentName, "Topcon GTS");
    EXPECT_EQ(ed.protocol.lines, (std::vector<std::string>{"Координаты точек из файла (строки XYZ) не загружены",
                                                           "Дирекционные углы на ориентир (строки BKB) не загружены",
                                                           "Всего сообщений : 2"}));
}

// nothing is the protocol note for input with no Topcon records at all. unknownUnit is the note
// for an angle unit that is not recognised.
TEST_F(GtsTest, RecordShapes) {
    const std::string nothing = "В файле нет записей Topcon (GTS-6, GTS-7 или потока прибора): измерения не загружены";
    const std::string unknownUnit =
        "Единица углов в записях не распознана: углы прочитаны как градусы, минуты и секунды";
    // Worked numbers for the feet and gon case. 5 ft × 0.3048 = 1.524 m, and 100 ft gives 30.480.
    // 100 gon is 90°, and 50 gon is 45°. The HD 100 and -10 ft give a slope of 100.4988 ft ×
    // 0.3048 = 30.632 m. The "no slope distance" case gives 10 / sin 60° = 11.547.
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<Row> rows;
        std::vector<std::string> protocol;  // without the closing count
    } cases[] = {
        {"a ? record framed like the older records: the trailer is dropped",
         "*_+2001_ ?+00017577m0915402+2723125d+00017567t60+00+00103_*1_,1.500_00000\r\n",
         {{"1", "2001", "лево", "272.31250", "91.54020", "17.577", "1.500", "-", "пикет", "1"}},
         {}},
        {"records running together on one line, a code on an older record",
         "_+1_ ?+00010000m0900000+0100000d+00010000t60+00+00103_,1.500_+2_ R+00010000m0000000+0200000d_*K_,1.400_\r\n",
         {{"1", "1", "лево", "10.00000", "90.00000", "10.000", "1.500", "-", "пикет", "-"},
          {"2", "2", "лево", "20.00000", "0.00000", "10.000", "1.400", "-", "пикет", "K"}},
         {}},
        {"no slope distance: the horizontal distance and the zenith angle give it",
         "_+5_ ?+m0600000+0900000d+00010000t60_,1.500_\r\n",
         {{"1", "5", "лево", "90.00000", "60.00000", "11.547", "1.500", "-", "пикет", "-"}},
         {}},
        {"an angle unit letter that is neither d nor g reads as D.MMSS and is named",
         "_+6_ ?+00010000m0900000+0900000x+00010000t60_,1.500_\r\n",
         {{"1", "6", "лево", "90.00000", "90.00000", "10.000", "1.500", "-", "пикет", "-"}},
         {unknownUnit}},
        {"a station record without code or height",
         "_'S1_\r\n", {{"1", "S1", "", "", "", "", "-", "-", "станция", ""}}, {}},
        {"GTS records after a banner, without the GTS-6 line; a station without code",
         "Field Export 2.1 (c)\r\nJOB     A\r\nSTN     S,1.2\r\nSS      1,1.5,\r\nHV      1.00000,90.00000\r\n",
         {{"1", "S", "", "", "", "", "-", "1.2", "станция", ""},
          {"2", "1", "лево", "1.00000", "90.00000", "", "1.5", "-", "пикет", "-"}},
         {}},
        {"without the marker a target takes only an observation line along",
         "GTS-7\r\nSS      1,1.5,\r\nXYZ     1,2,3\r\nSS      2,1.5,\r\nSD      1.00000,90.00000,5\r\n",
         {{"1", "1", "лево", "", "", "", "1.5", "", "пикет", "-"},
          {"2", "2", "лево", "1.00000", "90.00000", "5.000", "1.5", "-", "пикет", "-"}},
         {"Координаты точек из файла (строки XYZ) не загружены"}},
        {"after the GTS-6 marker a backsight is read as well",
         "GTS-6\r\nBS      B,1.5,\r\nSD      0.00000,90.00000,5\r\n",
         {{"1", "B", "лево", "0.00000", "90.00000", "5.000", "1.5", "-", "ориентир", "-"}},
         {}},
        {"a UNITS line naming feet and gon: lengths and angles are converted",
         "GTS-6\r\nUNITS   F,G\r\nSTN     S,5.000,\r\nSS      1,5.000,\r\nSD      100.0000,100.0000,100.000\r\n"
         "SS      2,5,\r\nHD      50.0000,100.000,-10.000\r\n",
         {{"1", "S", "", "", "", "", "-", "1.524", "станция", ""},
          {"2", "1", "лево", "90.00000", "90.00000", "30.480", "1.524", "-", "пикет", "-"},
          {"3", "2", "лево", "45.00000", "95.42381", "30.632", "1.524", "-", "пикет", "-"}},
         {"Расстояния и высоты в футах пересчитаны в метры", "Углы в гонах пересчитаны в градусы, минуты и секунды"}},
        {"an angle unit of the UNITS line that is not known reads as D.MMSS and is named",
         "GTS-6\r\nUNITS   M,Q\r\nSS      1,1.5,\r\nHV      10.30000,90.00000\r\n",
         {{"1", "1", "лево", "10.30000", "90.00000", "", "1.5", "-", "пикет", "-"}},
         {unknownUnit}},
        {"keyword lines with a line of other text among them are no GTS records",
         "JOB     A\r\nSTN     S,1.2\r\nsome words here\r\n", {}, {nothing}},
        {"a file with nothing Topcon in it says so", "hello\r\nworld\r\n", {}, {nothing}},
        {"an empty file says so", "", {}, {nothing}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(loadText(c.bytes));
        if (c.rows.empty()) {
            EXPECT_FALSE(ed.StringGrid.enabled);
        } else {
            EXPECT_EQ(rows(), c.rows);
        }
        // The expected protocol gets the closing count line only when it has notes.
        std::vector<std::string> protocol = c.protocol;
        if (!protocol.empty()) protocol.push_back("Всего сообщений : " + std::to_string(protocol.size()));
        // A hidden protocol counts as empty, so every case without notes also checks that the
        // protocol is not shown.
        EXPECT_EQ(ed.protocol.visible ? ed.protocol.lines : std::vector<std::string>{}, protocol);
        // Notes about shapes and units go to the protocol, never to a message box.
        EXPECT_TRUE(ui.messages.empty());
    }
}

// D.MMSS made from degrees carries rounded seconds into the minutes and the
// minutes into the degrees: a zenith of exactly 45 degrees (HD = h), one of
// 79 deg 59' 59.99" (HD 1.639, h 0.289) and 11.1111 gon (9 deg 59' 59.964").
TEST_F(GtsTest, ComputedAndConvertedAnglesCarryIntoWholeDegrees) {
    // In the first record HD 10 and 10 give exactly 45°, and a slope of 10·√2 = 14.142. In the
    // second, 1.639 and 0.289 give 80.00000 after the carry. The slope is sqrt(1.639² + 0.289²) =
    // 1.66428, shown as 1.664.
    ASSERT_TRUE(loadText("GTS-6\r\nSS      5,1.500,\r\nHD      1.00000,10.000,10.000\r\n"
                         "SS      6,1.500,\r\nHD      2.00000,1.639,0.289\r\n"));
    EXPECT_EQ(rows(), (std::vector<Row>{{"1", "5", "лево", "1.00000", "45.00000", "14.142", "1.500", "-", "пикет", "-"},
                                        {"2", "6", "лево", "2.00000", "80.00000", "1.664", "1.500", "-", "пикет", "-"}}));
    // In this raw record 1000000 is 100 gon vertical, which gives 90.00000. The 0111111 is the
    // horizontal angle that the comment above carries to 10.00000.
    ASSERT_TRUE(loadText("_+1_ <1000000+0111111g,1.500_\r\n"));
    EXPECT_EQ(rows(), (std::vector<Row>{{"1", "1", "лево", "10.00000", "90.00000", "", "1.500", "-", "пикет", "-"}}));
}

// The command line reaches the three text readers by their filter names and
// writes M5 and GTS-7.
TEST_F(GtsTest, CommandLineReadersAndWriters) {
    // Runs the converter in-process. Its standard output and error go into strings, and the exit
    // status is returned.
    auto run = [](std::vector<std::string> args, std::string& out, std::string& err) {
        std::ostringstream o, e;
        int status = runConvert(args, o, e);
        out = o.str();
        err = e.str();
        return status;
    };
    std::string out, err;
    std::string gtsOut = (dir.path() / "from-m5.txt").string();
    // The trimble filter reads the M5 example, and the gts7 target writes these records. The JOB
    // line takes the output file's name. On failure the error text is printed with the assertion.
    ASSERT_EQ(run({"--open-filter", "trimble", test::fixture("m5/example.txt"), "--to", "gts7", gtsOut}, out, err), 0)
        << err;
    EXPECT_EQ(dir.read("from-m5.txt"),
              "GTS-6\r\nJOB     from-m5.txt\r\nUNITS   M,D\r\n"
              "STN     ST1,1.500,SS\r\nSS      101,1.600,TREE\r\nSD      123.45300,90.12340,45.678\r\n");

    std::string m5Out = (dir.path() / "from-gts.dat").string();
    // The topcon filter reads the GTS writer example back and writes M5, which must match the M5
    // fixture byte for byte.
    ASSERT_EQ(run({"--open-filter", "topcon", test::fixture("gts/example.txt"), "--to", "m5", m5Out}, out, err), 0)
        << err;
    // The station's code is not read from GTS, so the M5 station has none.
    EXPECT_EQ(dir.read("from-gts.dat"), fixtureBytes("m5/example.dat"));

    // --dump prints the grid rows tab-separated, with the row number first, followed by lines such
    // as InstrumentName=...
    ASSERT_EQ(run({"--dump", "--open-filter", "3ta5", test::fixture("3ta5/station_pickets_other_type.txt")}, out, err),
              0);
    EXPECT_NE(out.find("\n1\tST1\t\t\t\t\t\t1.500\tстанция\t\n"), std::string::npos) << out;
    EXPECT_NE(out.find("InstrumentName=3Та5\n"), std::string::npos);
}

}  // namespace
}  // namespace ostrel
