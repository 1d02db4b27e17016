#pragma once

#include <string>

namespace ostrel {

class Editor;
class TextGrid;

// The bytes of a spreadsheet file holding every cell of `grid`, header row
// included, as text, column by column.
std::string XlsBytes(const TextGrid& grid);

// Writes `grid` to `fileName` as a spreadsheet file, replacing any file of
// that name. The protocol, the caption and LastSaveName stay as they were.
// False when the file could not be written (the error has been shown).
bool SaveXLS(Editor& editor, const TextGrid& grid, const std::string& fileName);

// The save-dialog writer: the measurement grid to SaveFileName.
void SaveXLS(Editor& editor);

}  // namespace ostrel
