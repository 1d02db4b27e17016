// The HTML and XLS tables: the page and the records byte for byte, colours,
// escaping, the ".htm" target, the cut of over-long texts, the editor state
// both leave alone, and, where LibreOffice is installed, a real spreadsheet
// program reading the XLS file back.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "core/codec.h"
#include "edit/editor.h"
#include "edit/reduced.h"
#include "edit/shell.h"
#include "formats/html.h"
#include "formats/xls.h"
#include "support/format_fixture.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using test::Row;

class TableExportTest : public test::FormatTest {
protected:
    // Saves through a filter of the current view; true when written.
    bool save(int filter, const std::string& name) {
        bool written = saveThrough(filter, name);
        ed.SaveFileName.clear();
        return written;
    }
};

const std::vector<Row> kRows = {
    {"ST1", "", "", "", "", "", "1.500", "станция", ""},
    {"<b>&1", "лево", "123.45300", "90.12340", "45.678", "1.600", "-", "пикет", "A>B"},
    {"102", "право", "303.45300", "269.47260", "45.678", "1.800", "-", "пикет", "-"},
};

TEST_F(TableExportTest, HtmlPageByteForByteAsHtm) {
    grid(kRows);
    ed.protocol.begin("Проверка измерений");
    ed.protocol.add(2, " - высота вешки");
    ed.Caption = "Ostrel -> old.gre";
    ed.LastSaveName = "/old.gre";
    // Whatever the user typed, the page goes to a ".htm" file.
    ASSERT_TRUE(save(saveFilterIndex(FormatId::Html), "result.html"));
    EXPECT_FALSE(fs::exists(dir.path() / "result.html"));
    EXPECT_EQ(dir.read("result.htm"), fixtureBytes("html/station_odd_even_escaped.htm"));
    // The table leaves the protocol, the caption and the "Save" target alone.
    EXPECT_EQ(ed.protocol.caption, "Проверка измерений");
    EXPECT_EQ(ed.protocol.lines.size(), 1u);
    EXPECT_EQ(ed.Caption, "Ostrel -> old.gre");
    EXPECT_EQ(ed.LastSaveName, "/old.gre");

    for (auto [typed, written] : {std::pair{"a/b.v2/result", "a/b.v2/result.htm"},
                                  std::pair{"a.b/result.txt", "a.b/result.htm"},
                                  std::pair{"result.htm", "result.htm"}})
        EXPECT_EQ(htmlTarget(typed), written);
}

TEST_F(TableExportTest, HtmlTakesTheGridColours) {
    grid({{"1", "лево", "1.00000", "90.00000", "1.000", "1.600", "-", "пикет", ""},
          {"ST", "", "", "", "", "", "1.500", "станция", ""}});
    ShellState shell;
    shell.ColorSt = 0x0000FF;   // red, stored with red in the lowest byte
    shell.ColorRow = 0x123456;  // shown as 563412
    ed.Shell = &shell;
    ASSERT_TRUE(save(saveFilterIndex(FormatId::Html), "c.htm"));
    std::string page = fromCp1251(dir.read("c.htm"));
    EXPECT_NE(page.find("<td nowrap bgcolor=#FFFFFF><font face=arial size=1>1</td>"), std::string::npos);
    EXPECT_NE(page.find("<td nowrap bgcolor=#FF0000><font face=arial size=1>ST</td>"), std::string::npos);
    EXPECT_EQ(page.find("563412"), std::string::npos);  // no even data row without a station
    grid({{"1", "", "", "", "", "", "", "пикет", ""}, {"2", "", "", "", "", "", "", "пикет", ""}});
    ASSERT_TRUE(save(saveFilterIndex(FormatId::Html), "c.htm"));
    page = fromCp1251(dir.read("c.htm"));
    EXPECT_NE(page.find("<td nowrap bgcolor=#563412 align=center><font color=red face=arial size=1>пикет</td>"),
              std::string::npos);
}

// A grid of 3 rows: the header and two data rows.
std::string xlsRecord(int row, int col, std::string_view text) {
    std::string r = {'\x04', '\x02', char(8 + text.size()), '\0', char(row), '\0', char(col), '\0',
                     '\0',   '\0',   char(text.size()),     '\0'};
    return r + std::string(text);
}

// A text-cell record at any row.
std::string xlsCell(int row, int col, std::string_view text) {
    std::string record;
    for (unsigned word : {0x0204u, unsigned(8 + text.size()), unsigned(row), unsigned(col), 0u, unsigned(text.size())}) {
        record += char(word & 0xFF);
        record += char(word >> 8);
    }
    return record + std::string(text);
}

TEST_F(TableExportTest, XlsRecordsColumnByColumn) {
    grid({{"Тч", "лево"}, {}});
    ed.StringGrid.setCell(ColV, 0, "");
    std::string bytes = XlsBytes(ed.StringGrid);
    size_t text = 0;
    for (int c = 0; c < 10; ++c)
        for (int r = 0; r < 3; ++r) text += cp1251Length(ed.StringGrid.cell(c, r));
    EXPECT_EQ(bytes.size(), 12 + 30 * 12 + text + 4);
    EXPECT_EQ(bytes.substr(0, 12), std::string("\x09\x08\x08\x00\x00\x00\x10\x00\x00\x00\x00\x00", 12));
    EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string("\x0A\x00\x00\x00", 4));
    // Column 0 first, row 0 down; Cyrillic letters are single Windows-1251 bytes.
    std::string expected = xlsRecord(0, 0, toCp1251("№ п/п")) + xlsRecord(1, 0, "1") + xlsRecord(2, 0, "2") +
                           xlsRecord(0, 1, toCp1251("Пункт")) + xlsRecord(1, 1, "\xD2\xF7") +
                           xlsRecord(2, 1, "");
    EXPECT_EQ(bytes.substr(12, expected.size()), expected);
    // The emptied header of column 4 is a 12-byte record.
    std::string emptyHeader = xlsRecord(0, 4, "");
    EXPECT_NE(bytes.find(emptyHeader), std::string::npos);
}

TEST_F(TableExportTest, XlsCutsTextsTheRecordCannotHold) {
    grid({{std::string(300, 'x'), std::string(255, 'y')}});
    std::string bytes = XlsBytes(ed.StringGrid);
    std::string cut = std::string("\x04\x02\x07\x01\x01\x00\x01\x00\x00\x00\xFF\x00", 12) + std::string(255, 'x');
    std::string whole = std::string("\x04\x02\x07\x01\x01\x00\x02\x00\x00\x00\xFF\x00", 12) + std::string(255, 'y');
    EXPECT_NE(bytes.find(cut), std::string::npos);
    EXPECT_EQ(bytes.find(std::string(256, 'x')), std::string::npos);
    EXPECT_NE(bytes.find(whole), std::string::npos);

    // Row indexes are words: rows past 65535 are left out rather than
    // written over the header under a wrapped index.
    ed.StringGrid.setRowCount(65540);
    ed.StringGrid.setCell(1, 65536, "lost");
    bytes = XlsBytes(ed.StringGrid);
    EXPECT_EQ(bytes.size(), 12 + 10 * 65536 * 12 + 2 * 255 + 4 + [&] {
                  size_t text = 0;
                  for (int c = 0; c < 10; ++c)
                      for (int r = 0; r < 65536; ++r)
                          if (!(r == 1 && (c == 1 || c == 2))) text += cp1251Length(ed.StringGrid.cell(c, r));
                  return text;
              }());
    EXPECT_EQ(bytes.find("lost"), std::string::npos);
}

TEST_F(TableExportTest, XlsThroughBothViewsLeavesTheStateAlone) {
    grid(kRows);
    ed.Caption = "Ostrel -> old.gre";
    ed.LastSaveName = "/old.gre";
    ASSERT_TRUE(save(saveFilterIndex(FormatId::Xls), "t.xls"));
    EXPECT_EQ(dir.read("t.xls"), XlsBytes(ed.StringGrid));
    EXPECT_EQ(ed.Caption, "Ostrel -> old.gre");
    EXPECT_EQ(ed.LastSaveName, "/old.gre");
    EXPECT_TRUE(ed.Saved);

    // In the reduced view the tables are filters 3 and 4 and show what the grid holds.
    toReducedViewZenith(ed);
    ASSERT_TRUE(save(saveFilterIndex(FormatId::Xls, true), "r.xls"));
    std::string bytes = dir.read("r.xls");
    EXPECT_NE(bytes.find(xlsRecord(0, 4, toCp1251("Пролож."))), std::string::npos);
    EXPECT_NE(bytes.find(xlsRecord(2, 5, "-0.167")), std::string::npos);
    ASSERT_TRUE(save(saveFilterIndex(FormatId::Html, true), "r.htm"));
    std::string page = fromCp1251(dir.read("r.htm"));
    EXPECT_NE(page.find("<B>Превыш.</td>"), std::string::npos);
    EXPECT_NE(page.find(">45.678</td>\r\n<td nowrap bgcolor=#EEEEEE align=center><font color=navy "
                        "face=arial size=1>-0.167</td>"),
              std::string::npos);
}

TEST_F(TableExportTest, ATargetThatCannotBeCreatedWritesNothing) {
    grid(kRows);
    dir.write("plain", "a file");
    for (int filter : {saveFilterIndex(FormatId::Html), saveFilterIndex(FormatId::Xls)}) {
        ed.Modified = true;
        EXPECT_FALSE(save(filter, "plain/t.xls"));
        EXPECT_TRUE(ed.Modified);
    }
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text.find("Не удалось сохранить файл " + (dir.path() / "plain/t.htm").string()),
              0u);
    EXPECT_EQ(dir.read("plain"), "a file");
}

// A sheet has rows 0 to 65535: the header and 65,535 measurement rows. A
// grid of more is refused before anything is written, in either view; the
// HTML table has no such limit.
TEST_F(TableExportTest, XlsBeyondTheSheetIsRefusedWithTheLimitAndHtmlNamed) {
    struct Case {
        bool reduced;
        int filter;
        int rows;  // data rows
        bool written;
    } cases[] = {
        {false, saveFilterIndex(FormatId::Xls), 65535, true},
        {false, saveFilterIndex(FormatId::Xls), 65536, false},
        {true, saveFilterIndex(FormatId::Xls, true), 65535, true},
        {true, saveFilterIndex(FormatId::Xls, true), 65536, false},
        {false, saveFilterIndex(FormatId::Html), 65536, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + " rows, filter " + std::to_string(c.filter) +
                     (c.reduced ? " reduced" : ""));
        ed.StringGrid.setRowCount(c.rows + 1);
        ed.StringGrid.enabled = true;
        ed.StringGrid.setCell(ColPoint, 1, "first");
        ed.StringGrid.setCell(ColPoint, c.rows, "last");
        ed.ReducedView = c.reduced;
        ed.Modified = true;
        ed.Saved = false;
        ui.messages.clear();
        const std::string name = c.filter == saveFilterIndex(FormatId::Html, c.reduced) ? "t.htm" : "t.xls";
        dir.write(name, "old table");
        ASSERT_EQ(save(c.filter, name), c.written);
        EXPECT_EQ(ed.Modified, !c.written);
        std::string bytes = dir.read(name);
        if (c.written) {
            EXPECT_NE(bytes.find("last"), std::string::npos);
            if (name == "t.xls") {
                // Every cell of every row in its record.
                EXPECT_EQ(bytes.size(), 12 + size_t(c.rows + 1) * 10 * 12 + 4 + [&] {
                              size_t text = 0;
                              for (int col = 0; col < 10; ++col)
                                  for (int r = 0; r <= c.rows; ++r) text += cp1251Length(ed.StringGrid.cell(col, r));
                              return text;
                          }());
                // The last row under its own index: nothing wrapped, nothing lost.
                EXPECT_NE(bytes.find(xlsCell(c.rows, 1, "last")), std::string::npos);
            }
            EXPECT_TRUE(ui.messages.empty());
        } else {
            EXPECT_EQ(bytes, "old table");
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].title, "Ошибка...");
            EXPECT_EQ(ui.messages[0].text, "Файл " + (dir.path() / name).string() +
                                               " не записан: таблица XLS вмещает не более 65535 строк измерений, а их " +
                                               std::to_string(c.rows) +
                                               ". Сохраните таблицу в формате HTML (\"Файл - экспорт в *.htm\").");
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
        fs::remove(dir.path() / name);
    }
}

// A spreadsheet program reads the file back: LibreOffice, headless, to CSV;
// a small table, and the largest one the file can hold.
TEST_F(TableExportTest, LibreOfficeReadsTheXlsCells) {
    const char* office = nullptr;
    for (const char* name : {"soffice", "libreoffice"}) {
        std::string probe = std::string("command -v ") + name + " >/dev/null 2>&1";
        if (std::system(probe.c_str()) == 0) {
            office = name;
            break;
        }
    }
    if (!office) GTEST_SKIP() << "LibreOffice (soffice) is not installed; the XLS file is not read back";

    grid({{"ST1", "", "", "", "", "", "1.500", "станция", ""},
          {"101", "лево", "123.45300", "90.12340", "45.678", "1.600", "-", "пикет", std::string(300, 'z')}});
    ASSERT_TRUE(save(saveFilterIndex(FormatId::Xls), "t.xls"));
    // The largest sheet the file can hold: the header and 65,535 rows.
    TextGrid small = ed.StringGrid;
    ed.StringGrid.setRowCount(kXlsMaxRows);
    ed.StringGrid.setCell(ColNumber, kXlsMaxRows - 1, "65535");
    ed.StringGrid.setCell(ColPoint, kXlsMaxRows - 1, "last");
    ASSERT_TRUE(save(saveFilterIndex(FormatId::Xls), "big.xls"));
    ed.StringGrid = small;
    // Its own profile folder, so a user's running LibreOffice is not disturbed;
    // a converter that hangs fails the test instead of the whole run.
    std::string command = "timeout 180 " + std::string(office) + " -env:UserInstallation=file://" + (dir.path() / "profile").string() +
                          " --headless --convert-to csv --outdir " + dir.path().string() + " " +
                          (dir.path() / "t.xls").string() + " " + (dir.path() / "big.xls").string() +
                          " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::string csv = dir.read("t.csv");
    ASSERT_FALSE(csv.empty()) << "LibreOffice wrote no CSV";
    std::vector<std::string> lines;
    for (size_t at = 0; at < csv.size();) {
        size_t end = csv.find('\n', at);
        if (end == std::string::npos) end = csv.size();
        std::string line = csv.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        at = end + 1;
    }
    ASSERT_GE(lines.size(), 3u);
    // Latin texts only: the file names no code page, so Cyrillic depends on
    // the reader's default.
    EXPECT_EQ(lines[1].substr(0, 4), "1,ST");
    EXPECT_NE(lines[1].find(",1.500,"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("2,101,"), std::string::npos) << lines[2];
    EXPECT_NE(lines[2].find(",123.45300,90.12340,45.678,1.600,-,"), std::string::npos) << lines[2];
    EXPECT_NE(lines[2].find("," + std::string(255, 'z')), std::string::npos) << lines[2];
    EXPECT_EQ(lines[2].find(std::string(256, 'z')), std::string::npos);

    // Every row of the largest sheet, the last one in its place.
    std::string big = dir.read("big.csv");
    ASSERT_FALSE(big.empty()) << "LibreOffice wrote no CSV for the largest sheet";
    size_t lastLine = big.rfind('\n', big.size() - 2) + 1;
    EXPECT_EQ(std::count(big.begin(), big.end(), '\n'), kXlsMaxRows);
    EXPECT_EQ(big.substr(lastLine, 11), "65535,last,");
}

}  // namespace
}  // namespace ostrel
