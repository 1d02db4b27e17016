#include "core/reduced_originals.h"

#include <algorithm>
#include <cstdint>

namespace ostrel {

namespace {

// Every cell but the row number (column 0), which inserts and deletes above the row change.
std::uint64_t fingerprint(std::span<const std::string_view> cells) {
    std::uint64_t h = 14695981039346656037ull;  // FNV-1a
    for (size_t c = 1; c < cells.size(); ++c) {
        for (unsigned char b : cells[c]) h = (h ^ b) * 1099511628211ull;
        h = (h ^ 0x1Fu) * 1099511628211ull;  // a cell boundary, so "ab|c" is not "a|bc"
    }
    return h;
}

}  // namespace

void ReducedOriginals::keep(std::span<const std::string_view> cells, std::string_view angle,
                            std::string_view distance) {
    // Texts too long for the entry, or beyond what an offset can reach, are
    // left to the computation.
    if (angle.size() >= kTaken || distance.size() >= kTaken) return;
    if (m_texts.size() + angle.size() + distance.size() > UINT32_MAX) return;
    if (angle.empty() && distance.empty()) return;  // the way back gives "" too
    m_entries.push_back({fingerprint(cells), std::uint32_t(m_texts.size()),
                         std::uint16_t(angle.size()), std::uint16_t(distance.size())});
    m_texts += angle;
    m_texts += distance;
}

void ReducedOriginals::seal(bool zenith) {
    m_zenith = zenith;
    // Offsets grow with the rows, so equal fingerprints stay in grid order.
    std::sort(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
        return a.fingerprint != b.fingerprint ? a.fingerprint < b.fingerprint : a.offset < b.offset;
    });
    m_entries.shrink_to_fit();
    m_texts.shrink_to_fit();
}

bool ReducedOriginals::take(std::span<const std::string_view> cells, bool zenith,
                            std::string_view& angle, std::string_view& distance) {
    if (zenith != m_zenith) return false;
    std::uint64_t fp = fingerprint(cells);
    auto it = std::lower_bound(m_entries.begin(), m_entries.end(), fp,
                               [](const Entry& e, std::uint64_t v) { return e.fingerprint < v; });
    for (; it != m_entries.end() && it->fingerprint == fp; ++it) {
        if (it->distanceSize == kTaken) continue;
        std::string_view texts(m_texts);
        angle = texts.substr(it->offset, it->angleSize);
        distance = texts.substr(it->offset + it->angleSize, it->distanceSize);
        it->distanceSize = kTaken;
        return true;
    }
    return false;
}

void ReducedOriginals::clear() {
    m_entries.clear();
    m_entries.shrink_to_fit();
    m_texts.clear();
    m_texts.shrink_to_fit();
}

}  // namespace ostrel
