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

#include "core/codec.h"
#include "core/editor.h"
#include "core/files.h"
#include "core/saveframe.h"
#include "core/settings.h"
#include "core/shell.h"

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

// Appends the cell text for the page: "-" for an empty cell, the three
// characters that start or end markup escaped. They are ASCII and never part
// of a UTF-8 sequence, so the text between them is converted piece by piece.
void appendCellText(std::string& out, std::string_view cell) {
    if (cell.empty()) {
        out += '-';
        return;
    }
    size_t from = 0;
    for (size_t i = 0; i < cell.size(); ++i) {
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
}

}  // namespace

std::string htmlTarget(std::string_view path) {
    std::string_view name = fileNamePart(path);
    size_t nameStart = path.size() - name.size();
    size_t dot = path.rfind('.');
    if (dot != std::string_view::npos && dot >= nameStart) path = path.substr(0, dot);
    return std::string(path) + ".htm";
}

void SaveHTML(Editor& ed) {
    if (ed.SaveFileName.empty()) return;
    // The frame writes to SaveFileName; the caller's name comes back afterwards.
    std::string chosen = ed.SaveFileName;
    ed.SaveFileName = htmlTarget(chosen);
    {
        SaveFrame frame(ed, SaveOptions{.reports = false});
        if (frame.ok()) {
            const TextGrid& g = frame.grid();
            for (std::string_view head : kHead) frame.line(head);
            const std::string station = hexColour(ed.Shell ? ed.Shell->ColorSt : kDefaultColorSt);
            const std::string odd = hexColour(kOddRowColour);
            const std::string even = hexColour(ed.Shell ? ed.Shell->ColorRow : kDefaultColorRow);
            const int rows = g.rowCount();
            for (int r = 0; r < rows; ++r) {
                const std::string& colour =
                    g.cell(ColStatus, r) == kStation ? station : (r % 2 ? odd : even);
                for (int c = 0; c < g.colCount(); ++c) {
                    std::string& out = frame.out();
                    if (r == 0 || c == 0) {
                        out += kHeaderCell;
                    } else {
                        out += kCellStart;
                        out += colour;
                        out += c == ColPoint ? kPointAfterColour
                                             : c == ColStatus ? kStatusAfterColour : kOtherAfterColour;
                    }
                    appendCellText(out, g.cell(c, r));
                    out += kCellEnd;
                    out += "\r\n";
                    frame.rowDone(r);
                }
                if (r + 1 < rows) {
                    frame.line(kRowEnd);
                    frame.line(kRowStart);
                } else {
                    frame.line(kRowEnd);
                }
            }
            frame.line(kTail);
            frame.finish();
        }
    }
    ed.SaveFileName = chosen;
}

}  // namespace ostrel
