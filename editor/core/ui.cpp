/*
 * Turns a progress position and maximum into a clamped whole percentage and its display text.
 */
#include "core/ui.h"

#include "core/numbers.h"

namespace ostrel {

int progressPercent(long long position, long long max) {
    if (max <= 0) return 0;
    if (position > max) position = max;
    if (position < 0) position = 0;
    // Truncates, not rounds: 2 of 3 gives 66.
    return int((position * 100) / max);
}

std::string progressText(int percent) { return formatInt(percent) + " %"; }

}  // namespace ostrel
