// The grid's colours: the station rows, the current cell and the even data
// rows, as the window shows them and the HTML table writes them.
#pragma once

#include <cstdint>

namespace ostrel {

// A colour as the platform's 32-bit value: red in the lowest byte, then green, then blue.
constexpr std::uint32_t colorValue(int red, int green, int blue) {
    return std::uint32_t(red) | std::uint32_t(green) << 8 | std::uint32_t(blue) << 16;
}
constexpr int redOf(std::uint32_t c) { return int(c & 0xff); }
constexpr int greenOf(std::uint32_t c) { return int(c >> 8 & 0xff); }
constexpr int blueOf(std::uint32_t c) { return int(c >> 16 & 0xff); }

inline constexpr std::uint32_t kDefaultColorSt = colorValue(174, 255, 174);   // light green
inline constexpr std::uint32_t kDefaultColorCur = colorValue(255, 255, 196);  // light yellow
inline constexpr std::uint32_t kDefaultColorRow = colorValue(238, 238, 238);  // light grey

struct GridColours {
    std::uint32_t ColorSt = kDefaultColorSt;    // station rows
    std::uint32_t ColorCur = kDefaultColorCur;  // the current cell
    std::uint32_t ColorRow = kDefaultColorRow;  // even data rows
};

}  // namespace ostrel
