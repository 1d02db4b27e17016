#pragma once

#include <string>
#include <string_view>

namespace ostrel {

struct WriteInput;

// Writes the measurement grid, header row included, as an HTML table coloured
// like the grid, to the output file with its extension replaced by ".htm". The
// protocol, the caption and LastSaveName stay as they were.
bool SaveHTML(const WriteInput& input);

// The file the HTML table goes to: `path` with its extension, if any,
// replaced by ".htm"; a device, FIFO or standard stream as it is.
std::string htmlTarget(std::string_view path);

}  // namespace ostrel
