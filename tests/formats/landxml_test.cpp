// LandXML: the writer byte for byte with a fixed clock, every angle unit the
// reader knows, a file of another program's shape, the round trip in both
// views, escaping, and broken files that must leave the job alone.
#include "formats/landxml.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "geo/polar.h"
#include "support/format_fixture.h"

namespace ostrel {
namespace {

using test::Row;

// Returns one fixed broken-down time, installed as the clock in the constructor, so the timestamp
// the writer puts into a file is the same on every run and the byte-for-byte comparison can hold;
// tm_year counts from 1900 and tm_mon from zero.
std::tm noon() {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 0;
    t.tm_mday = 5;
    t.tm_hour = 12;
    return t;
}

// A document with the units and the survey given.
std::string document(const std::string& units, const std::string& survey) {
    // The caller's units and survey markup go in as raw element text, unescaped, inside a minimal
    // LandXML 1.2 root, so each case supplies only what it varies.
    return "<?xml version=\"1.0\"?>\n<LandXML version=\"1.2\"><Units>" + units + "</Units><Survey>" + survey +
           "</Survey></LandXML>\n";
}

class LandXmlTest : public test::FormatTest {
protected:
    // The clock is set before any test body can save, so every file written under this fixture
    // carries the same time.
    LandXmlTest() { ed.clock = noon; }

    // Writes the grid through the LandXML filter, in the reduced view when asked, has xmllint
    // check the result, and returns the bytes so a test can compare them whole or search them.
    std::string save(const std::string& name = "out.xml", bool reduced = false) {
        std::string bytes = saveAs(FormatId::LandXml, name, reduced);
        expectWellFormed(name);
        return bytes;
    }
    // A fatal assertion inside a void helper returns only from the helper, so the calling test
    // goes on after a failed open.
    void load(const std::string& bytes, const std::string& name = "in.xml") { ASSERT_TRUE(openBytes(name, bytes)); }

    // xmllint's verdict on a written file, where it is installed.
    void expectWellFormed(const std::string& name) {
        // `command -v` exits nonzero when xmllint is not on the path; the check is then skipped
        // with a note instead of failing.
        if (std::system("command -v xmllint >/dev/null 2>&1") != 0) {
            std::cout << "[   INFO   ] xmllint not installed (package libxml2-utils): " << name
                      << " not checked by it\n";
            return;
        }
        // The path is wrapped in single quotes so that blanks in the temporary directory's path
        // stay one argument.
        std::string command = "xmllint --noout '" + (dir.path() / name).string() + "'";
        // xmllint with --noout prints nothing for a well-formed file and exits with 0.
        EXPECT_EQ(std::system(command.c_str()), 0) << name;
    }
};

TEST_F(LandXmlTest, WriterByteForByte) {
    // The angle brackets in the job name must come out escaped in the written header.
    ed.JobName = "Участок <7>";
    // The A3 row has no first plane coordinate, so only A1 and A2 are written as points.
    coords({{"A1", "1000.000", "2000.000", "рабочий", "150.000", "рабочий", "ОПОРА"},
            {"A2", "1100.000", "2100.000", "рабочий", "-", "рабочий", "-"},
            // Without both plane coordinates a point is no CgPoint.
            {"A3", "", "2100.000", "рабочий", "1.000", "рабочий", "-"}});
    // ST1 is the station with instrument height 1.500, A2 its backsight, and 101 is observed on
    // both faces with a code holding an ampersand and double quotes, which the writer has to
    // escape.
    grid({{"ST1", "", "", "", "", "", "1.500", "станция", "-"},
          {"A2", "лево", "0.00000", "90.00000", "100.000", "1.600", "-", "ориентир", "-"},
          {"101", "лево", "12.54286", "89.30000", "50.000", "1.600", "-", "пикет", "KR & \"1\""},
          {"101", "право", "192.54286", "270.30000", "50.000", "1.600", "-", "пикет", "KR & \"1\""}});
    // This matches only because the fixed clock makes the written timestamp equal the one in the
    // stored file.
    EXPECT_EQ(save(), fixtureBytes("landxml/station_backsight_two_faces.xml"));
    // Leaving out A3 and the "-" cells gives no protocol line.
    EXPECT_TRUE(ed.protocol.lines.empty());
    // The caption takes the saved file's name without its directory.
    EXPECT_EQ(ed.Caption, "Ostrel -> out.xml");
}

TEST_F(LandXmlTest, EveryAngleUnitIsReadAsDms) {
    struct Case {
        const char* unit;
        const char* value;
        const char* dms;
    };
    // Traced: 45.5 decimal degrees is 45°30', "45.30000"; 359.99999° is 359°59'59.96", which
    // rounds to 60" and carries to "360.00000" rather than wrapping to zero; 100.0001 grads times
    // 0.9 is 90.00009°, or 90°00'00.3", "90.00003"; π radians is "180.00000".
    const Case cases[] = {
        {"decimal degrees", "45.5", "45.30000"},
        {"decimal degrees", "359.99999", "360.00000"},
        {"radians", "0.78539816339744831", "45.00000"},
        {"radians", "3.14159265358979324", "180.00000"},
        {"grads", "50", "45.00000"},
        {"grads", "100.0001", "90.00003"},
        {"decimal dd.mm.ss", "12.54286", "12.54286"},
        {"decimal dd.mm.ss", "45.3", "45.30000"},
    };
    // Both horizAngle and zenithAngle get the same value, so one case checks both angle columns;
    // the observation reads back on face left as a picket, with its distance written to three
    // decimals.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.unit) + " " + c.value);
        load(document(std::string("<Metric linearUnit=\"meter\" angularUnit=\"") + c.unit + "\"/>",
                      std::string("<RawObservation horizAngle=\"") + c.value + "\" zenithAngle=\"" + c.value +
                          "\" slopeDistance=\"10\"><TargetPoint pntRef=\"P\"/></RawObservation>"));
        EXPECT_EQ(rows(), (std::vector<Row>{{"1", "P", "лево", c.dms, c.dms, "10.000", "-", "-", "пикет", "-"}}));
        // A known unit leaves the protocol hidden.
        EXPECT_FALSE(ed.protocol.visible);
    }
    // A unit the reader does not know: decimal degrees, said once.
    load(document("<Metric angularUnit=\"mils\"/>",
                  "<RawObservation horizAngle=\"1.5\"/><RawObservation horizAngle=\"2\"/>"));
    // "1.5" taken as decimal degrees is 1°30', or "1.30000"; two observations with the unknown
    // unit still give a single protocol line.
    EXPECT_EQ(rows()[0][3], "1.30000");
    EXPECT_EQ(ed.protocol.lines,
              (std::vector<std::string>{
                  "angularUnit=\"mils\" - единицы углов не распознаны, углы прочитаны как десятичные градусы",
                  "Всего сообщений : 1"}));
}

// Set-ups listed before their observations, a set-up named by its point
// only, pntRef between CgPoints, a Backsight element observed by nobody,
// US survey feet, grads, and elements the reader passes over whole.
TEST_F(LandXmlTest, ReadsAnotherProgramsLayout) {
    ASSERT_TRUE(openFile(test::fixture("landxml/setups_first_grads_feet.xml")));
    // A US survey foot is 1200/3937 m, so 1000 ft gives 304.8006, written "304.801", and 100 ft
    // gives "30.480".
    EXPECT_EQ(rows(), (std::vector<Row>{
                          {"1", "ST1", "", "", "", "", "", "1.524", "станция", "-"},
                          {"2", "A2", "лево", "45.00000", "", "-", "1.829", "-", "ориентир", "-"},
                          {"3", "P1", "лево", "90.00000", "90.00000", "100.000", "1.829", "-", "пикет", "KR & 1"},
                          {"4", "A2", "", "", "", "", "", "1.372", "станция", "-"},
                          {"5", "A1", "право", "180.00000", "270.00000", "30.480", "-", "-", "ориентир", "-"},
                      }));
    EXPECT_EQ(coordRows(), (std::vector<Row>{
                               {"1", "A1", "304.801", "609.601", "рабочий", "30.480", "рабочий", "ОПОРА"},
                               {"2", "A2", "335.281", "640.081", "рабочий", "-", "рабочий", "-"},
                               {"3", "ST1", "304.801", "609.601", "рабочий", "30.480", "рабочий", "-"},
                           }));
    EXPECT_EQ(ed.JobName, "Участок 7");
    EXPECT_EQ(ed.InstrumentName, "Acme T5");
    // Each entry pairs a station's row number with its name, here rows 1 and 4.
    EXPECT_EQ(ed.StationIndex, (std::vector<std::string>{"1=ST1", "4=A2"}));
    EXPECT_EQ(ed.protocol.lines,
              (std::vector<std::string>{"Расстояния, высоты и координаты в футах США пересчитаны в метры",
                                        "Всего сообщений : 1"}));
}

TEST_F(LandXmlTest, WriteThenReadGivesTheGridBack) {
    const std::vector<Row> job = {
        {"1", "ST<1>", "", "", "", "", "", "1.524", "станция", "ОП&1"},
        {"2", "B'1", "лево", "359.59599", "90.00001", "123.457", "1.600", "-", "ориентир", "-"},
        {"3", "B'1", "право", "179.59599", "269.59599", "123.456", "1.600", "-", "ориентир", "-"},
        {"4", "Пикет \"5\"", "лево", "0.00001", "1.23456", "0.001", "0.000", "-", "пикет", "код\tс табом"},
        {"5", "6", "лево", "12.54286", "", "-", "-", "-", "пикет", "-"},
        {"6", "ST2", "", "", "", "", "", "-", "станция", "-"},
        {"7", "7", "лево", "100.00000", "95.00000", "1000.000", "2.000", "-", "пикет", "-"},
    };
    const std::vector<Row> points = {{"1", "ST<1>", "5000.123", "-4000.500", "рабочий", "100.250", "рабочий", "А&Б"},
                               {"2", "B'1", "5100.000", "4100.000", "рабочий", "-", "рабочий", "-"}};
    // grid() and coords() take cells without the leading row number, while rows() and coordRows()
    // return it, so the expected tables are stripped before they are entered.
    auto cellsOnly = [](std::vector<Row> rs) {
        for (Row& r : rs) r.erase(r.begin());
        return rs;
    };
    grid(cellsOnly(job));
    coords(cellsOnly(points));
    std::string bytes = save("job.xml");
    EXPECT_NE(bytes.find("stationName=\"ST&lt;1&gt;\""), std::string::npos);
    // The tab becomes the character reference &#9; because XML attribute-value normalization would
    // read a literal tab back as a blank and break the round trip.
    EXPECT_NE(bytes.find("desc=\"код&#9;с табом\""), std::string::npos);
    // Missing values ("-", an empty angle) are left out without a protocol line.
    EXPECT_TRUE(ed.protocol.lines.empty());
    ASSERT_TRUE(openFile((dir.path() / "job.xml").string()));
    // Angles such as "359.59599" and "0.00001" come back as written, and "-" and empty cells come
    // back as they were entered.
    EXPECT_EQ(rows(), job);
    EXPECT_EQ(coordRows(), points);
}

TEST_F(LandXmlTest, ReducedViewWritesHorizontalDistanceAndHeightDifference) {
    ed.ReducedView = true;
    grid({{"ST", "", "", "", "", "", "1.500", "станция", "-"},
          {"P", "лево", "10.00000", "45.678", "-0.167", "1.600", "-", "пикет", "-"},
          {"Q", "право", "190.00000", "45.678", "-0.167", "1.600", "-", "пикет", "-"},
          {"R", "лево", "20.00000", "x", "1.000", "1.600", "-", "пикет", "-"}});
    // With the reduced flag the grid's fourth and fifth columns hold the horizontal distance and
    // the height difference, and they are written as they stand.
    std::string bytes = save("reduced.xml", true);
    EXPECT_NE(bytes.find("horizDistance=\"45.678\" vertDistance=\"-0.167\""), std::string::npos);
    EXPECT_EQ(bytes.find("zenithAngle"), std::string::npos);
    EXPECT_EQ(bytes.find("slopeDistance"), std::string::npos);
    // The "x" in row 4 cannot be read as a horizontal distance; the protocol names it by the
    // normal view's column title.
    EXPECT_EQ(ed.protocol.lines, (std::vector<std::string>{"№ п/п 4 - вертикальный угол", "Всего сообщений : 1"}));
    // Read back in the normal view: zenith angle and slope distance.
    ASSERT_TRUE(openFile((dir.path() / "reduced.xml").string()));
    // The expected zenith and slope come from HdToZenith: atan2(45.678, -0.167) is 90.2095°, or
    // 90°12'34.1", which gives "90.12341".
    auto left = HdToZenith("лево", "45.678", "-0.167");
    auto right = HdToZenith("право", "45.678", "-0.167");
    ASSERT_TRUE(left && right);
    EXPECT_EQ(left->angle, "90.12341");
    EXPECT_EQ(rows()[1], (Row{"2", "P", "лево", "10.00000", left->angle, left->slope, "1.600", "-", "пикет", "-"}));
    EXPECT_EQ(rows()[2], (Row{"3", "Q", "право", "190.00000", right->angle, right->slope, "1.600", "-", "пикет", "-"}));
    // Opening a file switches the grid back to the normal view.
    EXPECT_FALSE(ed.ReducedView);
}

// A broken file is refused before the job is touched, with the message of a
// file that cannot be read and the parser's reason.
TEST_F(LandXmlTest, BrokenFileLeavesTheJobAsItWas) {
    // A good job is loaded first, so there is something each broken file must leave alone.
    ASSERT_TRUE(openFile(test::fixture("landxml/setups_first_grads_feet.xml")));
    const std::vector<Row> before = rows();
    const std::vector<Row> pointsBefore = coordRows();
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"cut in a tag", "<LandXML><Survey><RawObservation horizAngle=\"1", "XML: Error parsing element attribute, строка 1"},
        {"cut after a tag", "<LandXML><Survey><RawObservation horizAngle=\"1\"/>", "XML: Start-end tags mismatch, строка 1"},
        {"not XML", "SS,OP1,FP3,AR1\n", "XML: No document element found, строка 2"},
        {"mismatched", "<LandXML>\n<Survey></CgPoints></LandXML>", "XML: Start-end tags mismatch, строка 2"},
        {"empty", "", "XML: No document element found, строка 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Messages are cleared so that shown() holds only this case's dialog.
        ui.messages.clear();
        std::string path = dir.write("broken.xml", c.bytes);
        EXPECT_FALSE(ed.SelectLoad(path));
        // The dialog gives the same text as for a file that cannot be opened, with the parser's
        // reason on a second line.
        EXPECT_EQ(shown(), (std::vector<std::string>{"Ошибка...:  Файл [ " + path +
                                                     " ] не найден или занят другой программой !\n" + c.reason}));
        EXPECT_EQ(rows(), before);
        EXPECT_EQ(coordRows(), pointsBefore);
        EXPECT_EQ(ed.Caption, "Ostrel -> setups_first_grads_feet.xml");
        EXPECT_EQ(ed.JobName, "Участок 7");
    }
}

}  // namespace
}  // namespace ostrel
