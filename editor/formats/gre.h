#pragma once

#include <string>
#include <string_view>

namespace ostrel {

class LoadFrame;
struct WriteInput;

// Reads the pending ".gre" file (either variant) into the measurement grid,
// reporting unreadable values in the import protocol.
void LoadGRE(LoadFrame& frame);

// Writes the measurement grid: the DOS variant for Variant::GreDos, the 3.x
// variant otherwise. True when the file was written.
bool SaveGRE(const WriteInput& input);

// "0" in front of t until it has n characters; a longer t is never cut.
std::string PadZeros(std::string_view t, size_t n);
// t without its first ".".
std::string DelPoint(std::string_view t);

}  // namespace ostrel
