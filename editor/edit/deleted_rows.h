// The rows that the delete command removed one by one, kept for restoring.
// One buffer per grid; its capacity is the "UndoCount" setting.
#pragma once

#include <string>
#include <vector>

namespace ostrel {

class DeletedRowsBuffer {
public:
    explicit DeletedRowsBuffer(int capacity = 10) : m_capacity(capacity) {}

    int capacity() const { return m_capacity; }
    void setCapacity(int capacity) { m_capacity = capacity; }
    int count() const { return int(m_rows.size()); }
    const std::vector<std::vector<std::string>>& rows() const { return m_rows; }

    // Every stored text becomes empty and the count 0.
    void clear() { m_rows.clear(); }

private:
    int m_capacity;
    std::vector<std::vector<std::string>> m_rows;
};

}  // namespace ostrel
