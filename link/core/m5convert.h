// Trimble M5 coordinate lines into the comma-separated point list that Nikon
// instruments take: name,X,Y,Z,code per point.
//
// An M5 point line ("For M5|", address block, line type, 27 characters of
// identification, three value blocks of 22 characters):
//   For M5|Adr     2|PI1 ST1                        |X           0.000 m   |Y ...
// In ".txt" files the identification is the name in 15 characters, then the
// code in 12; in ".dat" files the code right-aligned in 11, then the name
// right-aligned in 16. Only lines whose first value block is "X" become
// points; everything else is dropped.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tachlink {

inline constexpr std::string_view kM5Filter =
    "Trimble M3 (формат M5) (*.txt;*.dat)|*.txt;*.dat";

// The point line of one M5 line, or "" when the line is dropped. `dat`
// selects the ".dat" identification layout.
std::string convertM5Line(std::string_view line, bool dat);

// The whole conversion: every kept line followed by CR LF.
std::string convertM5(std::string_view text, bool dat);

// ASCII and Cyrillic capitals of a UTF-8 text in lower case; other bytes stay.
std::string lowerCaseName(std::string_view text);

// The output file for `source`: beside it, the file name in lower case with
// its extension replaced by "_" + n + ".txt", n the smallest number from 0 up
// for which `exists` says no.
std::string m5OutputName(const std::string& source,
                         const std::function<bool(const std::string&)>& exists);

}  // namespace tachlink
