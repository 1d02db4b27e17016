/*
 * Keeps a bounded stack of deleted rows in slots: push adds the newest at slot m_count and evicts
 * the oldest when full, pop takes the newest and blanks its slot, and fit resizes while keeping
 * the newest rows.
 */
#include "core/deleted_rows.h"

#include <algorithm>

namespace ostrel {

void DeletedRowsBuffer::push(std::vector<std::string> row) {
    // Until fit() gives it slots, the buffer stores nothing and pushed rows are dropped.
    if (m_slots.empty()) return;
    row.resize(size_t(m_columns));
    if (full()) {
        // The oldest row goes; the others move one slot down.
        std::rotate(m_slots.begin(), m_slots.begin() + 1, m_slots.begin() + m_count);
        --m_count;
    }
    m_slots[size_t(m_count)] = std::move(row);
    ++m_count;
}

std::optional<std::vector<std::string>> DeletedRowsBuffer::pop() {
    if (m_count == 0) return std::nullopt;
    --m_count;
    std::vector<std::string> row = std::move(m_slots[size_t(m_count)]);
    // The freed slot gets empty texts again, as slot() promises for free slots.
    m_slots[size_t(m_count)].assign(size_t(m_columns), std::string());
    return row;
}

void DeletedRowsBuffer::clear() {
    for (auto& s : m_slots) s.assign(size_t(m_columns), std::string());
    m_count = 0;
}

void DeletedRowsBuffer::fit(int capacity, int columns) {
    capacity = std::max(capacity, 0);
    columns = std::max(columns, 0);
    if (m_count > capacity) {
        int dropped = m_count - capacity;
        // With five rows stored and a capacity of 3, slots 0 and 1 (the oldest) go and the newest
        // three keep their order.
        m_slots.erase(m_slots.begin(), m_slots.begin() + dropped);
        m_count = capacity;
    }
    m_slots.resize(size_t(capacity));
    m_columns = columns;
    for (auto& s : m_slots) s.resize(size_t(columns));
}

}  // namespace ostrel
