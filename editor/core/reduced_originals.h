// Columns 4 and 5 of the measurement grid as they were before the switch to
// the reduced view, so that switching back gives the very texts the rows had
// rather than values computed back from the reduced ones. The document holds
// one; the conversions of edit/reduced fill and read it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

class ReducedOriginals {
public:
    // Remembers the texts of a row the switch converted. `cells` are the
    // row's cells after the switch (all columns).
    void keep(std::span<const std::string_view> cells, std::string_view angle,
              std::string_view distance);
    // Called once the pass is over; `zenith` tells the variant it used.
    void seal(bool zenith);
    // The texts a row had, when its content is still the one the switch left
    // and the way back uses the same variant; each kept row is given once.
    bool take(std::span<const std::string_view> cells, bool zenith, std::string_view& angle,
              std::string_view& distance);
    void clear();
    bool empty() const { return m_entries.empty(); }

private:
    struct Entry {
        std::uint64_t fingerprint;
        std::uint32_t offset;  // of the angle text in m_texts; the distance follows it
        std::uint16_t angleSize;
        std::uint16_t distanceSize;  // kTaken once the row had its texts back
    };
    static constexpr std::uint16_t kTaken = 0xFFFF;
    std::vector<Entry> m_entries;  // sorted by fingerprint, then grid order, once sealed
    std::string m_texts;
    bool m_zenith = true;
};

// Hint of the tool-bar button that opens the popup with the two commands.
}  // namespace ostrel
