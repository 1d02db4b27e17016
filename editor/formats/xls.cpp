// The measurement grid as a spreadsheet file in the BIFF record format: a
// beginning-of-file record, one text-cell record per grid cell (column by
// column, each column from row 0 down, empty cells too) and an end-of-file
// record. Numbers are little-endian words; texts are Windows-1251 bytes.
//
//   04 02 0B 00  01 00 01 00  00 00 03 00  '1' '0' '1'    row 1, column 1, "101"
#include "formats/xls.h"

#include <algorithm>

#include "core/codec.h"
#include "core/document.h"
#include "core/numbers.h"
#include "core/saveframe.h"
#include "formats/writers.h"

namespace ostrel {

namespace {

// Beginning of file: record 0x0809, 8 data bytes, version 0, worksheet, two zero words.
constexpr unsigned char kBof[] = {0x09, 0x08, 0x08, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00};
// End of file: record 0x000A without data.
constexpr unsigned char kEof[] = {0x0A, 0x00, 0x00, 0x00};
constexpr unsigned kLabelRecord = 0x0204;  // text cell
constexpr unsigned kLabelHeader = 8;       // row, column, format, text length
// A text cell holds at most this many bytes; spreadsheet programs reject a
// file with a longer one, so a longer text is cut.
constexpr size_t kMaxText = 255;

void putWord(std::string& out, unsigned value) {
    out += char(value & 0xFF);
    out += char((value >> 8) & 0xFF);
}

}  // namespace

std::string XlsBytes(const TextGrid& grid) {
    std::string out(reinterpret_cast<const char*>(kBof), sizeof kBof);
    const int rows = std::min(grid.rowCount(), kXlsMaxRows);
    for (int c = 0; c < grid.colCount(); ++c) {
        for (int r = 0; r < rows; ++r) {
            std::string text = toCp1251(grid.cell(c, r));
            if (text.size() > kMaxText) text.resize(kMaxText);
            putWord(out, kLabelRecord);
            putWord(out, unsigned(kLabelHeader + text.size()));
            putWord(out, unsigned(r));
            putWord(out, unsigned(c));
            putWord(out, 0);  // format index
            putWord(out, unsigned(text.size()));
            out += text;
        }
    }
    out.append(reinterpret_cast<const char*>(kEof), sizeof kEof);
    return out;
}

bool SaveXLS(const WriteInput& in) {
    const TextGrid& grid = in.doc.StringGrid;
    const std::string& fileName = in.output.fileName;
    if (fileName.empty()) return false;
    if (grid.rowCount() > kXlsMaxRows) {
        // Half a table saved as if it were whole would be worse than none.
        in.output.ui.messageBox("Ошибка...",
                           "Файл " + fileName + " не записан: таблица XLS вмещает не более " +
                               formatInt(kXlsMaxRows - 1) + " строк измерений, а их " +
                               formatInt(grid.rowCount() - 1) +
                               ". Сохраните таблицу в формате HTML (\"Файл - экспорт в *.htm\").",
                           MsgIcon::Error, MsgButtons::Ok);
        return false;
    }
    SaveFrame frame(in.output, in.options);
    if (!frame.ok()) return false;
    frame.out() = XlsBytes(grid);
    return frame.finish();
}

}  // namespace ostrel
