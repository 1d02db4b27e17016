/*
 * Checks at compile time that the dialog positions and the fields of each row of kFormats agree,
 * and answers the dialogs' and the command line's lookups by scanning kFormats and kOpenEntries in
 * order, so the first matching row wins.
 */
#include "formats/format_table.h"

namespace ostrel {

namespace {

// Each position of each dialog names one row, and the positions run from 1
// without a gap: the dialogs count on it.
constexpr bool positionsAreComplete(bool reducedView) {
    int count = 0;
    for (const Format& f : kFormats)
        if ((reducedView ? f.reducedPosition : f.savePosition) > 0) ++count;
    // Positions 1, 2 and 4 give a count of 3; position 3 then matches no row and the check fails.
    for (int position = 1; position <= count; ++position) {
        int rows = 0;
        for (const Format& f : kFormats)
            if ((reducedView ? f.reducedPosition : f.savePosition) == position) ++rows;
        if (rows != 1) return false;
    }
    return true;
}
static_assert(positionsAreComplete(false) && positionsAreComplete(true));

// A row with a save entry has a writer, and a reader row says how it reads.
constexpr bool rowsAreWhole() {
    for (const Format& f : kFormats) {
        if ((f.savePosition > 0) != (f.save != nullptr)) return false;
        // A reduced-view save entry needs a normal save entry as well.
        if (f.reducedPosition > 0 && f.savePosition == 0) return false;
        bool reads = f.load || f.readText;
        if (reads != (f.open != OpenEntry::None)) return false;
        if (reads && f.fuzzTargets.empty()) return false;
    }
    return true;
}
static_assert(rowsAreWhole());

}  // namespace

const Format* formatAtSavePosition(bool reducedView, int index) {
    // Unoffered rows hold position 0, so index 0 would otherwise match the first of them.
    if (index < 1) return nullptr;
    for (const Format& f : kFormats)
        if ((reducedView ? f.reducedPosition : f.savePosition) == index) return &f;
    return nullptr;
}

const Format* formatNamed(std::string_view name) {
    for (const Format& f : kFormats)
        if (f.name == name) return &f;
    return nullptr;
}

OpenEntry openEntryNamed(std::string_view name) {
    for (const auto& e : kOpenEntries)
        if (e.name == name) return e.entry;
    return OpenEntry::None;
}

const Format* readerFor(std::string_view extension, OpenEntry entry) {
    // Under Topcon, ".txt" reaches the GTS row here; under Sokkia, ".dat" falls through to the M5
    // row's extensions.
    if (entry != OpenEntry::None) {
        for (const Format& f : kFormats)
            if (f.open == entry && listHolds(f.entryExtensions, extension)) return &f;
    }
    for (const Format& f : kFormats)
        if (listHolds(f.extensions, extension)) return &f;
    return nullptr;
}

std::string openFilterText() {
    std::string text;
    for (const auto& e : kOpenEntries) {
        text += e.description;
        // A "|" follows each pattern too, the last one included.
        text += '|';
        text += e.pattern;
        text += '|';
    }
    return text;
}

}  // namespace ostrel
