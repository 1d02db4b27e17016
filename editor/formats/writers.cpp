#include "formats/writers.h"

#include <array>

namespace ostrel {

namespace {

constexpr int positionIn(const Format& f, bool reducedView) {
    return reducedView ? f.reducedPosition : f.savePosition;
}

constexpr size_t entryCount(bool reducedView) {
    size_t n = 0;
    for (const Format& f : kFormats)
        if (positionIn(f, reducedView) > 0) ++n;
    return n;
}

// The save entries of a view in the dialog's order, made once by the compiler.
template <bool ReducedView>
constexpr auto makeWriterTable() {
    std::array<WriterEntry, entryCount(ReducedView)> table{};
    for (const Format& f : kFormats) {
        int position = positionIn(f, ReducedView);
        if (position > 0)
            table[size_t(position - 1)] = {position,        f.saveDescription, f.savePattern,
                                           f.saveExtension, f.writerName,      f.save,
                                           f.variant,       f.writesPoints,     f.reports};
    }
    return table;
}

constexpr auto kNormal = makeWriterTable<false>();
// While columns 4 and 5 hold horizontal distance and height difference, only
// the writers that understand them are offered.
constexpr auto kReduced = makeWriterTable<true>();

}  // namespace

std::span<const WriterEntry> writerTable(bool reducedView) {
    if (reducedView) return kReduced;
    return kNormal;
}

const WriterEntry* findWriter(bool reducedView, int filterIndex) {
    for (const auto& e : writerTable(reducedView))
        if (e.filterIndex == filterIndex) return &e;
    return nullptr;
}

std::string saveFilterText(bool reducedView) {
    std::string text;
    for (const auto& e : writerTable(reducedView)) {
        if (!text.empty()) text += '|';
        text += e.description;
        text += '|';
        text += e.pattern;
    }
    return text;
}

}  // namespace ostrel
