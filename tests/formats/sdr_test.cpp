// SDR33/31: the writer byte for byte, every record kind of the reader, the
// header check, the instrument name that outlives a read, round trips, and
// damaged files.
#include "formats/sdr.h"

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

// The four records the writer puts before any data row: the "00NM" identification naming SDR33,
// the "10NM" job name, an "06NM" record, and the "01NM" instrument record naming SET600. The byte
// tests compare only what follows this prefix, or prepend it to the expected bytes.
constexpr const char* kHeader =
    "00NMSDR33 V04-04.02 000001     00 00:00 113111\r\n"
    "10NMJOB1            121111\r\n"
    "06NM1.00000000      \r\n"
    "01NM:SET600 V32-00   017040SET600 V32-00   01704031                                0.000           \r\n";

// A field of 16 characters, right- or left-aligned.
std::string right(const std::string& s) { return std::string(s.size() < 16 ? 16 - s.size() : 0, ' ') + s; }
// Pads with blanks on the right up to 16 characters but never cuts. left("1.500") is "1.500"
// followed by 11 blanks, while a 20-character name stays 20 characters long; right() does the same
// on the left.
std::string left(const std::string& s) { return s + std::string(s.size() < 16 ? 16 - s.size() : 0, ' '); }

// An observation record as the instruments write it.
std::string observation(const std::string& kind, const std::string& target, const std::string& dist,
                        const std::string& v, const std::string& hz, const std::string& code = "") {
    // The kind is followed by a right-aligned station field that is always "ST", then the
    // right-aligned target, then the left-aligned distance, vertical and horizontal angles, and
    // the code unpadded at the end. observation("09F1", "P", "1", "90", "0") is 4 + 5×16 = 84
    // characters long.
    return kind + right("ST") + right(target) + left(dist) + left(v) + left(hz) + code;
}

// Adds only two shortcuts bound to the SDR filter. The editor `ed`, the scripted `ui`, the
// temporary `dir` and the grid helpers used below come from test::FormatTest.
class SdrTest : public test::FormatTest {
protected:
    // Saves with the SDR filter and returns the file's bytes.
    std::string save(const std::string& name = "out.sdr") { return saveAs(FormatId::Sdr, name); }
    // Writes `bytes` to a file and loads it.
    void load(const std::string& bytes, const std::string& name = "in.sdr") { ASSERT_TRUE(openBytes(name, bytes)); }
};

// A station, its backsight and a picket.
const std::vector<Row> kWorkedExample = {
    {"1", "", "", "", "", "", "1.500", "станция", "-"},
    {"2", "лево", "0.00000", "90.00000", "100.000", "1.600", "-", "ориентир", "-"},
    {"3", "лево", "45.30000", "89.30000", "50.000", "1.600", "-", "пикет", "KR"},
};

// Saving must also leave the export protocol empty and hidden, point the caption and the "Save"
// target at the written file, and show save progress with a maximum of 4.
TEST_F(SdrTest, WorkedExampleByteForByte) {
    grid(kWorkedExample);
    EXPECT_EQ(save(), fixtureBytes("sdr/worked_example.sdr"));
    EXPECT_EQ(ed.protocol.caption, "Протокол экспорта");
    EXPECT_TRUE(ed.protocol.lines.empty());
    EXPECT_FALSE(ed.protocol.visible);
    EXPECT_EQ(ed.Caption, "Ostrel -> out.sdr");
    EXPECT_EQ(ed.LastSaveName, (dir.path() / "out.sdr").string());
    EXPECT_EQ(ui.progressCaptions.back(), "Сохранение файла ...");
    EXPECT_EQ(ui.progressMaxima.back(), 4);
}

// The job name set before the load must be replaced by the file's "JOB1", which shows that the
// read overwrites it rather than keeping it.
TEST_F(SdrTest, WorkedExampleReadsBack) {
    ed.JobName = "old job";
    ASSERT_TRUE(openFile(test::fixture("sdr/worked_example.sdr")));
    std::vector<Row> expected;
    // The shared rows hold columns 1 to 9, but rows() also returns column 0, the running number.
    // Each expected row therefore gets "1", "2", "3" in front.
    for (size_t r = 0; r < kWorkedExample.size(); ++r) {
        Row row = kWorkedExample[r];
        row.insert(row.begin(), std::to_string(r + 1));
        expected.push_back(row);
    }
    EXPECT_EQ(rows(), expected);
    EXPECT_EQ(ed.JobName, "JOB1");
    // The writer's header names a SET600.
    EXPECT_EQ(ed.InstrumentName, "SET600");
    EXPECT_EQ(ed.SdrInstrumentName, "SET600");
    // The file gives no coordinates, so the coordinate grid stays disabled and its counter shows
    // 0, even though its row count is 2.
    EXPECT_FALSE(ed.CoordGrid.enabled);
    EXPECT_EQ(ed.CoordGrid.rowCount(), 2);
    EXPECT_EQ(ed.CoordCounter, " Координат: 0");
    EXPECT_FALSE(ed.PageControlEnabled);
    EXPECT_EQ(ed.MeasurementCounter, " Измерений: 3");
    // StationIndex pairs each station's grid row with its name: row 1 holds station "1".
    EXPECT_EQ(ed.StationIndex, std::vector<std::string>{"1=1"});
    EXPECT_EQ(ui.progressMaxima.back(), 9);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(SdrTest, EveryRecordKind) {
    ed.ActivePage = 1;
    ASSERT_TRUE(openFile(test::fixture("sdr/every_record_kind.sdr")));
    EXPECT_EQ(rows(), (std::vector<Row>{
                          // "02" with coordinates; the code kept in both grids.
                          {"1", "ST1", "", "", "", "", "", "1.450", "станция", "BASE"},
                          // After "07", before any "03NM".
                          {"2", "BS1", "лево", "0.00000", "90.00000", "100.000", "1.000", "-", "ориентир", "-"},
                          // Face "F2"; the code is cut to ten characters.
                          {"3", "P1", "право", "45.30000", "89.30000", "50.500", "1.800", "-", "пикет", "ABCDEFGHIJ"},
                          // An unreadable horizontal angle empties the angles and the
                          // distance; "03NMxyz" emptied the height.
                          {"4", "P2", "лево", "", "", "", "", "-", "пикет", "CODE"},
                          // A station record that ends after its name.
                          {"5", "ST2", "", "", "", "", "", "0.000", "станция", "-"},
                          // A line that ends inside the horizontal angle.
                          {"6", "P3", "лево", "45.30000", "90.00000", "10.000", "", "-", "пикет", "-"},
                      }));
    EXPECT_EQ(coordRows(), (std::vector<Row>{
                               {"1", "ST1", "1000.500", "2000.000", "рабочий", "-", "рабочий", "BASE"},
                               // Leading blanks of the name go, trailing ones stay.
                               {"2", "P9    ", "500.000", "600.000", "рабочий", "70.250", "рабочий", "FENCE"},
                           }));
    EXPECT_EQ(ed.JobName, "SITE 7");
    EXPECT_EQ(ed.InstrumentName, "SET530R");
    // Coordinate rows were read, so both the coordinate grid and the page control become enabled.
    EXPECT_TRUE(ed.CoordGrid.enabled);
    EXPECT_TRUE(ed.PageControlEnabled);
    EXPECT_EQ(ed.ActivePage, 0);  // the measurements come to the front
    EXPECT_EQ(ed.CoordCounter, " Координат: 2");
    EXPECT_EQ(ed.MeasurementCounter, " Измерений: 6");
    // Both stations are indexed by grid row, including ST2 at row 5, whose record ends right after
    // its name.
    EXPECT_EQ(ed.StationIndex, (std::vector<std::string>{"1=ST1", "5=ST2"}));
    // The read asks the editor to clear its old coordinates before the file's rows fill the grid.
    EXPECT_TRUE(ed.commands.clearCoordinates);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(SdrTest, ObservationRules) {
    // Each case is one record. `row` holds the expected columns 1 to 9 of grid row 1, and an empty
    // `row` marks the two-row backsight case.
    struct Case {
        const char* what;
        std::string text;
        Row row;  // columns 1 to 9
    } cases[] = {
        {"a vertical angle that is not a number ends the values there",
         observation("09F1", "P", "12.5", "x", "10"), {"P", "лево", "10.00000", "", "", "1.000", "-", "пикет", "-"}},
        {"a distance that is not a number is left empty",
         observation("09F1", "P", "1,5", "90", "10"), {"P", "лево", "10.00000", "90.00000", "", "1.000", "-", "пикет", "-"}},
        {"decimal degrees become D.MMSS with tenths of a second",
         observation("09F1", "P", "123.4564", "90.2057611", "123.7577222"),
         {"P", "лево", "123.45278", "90.12207", "123.456", "1.000", "-", "пикет", "-"}},
        {"seconds that round to 60 carry into the minutes and the degrees",
         observation("09F1", "P", "1", "0.99999", "359.999999"),
         {"P", "лево", "360.00000", "1.00000", "1.000", "1.000", "-", "пикет", "-"}},
        {"the same eight decimals after 186 degrees",
         observation("09F1", "P", "1", "90.99999722", "186.99999722"),
         {"P", "лево", "187.00000", "91.00000", "1.000", "1.000", "-", "пикет", "-"}},
        {"59.9 seconds stay, a half of a tenth in the decimal digits goes up",
         observation("09F1", "P", "1", "0.000125", "12.99997222"),
         {"P", "лево", "12.59599", "0.00005", "1.000", "1.000", "-", "пикет", "-"}},
        {"negative angles keep the sign through the carry",
         observation("09F1", "P", "1", "-0.99999", "-0.000125"),
         {"P", "лево", "-0.00005", "-1.00000", "1.000", "1.000", "-", "пикет", "-"}},
        {"any face but F1 is face right",
         observation("09MC", "P", "1", "90", "0"), {"P", "право", "0.00000", "90.00000", "1.000", "1.000", "-", "пикет", "-"}},
        {"a line that ends inside the target name",
         "09F1" + right("ST") + "   P", {"P", "лево", "", "", "", "1.000", "-", "пикет", "-"}},
        {"a line of the kind alone", "09", {"", "право", "", "", "", "1.000", "-", "пикет", "-"}},
        {"the backsight mark holds for one observation only",
         "07TP\r\n03NM 1.55\r\n" + observation("09F1", "A", "1", "90", "0") + "\r\n" +
             observation("09F1", "B", "1", "90", "0"),
         {}},
    };
    // Every case loads into the same fixture editor, so each load must replace the rows left by
    // the previous case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        load(c.text + "\r\n");
        // The "07TP" mark makes only A a backsight, and the "03NM" height 1.55 carries to both A
        // and B as 1.550.
        if (c.row.empty()) {
            EXPECT_EQ(rows(), (std::vector<Row>{
                                  {"1", "A", "лево", "0.00000", "90.00000", "1.000", "1.550", "-", "ориентир", "-"},
                                  {"2", "B", "лево", "0.00000", "90.00000", "1.000", "1.550", "-", "пикет", "-"},
                              }));
            continue;
        }
        // A lone record always lands in grid row 1, so the running number is "1".
        Row expected = c.row;
        expected.insert(expected.begin(), "1");
        EXPECT_EQ(rows(), std::vector<Row>{expected});
    }
}

// A "00NM" record that names anything but SDR33 ends the read with one error box that quotes the
// name found. The lower-case "sdr33" case shows that the name is compared case-sensitively.
TEST_F(SdrTest, HeaderNamingAnotherFormatStopsTheRead) {
    struct Case {
        const char* what;
        std::string text;
        std::string message;
        size_t rowsKept;
    } cases[] = {
        {"another format first", "00NMSDR20 V03-05\r\n" + observation("09F1", "P", "1", "90", "0") + "\r\n",
         " Формат файла SDR20, а не SDR33/31 и загружен в редактор не будет.", 0},
        {"a header that ends early", "00ED\r\n", " Формат файла , а не SDR33/31 и загружен в редактор не будет.", 0},
        {"rows before the header stay, rows after it are not read",
         observation("09F1", "P", "1", "90", "0") + "\r\n00NMsdr33\r\n" + observation("09F1", "Q", "1", "90", "0"),
         " Формат файла sdr33, а не SDR33/31 и загружен в редактор не будет.", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh editor and UI for each case keep the fixture's editor and message list out of
        // the comparison.
        test::ScriptedUi u;
        Editor e(u);
        ASSERT_TRUE(e.SelectLoad(dir.write("in.sdr", c.text)));
        ASSERT_EQ(u.messages.size(), 1u);
        EXPECT_EQ(u.messages[0].title, "Ошибка...");
        EXPECT_EQ(u.messages[0].text, c.message);
        EXPECT_EQ(u.messages[0].icon, MsgIcon::Error);
        EXPECT_EQ(u.messages[0].buttons, MsgButtons::Ok);
        // With nothing kept, the grid is disabled and shows its 40 empty numbered rows under the
        // header, so cell (0, 40) reads "40".
        if (c.rowsKept == 0) {
            EXPECT_FALSE(e.StringGrid.enabled);
            EXPECT_EQ(e.StringGrid.rowCount(), 41);
            EXPECT_EQ(e.StringGrid.cell(0, 40), "40");
            EXPECT_EQ(e.MeasurementCounter, " Измерений: 0");
        } else {
            EXPECT_EQ(e.StringGrid.rowCount(), int(c.rowsKept) + 1);
            EXPECT_EQ(e.StringGrid.cell(ColPoint, 1), "P");
        }
        // The frame still ends the load.
        EXPECT_EQ(e.Caption, "Ostrel -> in.sdr");
        // The progress display is hidden again even though the read stopped early.
        EXPECT_FALSE(u.progressVisible);
    }
}

// The instrument of the last "01NM" record decides, for every later read,
// whether target names lose their leading zeros.
TEST_F(SdrTest, InstrumentNameOutlivesTheRead) {
    // Three targets test zero stripping. A name of zeros ending in 12 strips to "12", a name of
    // all zeros strips to "0", and a name that starts with a blank loses the blank but keeps its
    // zeros.
    const std::string targets = observation("09F1", "0000000000000012", "1", "90", "0") + "\r\n" +
                                observation("09F1", "0000000000000000", "1", "90", "0") + "\r\n" +
                                observation("09F1", " 000000000000012", "1", "90", "0") + "\r\n";
    // Reads the point column of grid rows 1 to 3.
    auto names = [this] {
        return std::vector<std::string>{std::string(ed.StringGrid.cell(ColPoint, 1)),
                                        std::string(ed.StringGrid.cell(ColPoint, 2)),
                                        std::string(ed.StringGrid.cell(ColPoint, 3))};
    };
    const std::vector<std::string> stripped = {"12", "0", "000000000000012"};
    const std::vector<std::string> asWritten = {"0000000000000012", "0000000000000000", "000000000000012"};

    // An "01NM" record naming SET5F switches stripping on for this read.
    load("01NM:SET5F V1\r\n" + targets);
    EXPECT_EQ(ed.InstrumentName, "SET5F");
    EXPECT_EQ(names(), stripped);

    // Another format's load and a file without "01NM" keep the rule.
    ASSERT_TRUE(openFile(test::fixture("gsi/three_pickets.gsi")));
    EXPECT_NE(ed.InstrumentName, "SET5F");
    // A file without "01NM" must leave the shown name alone while still stripping, so the rule
    // lives in SdrInstrumentName and not in InstrumentName.
    ed.InstrumentName = "shown before";
    load(targets);
    EXPECT_EQ(names(), stripped);
    EXPECT_EQ(ed.InstrumentName, "shown before");

    // The name must be exactly SET5F.
    load("01NM:SET5FX V1\r\n" + targets);
    EXPECT_EQ(names(), asWritten);

    // A "01NM" record that names nothing still replaces the name.
    load("01NM:SET5F\r\n" + targets);
    EXPECT_EQ(ed.SdrInstrumentName, "");
    EXPECT_EQ(names(), asWritten);
}

// The name runs from the character after "01NM:" up to the first blank. A record with no blank, or
// one that starts with a blank, yields an empty name.
TEST_F(SdrTest, InstrumentNameRunsToTheFirstBlank) {
    struct Case {
        const char* line;
        const char* name;
    } cases[] = {
        {"01NM:SET600 V32-00   017040", "SET600"},
        {"01NM:SET5F", ""},      // no blank at all
        {"01NM: SET5F V1", ""},  // the first blank at character 6
        {"01NM:S V1", "S"},      // the first blank at character 7
        {"01NM", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Setting "before" first shows that every "01NM" record replaces both names, even with an
        // empty one.
        ed.InstrumentName = "before";
        load(std::string(c.line) + "\r\n");
        EXPECT_EQ(ed.InstrumentName, c.name);
        EXPECT_EQ(ed.SdrInstrumentName, c.name);
    }
}

// Coordinate rows are written first as "08KI". Each station row then writes "02TP", and every
// later record carries that station's name. An "03NM" is written only when the target height
// changes from the one last written.
TEST_F(SdrTest, WriterRecords) {
    coords({{"P9", "1000.1", "2000", "рабочий", "-", "рабочий", "-"},
            {"Пункт", "x", "", "", "", "", " ОПОРА "}});
    grid({
        // An observation before the first station.
        {"Б1", "лево", "10", "90", "5", "1.5", "", "пикет", " Код "},
        {"STATION_NAME_20CHARS", "", "", "", "", "", "1.55", "станция", "ST"},
        // Face right below the station: a backsight record first.
        {"2", "право", "180", "270", "12.3456", "1.500", "", "пикет", "-"},
        // The same height: no new "03NM".
        {"3", "лево", "0.3", "90", "7", "1.5", "", "ориентир", ""},
        // A station row does not change the height carried.
        {"ST2", "", "", "", "", "", "0", "станция", ""},
        {"4", "", "1", "90", "7", "1.5", "", "пикет", ""},
    });
    std::string bytes = save();
    EXPECT_EQ(bytes, std::string(kHeader) +
                         "08KI" + right("P9") + left("1000.1") + left("2000") + left("-") + "\r\n" +
                         // Coordinate rows go as the grid holds them, in Windows-1251.
                         "08KI" + right("\xCF\xF3\xED\xEA\xF2") + left("x") + left("") + left("") +
                         left(" \xCE\xCF\xCE\xD0\xC0 ") + "\r\n" +
                         "03NM1.500     \r\n" +
                         "09F1" + right("") + right("\x81" "1") + left("5.000") + left("90.00000") + left("10.00000") +
                         left("\xCA\xEE\xE4") + "\r\n" +
                         // A 20-character name is written whole.
                         "02TP" + "STATION_NAME_20CHARS" +
                         std::string(48, ' ') + left("1.550") + left("ST") + "\r\n" +
                         "07TP" + "STATION_NAME_20CHARS" + right("2") +
                         "0.00000000      " + left("180.00000") + "\r\n" +
                         "09F2" + "STATION_NAME_20CHARS" + right("2") +
                         left("12.346") + left("270.00000") + left("180.00000") + "\r\n" +
                         "09F1" + "STATION_NAME_20CHARS" + right("3") +
                         left("7.000") + left("90.00000") + left("0.50000") + "\r\n" +
                         "02TP" + right("ST2") + std::string(48, ' ') + left("0.000") + "\r\n" +
                         // A row whose face is neither: its backsight record but no observation.
                         "07TP" + right("ST2") + right("4") + "0.00000000      " + left("1.00000") + "\r\n");
    // Streaming lines[0] prints the first protocol line only when the check fails, and a failing
    // check means the list is not empty.
    EXPECT_TRUE(ed.protocol.lines.empty()) << ed.protocol.lines[0];
}

TEST_F(SdrTest, UnreadableCellsGetDefaultsAndProtocolLines) {
    grid({
        {"", "", "", "", "", "", "abc", "станция", ""},
        {"", "лево", "x", "", "0.0004", "", "", "пикет", ""},
        {"P", "лево", "1", "90", "-", "1.000", "", "пикет", ""},
        {"Q", "лево", "1", "90", "10", "1.001", "", "пикет", ""},
        {"R", "лево", "1", "90", "10", "1.0004", "", "пикет", ""},
    });
    // Row 5's height 1.0004 is written as 1.000, and it still brings a new "03NM" because it
    // differs from the 1.001 written before it.
    std::string bytes = save();
    EXPECT_EQ(bytes.substr(std::string(kHeader).size()),
              "02TP" + right("???") + std::string(48, ' ') + left("0.000") + "\r\n" +
                  "07TP" + right("???") + right("???") + "0.00000000      " + left("") + "\r\n" +
                  "09F1" + right("???") + right("???") + left("") + left("") + left("") + "\r\n" +
                  "03NM1.000     \r\n" +
                  "09F1" + right("???") + right("P") + left("") + left("90.00000") + left("1.00000") + "\r\n" +
                  "03NM1.001     \r\n" +
                  "09F1" + right("???") + right("Q") + left("10.000") + left("90.00000") + left("1.00000") + "\r\n" +
                  "03NM1.000     \r\n" +
                  "09F1" + right("???") + right("R") + left("10.000") + left("90.00000") + left("1.00000") + "\r\n");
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
                                     "№ п/п 5 - высота вешки",
                                     "Всего сообщений : 10",
                                 }));
    // The file is written even with messages: the protocol is shown, and the editor counts as
    // saved and unmodified.
    EXPECT_TRUE(ed.protocol.visible);
    EXPECT_FALSE(ed.Modified);
    EXPECT_TRUE(ed.Saved);
}

TEST_F(SdrTest, OnlyEnabledGridsAreWritten) {
    coords({{"P9", "1", "2", "", "3", "", ""}});
    grid(kWorkedExample);
    ed.StringGrid.enabled = false;
    // With the measurement grid disabled, only the header and the coordinate record remain.
    EXPECT_EQ(save(), std::string(kHeader) + "08KI" + right("P9") + left("1") + left("2") + left("3") + "\r\n");
    // With neither grid there is nothing to write: no file of the header alone.
    ed.CoordGrid.enabled = false;
    // With both grids disabled the save fails and no file is created.
    EXPECT_FALSE(saveThrough(saveFilterIndex(FormatId::Sdr), "none.sdr"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "none.sdr"));
}

// What the format keeps and what it changes on the way out and back in.
TEST_F(SdrTest, RoundTrip) {
    // The coordinate "1e3" reads back as 1000.000, the height 12.3456 as 12.346, and the status
    // "контрольный" as "рабочий".
    coords({{"K1", "1000.1", "2000", "", "-", "", "-"},
            {"K2", "1e3", "-5", "контрольный", "12.3456", "?", "CODE"}});
    grid({
        // No height yet: reads back with the starting height.
        {"P0", "лево", "1", "90", "5", "x", "", "пикет", ""},
        {"S1", "", "", "", "", "", "1.52", "станция", "STN"},
        {"P1", "лево", "123.45278", "90.12345", "123.456", "1.8", "", "пикет", "-"},
        {"P2", "право", "359.59599", "270.00001", "10", "1.8", "", "ориентир", "ABCDEFGHIJKLMNOP"},
        {"P3", "лево", "0.3", "89.3", "7.0005", "2", "", "пикет", " a b "},
        {"Б1", "лево", "5", "90", "1", "2", "", "пикет", ""},
    });
    save();
    // The file just written is read straight back through the SDR loader.
    ASSERT_TRUE(openFile((dir.path() / "out.sdr").string()));
    EXPECT_EQ(rows(), (std::vector<Row>{
                          {"1", "P0", "лево", "1.00000", "90.00000", "5.000", "1.000", "-", "пикет", "-"},
                          {"2", "S1", "", "", "", "", "", "1.520", "станция", "STN"},
                          // The picket right below a station comes back as its backsight.
                          {"3", "P1", "лево", "123.45278", "90.12345", "123.456", "1.800", "-", "ориентир", "-"},
                          // A backsight that is not below a station comes back as a picket;
                          // the code is cut to ten characters.
                          {"4", "P2", "право", "359.59599", "270.00001", "10.000", "1.800", "-", "пикет", "ABCDEFGHIJ"},
                          {"5", "P3", "лево", "0.30000", "89.30000", "7.001", "2.000", "-", "пикет", "a b"},
                          // CP866 bytes read as Windows-1251 letters.
                          {"6", "\u0403" "1", "лево", "5.00000", "90.00000", "1.000", "2.000", "-", "пикет", "-"},
                      }));
    EXPECT_EQ(coordRows(), (std::vector<Row>{
                               {"1", "K1", "1000.100", "2000.000", "рабочий", "-", "рабочий", "-"},
                               {"2", "K2", "1000.000", "-5.000", "рабочий", "12.346", "рабочий", "CODE"},
                           }));
    // The instrument comes from the writer's own header.
    EXPECT_EQ(ed.InstrumentName, "SET600");
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(SdrTest, DamagedFilesLoadWithoutCrashing) {
    // A fixed seed makes the same bytes, and the same outcome, on every run.
    std::mt19937 rng(21);
    std::string garbage;
    for (int i = 0; i < 100000; ++i) garbage.push_back(char(rng() & 0xFF));
    // Real record kinds followed by random bytes, cut at every length.
    std::string records;
    // 9 kinds × 37 lengths (0 to 108, step 3). Each offset is below 90000, so every slice of up to
    // 108 bytes lies inside the 100000-byte buffer.
    for (const char* kind : {"00NMSDR33", "10NM", "01NM", "02TP", "03NM", "07TP", "08KI", "09F1", "09F2"}) {
        for (size_t n = 0; n < 110; n += 3)
            records += kind + garbage.substr(size_t(rng() % 90000), n) + "\r\n";
    }
    // 1 MiB tails test long lines: past an observation, in a "02TP" of blanks, in an "08KI" name,
    // as a line of zeros, and as a job name with no line end.
    std::string longLines = observation("09F1", "P", "1", "90", "0") + std::string(1 << 20, 'x') + "\r\n" +
                            "02TP" + std::string(1 << 20, ' ') + "\r\n" + "08KI" + std::string(1 << 20, '7') +
                            "\r\n" + std::string(1 << 20, '0') + "\r\n10NM" + std::string(1 << 20, 'J');
    for (const std::string* text : {&garbage, &records, &longLines}) {
        test::ScriptedUi u;
        Editor e(u);
        ASSERT_TRUE(e.SelectLoad(dir.write("bad.sdr", *text)));
        // A load may complain, but only through error boxes.
        for (const auto& m : u.messages) EXPECT_EQ(m.title, "Ошибка...");
    }
    test::ScriptedUi u;
    Editor e(u);
    // The long lines are cut, not rejected: the code keeps 10 characters, the coordinate name 16,
    // and the job name 10. Only the observation and the station count as measurements.
    ASSERT_TRUE(e.SelectLoad(dir.write("long.sdr", longLines)));
    EXPECT_EQ(e.StringGrid.cell(ColCode, 1), "xxxxxxxxxx");
    EXPECT_EQ(e.StringGrid.cell(ColStatus, 2), "станция");
    EXPECT_EQ(e.CoordGrid.cell(ColPoint, 1), "7777777777777777");
    EXPECT_EQ(e.JobName, "JJJJJJJJJJ");
    EXPECT_EQ(e.MeasurementCounter, " Измерений: 2");
}

TEST_F(SdrTest, ConvertWritesAndDumpsSdr) {
    std::ostringstream out, err;
    std::string output = (dir.path() / "copy.sdr").string();
    // Converting the fixture to SDR must reproduce it byte for byte with exit code 0.
    EXPECT_EQ(runConvert({test::fixture("sdr/worked_example.sdr"), "--to", "sdr", output}, out, err), 0)
        << err.str();
    EXPECT_EQ(dir.read("copy.sdr"), fixtureBytes("sdr/worked_example.sdr"));

    std::ostringstream dump, dumpErr;
    EXPECT_EQ(runConvert({"--dump", test::fixture("sdr/every_record_kind.sdr")}, dump, dumpErr), 0);
    // The dump lists the coordinate section with its row count and enabled flag, then each row
    // tab-separated.
    EXPECT_NE(dump.str().find("[coordinates] rows=2 enabled=1\n"
                              "1\tST1\t1000.500\t2000.000\tрабочий\t-\tрабочий\tBASE\n"),
              std::string::npos)
        << dump.str();
    EXPECT_NE(dump.str().find("JobName=SITE 7\n"), std::string::npos);

    // A header naming another format: the message, and a failure exit.
    std::ostringstream none, why;
    // A foreign header makes the dump exit with 1, and the loader's message goes to the error
    // stream.
    EXPECT_EQ(runConvert({"--dump", dir.write("other.sdr", "00NMSDR20\r\n")}, none, why), 1);
    EXPECT_NE(why.str().find("Формат файла SDR20"), std::string::npos) << why.str();
}

}  // namespace
}  // namespace ostrel
