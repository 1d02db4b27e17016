// The field-book export: the example byte for byte, point numbers from the
// coordinate grid, reused and new, the lines written only on a change, and
// the job line.
#include "formats/fbk.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "edit/editor.h"
#include "support/format_fixture.h"

namespace ostrel {
namespace {

using Row = std::vector<std::string>;

class FbkTest : public test::FormatTest {
protected:
    // Saves through the dialog's field-book filter; the file's bytes.
    std::string save(const std::string& name = "sample.fbk") { return saveAs(FormatId::Fbk, name); }
};

// The lines after the job line and the four fixed lines.
std::string body(const std::string& file) {
    size_t at = file.find("VERT ANGLE ZENITH\r\n");
    return at == std::string::npos ? file : file.substr(at + 19);
}

TEST_F(FbkTest, ExampleByteForByte) {
    coords({{"ST1", "1000.000", "2000.000", "рабочий", "150.000", "рабочий", ""},
            {"BM2", "1100.000", "2000.000", "рабочий", "-", "", ""}});
    grid({{"ST1", "", "", "", "", "", "1.500", "станция", ""},
          {"BM2", "лево", "0.00000", "90.00000", "100.000", "1.600", "-", "ориентир", ""},
          {"101", "лево", "123.45300", "90.12340", "45.678", "1.600", "-", "пикет", ""},
          {"102", "право", "303.45300", "269.47260", "45.678", "1.800", "-", "пикет", ""}});
    std::string expected = fixtureBytes("fbk/sample.fbk");
    EXPECT_EQ(save(), expected);
    // A writer like the others: caption, "Save" target, an empty protocol.
    EXPECT_EQ(ed.Caption, "Ostrel -> sample.fbk");
    EXPECT_EQ(ed.LastSaveName, (dir.path() / "sample.fbk").string());
    EXPECT_EQ(ed.protocol.caption, "Протокол экспорта");
    EXPECT_TRUE(ed.protocol.lines.empty());
    EXPECT_FALSE(ed.protocol.visible);
}

TEST_F(FbkTest, PointNumbers) {
    // Row 3 lacks X, row 4 has an empty H: no lines, but their names are known.
    coords({{"St1", "1.000", "2.000", "", "3.000", "", ""},
            {"", "1.000", "2.000", "", "3.000", "", ""},
            {"NOX", "", "2.000", "", "-", "", ""},
            {"NOH", "1.000", "2.000", "", "", "", ""}});
    grid({{"ST1", "", "", "", "", "", "1.500", "станция", ""},
          {"p1", "лево", "1.00000", "90.00000", "10.000", "1.600", "-", "пикет", ""},
          {"P1", "лево", "2.00000", "90.00000", "11.000", "1.600", "-", "пикет", ""},
          {"nox", "лево", "3.00000", "90.00000", "12.000", "1.600", "-", "пикет", ""},
          {"p1", "лево", "4.00000", "90.00000", "13.000", "1.600", "-", "пикет", ""},
          {"Точка", "лево", "5.00000", "90.00000", "14.000", "1.600", "-", "пикет", ""}});
    std::string file = save();
    EXPECT_EQ(body(file),
              "NEZ 1 1.000 2.000 3.000 \"St1\"\r\n"
              "STN 1 1.500 \"ST1\"\r\n"
              "PRISM  1.600\r\n"
              "HORIZ ANGLE RIGHT\r\n"
              "F1 VA 5 1.00000 10.000 90.00000 \"p1\"\r\n"
              "F1 VA 6 2.00000 11.000 90.00000 \"P1\"\r\n"
              "F1 VA 3 3.00000 12.000 90.00000 \"nox\"\r\n"
              "F1 VA 5 4.00000 13.000 90.00000 \"p1\"\r\n"
              "F1 VA 7 5.00000 14.000 90.00000 \"\xD2\xEE\xF7\xEA\xE0\"\r\n");

    // Without coordinates the first new number is 1.
    ed.CoordGrid.enabled = false;
    file = save();
    EXPECT_NE(file.find("STN 1 1.500 \"ST1\"\r\n"), std::string::npos);
    EXPECT_NE(file.find("F1 VA 2 1.00000 10.000 90.00000 \"p1\"\r\n"), std::string::npos);
    EXPECT_EQ(file.find("NEZ"), std::string::npos);
}

TEST_F(FbkTest, PrismAndFaceLinesOnlyOnChange) {
    grid({{"ST1", "", "", "", "", "", "1.500", "станция", ""},
          {"1", "лево", "1.00000", "", "10.000", "1.600", "-", "пикет", ""},
          {"2", "лево", "2.00000", "91.00000", "-", "1.600", "-", "пикет", ""},
          {"ST2", "", "", "", "", "", "1.400", "станция", ""},
          {"3", "", "3.00000", "92.00000", "12.000", "1.600", "-", "пикет", ""},
          {"4", "право", "4.00000", "93.00000", "13.000", "", "-", "ориентир", ""}});
    EXPECT_EQ(body(save()),
              "STN 1 1.500 \"ST1\"\r\n"
              "PRISM  1.600\r\n"
              "HORIZ ANGLE RIGHT\r\n"
              "F1 2 1.00000 10.000 \"1\"\r\n"  // no vertical angle
              "F1 VA 3 2.00000 - 91.00000 \"2\"\r\n"
              "STN 4 1.400 \"ST2\"\r\n"  // a station does not reset what is remembered
              "HORIZ ANGLE LEFT\r\n"     // an empty face after "лево"
              "F1 VA 5 3.00000 12.000 92.00000 \"3\"\r\n"
              "PRISM  \r\n"
              "HORIZ ANGLE LEFT\r\n"  // "право" after an empty face is a change too
              "F1 VA 6 4.00000 13.000 93.00000 \"4\"\r\n"
              "BS 6 4.00000\r\n");
}

// The book has no escape for a double quote inside a quoted name: the name
// is written as it is, and each row that has one is in the export protocol.
// The line of a coordinate row leads to no measurement row.
TEST_F(FbkTest, ANameWithAQuoteIsWrittenAsItIsAndReported) {
    coords({{"K\"1", "1.000", "2.000", "", "3.000", "", ""}, {"N\"X", "", "2.000", "", "-", "", ""}});
    grid({{"S\"T", "", "", "", "", "", "1.500", "станция", ""},
          {"10\"", "лево", "1.00000", "90.00000", "10.000", "1.600", "-", "пикет", ""},
          {"11", "лево", "2.00000", "90.00000", "11.000", "1.600", "-", "пикет", ""}});
    EXPECT_EQ(body(save()),
              "NEZ 1 1.000 2.000 3.000 \"K\"1\"\r\n"
              "STN 3 1.500 \"S\"T\"\r\n"
              "PRISM  1.600\r\n"
              "HORIZ ANGLE RIGHT\r\n"
              "F1 VA 4 1.00000 10.000 90.00000 \"10\"\"\r\n"
              "F1 VA 5 2.00000 11.000 90.00000 \"11\"\r\n");
    EXPECT_EQ(ed.protocol.lines, (std::vector<std::string>{"Координаты, точка K\"1 - кавычка в названии точки",
                                                           "№ п/п 1 - кавычка в названии точки",
                                                           "№ п/п 2 - кавычка в названии точки",
                                                           "Всего сообщений : 3"}));
    EXPECT_TRUE(ed.protocol.visible);
    EXPECT_FALSE(protocolTarget(ed.protocol.lines[0]).row.has_value());
    EXPECT_EQ(protocolTarget(ed.protocol.lines[2]).row, 2);
    EXPECT_EQ(protocolTarget(ed.protocol.lines[2]).column, ColPoint);
}

TEST_F(FbkTest, JobLine) {
    grid({{"1", "лево", "1.00000", "90.00000", "10.000", "1.600", "-", "пикет", ""}});
    struct Case {
        const char* job;
        const char* file;
        std::string line;
    };
    for (const Case& c : {Case{"", "my job.v2.fbk", "JOB MY JOB.V2.FBK\r\n"},
                          Case{"Obj-7", "x.fbk", "JOB OBJ-7\r\n"},
                          Case{"объект", "x.fbk", "JOB \xCE\xC1\xDA\xC5\xCA\xD2\r\n"}}) {
        ed.JobName = c.job;
        std::string file = save(c.file);
        EXPECT_EQ(file.substr(0, c.line.size()), c.line) << c.job;
    }
}

// Known points alone make a field book; with neither grid there is nothing
// to write and no file of the head alone.
TEST_F(FbkTest, DisabledGridsGiveNoFile) {
    coords({{"K1", "1.000", "2.000", "", "3.000", "", ""}});
    EXPECT_EQ(save("points.fbk"),
              "JOB POINTS.FBK\r\nUNIT METER DMS\r\nEDM OFFSET 0.0000\r\n"
              "SCALE FACTOR 1.0000000\r\nVERT ANGLE ZENITH\r\nNEZ 1 1.000 2.000 3.000 \"K1\"\r\n");
    ed.CoordGrid.enabled = false;
    EXPECT_FALSE(saveThrough(saveFilterIndex(FormatId::Fbk), "empty.fbk"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "empty.fbk"));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Файл " + (dir.path() / "empty.fbk").string() +
                                       " не записан: в задании нет измерений.");
}

}  // namespace
}  // namespace ostrel
