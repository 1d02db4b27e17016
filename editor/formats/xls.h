#pragma once

#include <string>

namespace ostrel {

class TextGrid;
struct WriteInput;

// The most rows a sheet of this file can have: row indexes are words, so
// rows 0 (the header) to 65535. Spreadsheet programs read every one of them.
inline constexpr int kXlsMaxRows = 65536;

// The bytes of a spreadsheet file holding every cell of `grid`, header row
// included, as text, column by column. Rows past kXlsMaxRows are left out.
std::string XlsBytes(const TextGrid& grid);

// Writes the measurement grid to the output file as a spreadsheet file,
// replacing any file of that name. The protocol, the caption and
// LastSaveName stay as they were. False when the file could not be written
// (the error has been shown); a grid of more rows than a sheet holds is
// refused before anything is written, with a message that names the limit
// and points to the HTML table.
bool SaveXLS(const WriteInput& input);

}  // namespace ostrel
