// The rows that the delete command removed one by one, kept for restoring.
// One buffer per grid; its capacity is the "UndoCount" setting.
//
// Slot 0 holds the oldest stored row, slot count() - 1 the newest. A stored
// row keeps every column, column 0 included: the row number it had when it
// was deleted is the only record of where it goes back.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class DeletedRowsBuffer {
public:
    // No slots until fit() gives it a capacity.
    DeletedRowsBuffer() = default;

    // Number of slots, the capacity.
    int slotCount() const { return int(m_slots.size()); }
    int columns() const { return m_columns; }
    // Number of stored rows, 0 to slotCount().
    int count() const { return m_count; }
    bool empty() const { return m_count == 0; }
    bool full() const { return m_count >= slotCount(); }
    // The texts of slot i (columns() of them); every text is empty in a free slot.
    const std::vector<std::string>& slot(int i) const { return m_slots[size_t(i)]; }

    // Stores a row as the newest. When the buffer is full the oldest row is
    // dropped first. Missing columns are stored empty, extra ones are cut.
    void push(std::vector<std::string> row);
    // Takes the newest row out; nothing when the buffer is empty.
    std::optional<std::vector<std::string>> pop();
    // Every stored text becomes empty and the count 0; the slots stay.
    void clear();
    // Resizes to `capacity` slots of `columns` texts. When more rows are stored
    // than fit, the oldest are dropped; the rest keep their order and texts.
    void fit(int capacity, int columns);

private:
    std::vector<std::vector<std::string>> m_slots;
    int m_count = 0;
    int m_columns = 0;
};

// The gauge in the status line that shows how full a buffer is.
struct BufferGauge {
    int position = 0;  // count of the buffer the last delete or restore touched
    int maximum = 10;  // UndoCount
};

}  // namespace ostrel
