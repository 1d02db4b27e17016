// The measurement grid as an HTML page: one table cell per grid cell, one
// element per line, Windows-1251, CR LF.
//
//   <td nowrap bgcolor=#FFFFFF><font face=arial size=1>101</td>
//
// Headers and row numbers are grey and bold, point names plain, the status
// red and everything else navy; data rows take the grid's colours. The font
// and bold elements stay unclosed, as the page has always been written.
// Cell texts are escaped, so a name read from a file cannot add markup.
#include "formats/html.h"

#include <string>
#include <vector>

#include "core/codec.h"
#include "core/document.h"
#include "core/files.h"
#include "core/saveframe.h"
#include "formats/writers.h"

namespace ostrel {

namespace {

constexpr std::string_view kHead[] = {
    R"(<meta http-equiv=content-type content="text/html; charset=windows-1251">)",
    R"(<table border=1 bordercolor=gray width="100%" cellspacing=0 cellpadding=0 style="border-collapse:collapse">)",
    "<tr>",
};
constexpr std::string_view kRowEnd = "</tr>";
constexpr std::string_view kRowStart = "<tr>";
constexpr std::string_view kTail = "</table><p>";

// Cell lines: the part before the colour (if any), the part between colour and
// text, and the closing part.
constexpr std::string_view kHeaderCell = "<td nowrap align=center bgcolor=#D4D0C8><font face=arial size=1><B>";
constexpr std::string_view kCellStart = "<td nowrap bgcolor=#";
constexpr std::string_view kPointAfterColour = "><font face=arial size=1>";
constexpr std::string_view kStatusAfterColour = " align=center><font color=red face=arial size=1>";
constexpr std::string_view kOtherAfterColour = " align=center><font color=navy face=arial size=1>";
constexpr std::string_view kCellEnd = "</td>";

constexpr unsigned kOddRowColour = 0xFFFFFF;  // white, as the platform stores it

// "RRGGBB" of a colour stored with red in the lowest byte.
std::string hexColour(unsigned colour) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (int shift : {0, 8, 16}) {
        unsigned byte = (colour >> shift) & 0xFF;
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xF];
    }
    return text;
}

// How many bytes at the start of a cell go into the page as they stand:
// ASCII other than the three characters that start or end markup.
size_t plainPrefix(std::string_view cell) {
    size_t plain = 0;
    while (plain < cell.size()) {
        unsigned char c = static_cast<unsigned char>(cell[plain]);
        if (c >= 0x80 || c == '&' || c == '<' || c == '>') break;
        ++plain;
    }
    return plain;
}

// A column's last cell text that had to be converted, and what it became:
// faces, statuses and many names repeat from row to row.
struct ConvertedCell {
    std::string text, bytes;
};

// Appends the cell text for the page: "-" for an empty cell, the three
// characters that start or end markup escaped, the rest in the code page.
// Most cells are plain and copied whole; `last` remembers the column's last
// converted text. The three characters are ASCII and never part of a UTF-8
// sequence, so the text between them is converted piece by piece.
void appendCellText(std::string& out, std::string_view cell, ConvertedCell& last) {
    if (cell.empty()) {
        out += '-';
        return;
    }
    const size_t plain = plainPrefix(cell);
    if (plain == cell.size()) {
        out += cell;
        return;
    }
    if (cell == last.text) {
        out += last.bytes;
        return;
    }
    const size_t start = out.size();
    size_t from = 0;
    for (size_t i = plain; i < cell.size(); ++i) {
        std::string_view entity;
        switch (cell[i]) {
        case '&': entity = "&amp;"; break;
        case '<': entity = "&lt;"; break;
        case '>': entity = "&gt;"; break;
        default: continue;
        }
        appendToCp1251(out, cell.substr(from, i - from));
        out += entity;
        from = i + 1;
    }
    appendToCp1251(out, cell.substr(from));
    last.text.assign(cell);
    last.bytes.assign(out, start);
}

// The markup of a row of one kind (header, or data in one colour) between
// its cell texts: column 0 opens with the grey header cell; every later
// column's text follows the end of the cell before and its own start, put
// together once so that a row is its texts and one piece of markup between
// each two.
struct RowMarkup {
    std::vector<std::string> before;  // before[c], c >= 1: "</td>\r\n" and column c's start

    // A data row in `colour`.
    RowMarkup(int cols, unsigned colour) {
        const std::string start = std::string(kCellStart) + hexColour(colour);
        for (int c = 0; c < cols; ++c) {
            std::string_view after = c == ColPoint    ? kPointAfterColour
                                     : c == ColStatus ? kStatusAfterColour
                                                      : kOtherAfterColour;
            before.push_back(std::string(kCellEnd) + "\r\n" + start + std::string(after));
        }
    }
    // The header row: every cell grey.
    explicit RowMarkup(int cols)
        : before(size_t(cols), std::string(kCellEnd) + "\r\n" + std::string(kHeaderCell)) {}
};

}  // namespace

std::string htmlTarget(std::string_view path) {
    // A device, a FIFO or a standard stream has no extension to replace.
    if (writesInPlace(std::string(path))) return std::string(path);
    std::string_view name = fileNamePart(path);
    size_t nameStart = path.size() - name.size();
    size_t dot = path.rfind('.');
    if (dot != std::string_view::npos && dot >= nameStart) path = path.substr(0, dot);
    return std::string(path) + ".htm";
}

bool SaveHTML(const WriteInput& in) {
    if (in.output.fileName.empty()) return false;
    SaveTarget output = in.output;
    output.fileName = htmlTarget(in.output.fileName);
    bool written = false;
    {
        SaveFrame frame(output, in.options);
        if (frame.ok()) {
            const TextGrid& g = in.doc.StringGrid;
            for (std::string_view head : kHead) frame.line(head);
            const int rows = g.rowCount();
            const int cols = g.colCount();
            const RowMarkup header(cols);
            const RowMarkup station(cols, in.colours ? in.colours->ColorSt : kDefaultColorSt);
            const RowMarkup odd(cols, kOddRowColour);
            const RowMarkup even(cols, in.colours ? in.colours->ColorRow : kDefaultColorRow);
            const std::string rowEnd = std::string(kCellEnd) + "\r\n" + std::string(kRowEnd) + "\r\n";
            const std::string rowEndAndNext = rowEnd + std::string(kRowStart) + "\r\n";
            std::vector<std::string_view> cells(static_cast<size_t>(cols));
            std::vector<ConvertedCell> converted(static_cast<size_t>(cols));
            for (int r = 0; r < rows; ++r) {
                g.rowViews(r, cells);
                const RowMarkup& markup = r == 0                         ? header
                                          : cells[ColStatus] == kStation ? station
                                          : r % 2                        ? odd
                                                                         : even;
                std::string& out = frame.out();
                out += kHeaderCell;
                appendCellText(out, cells[0], converted[0]);
                for (int c = 1; c < cols; ++c) {
                    out += markup.before[size_t(c)];
                    appendCellText(out, cells[size_t(c)], converted[size_t(c)]);
                }
                out += r + 1 < rows ? rowEndAndNext : rowEnd;
                frame.rowDone(r);
            }
            frame.line(kTail);
            written = frame.finish();
        }
    }
    return written;
}

}  // namespace ostrel
