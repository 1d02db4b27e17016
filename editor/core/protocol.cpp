#include "core/protocol.h"

#include "core/codec.h"
#include "core/numbers.h"

namespace ostrel {

namespace {

struct SuffixColumn {
    std::string_view suffix;
    int column;
};

// Which cell each field suffix leads to.
constexpr SuffixColumn kSuffixColumns[] = {
    {kSuffixPointName, 1},   {kSuffixHz, 3},          {kSuffixV, 4},
    {kSuffixDist, 5},        {kSuffixReflector, 6},   {kSuffixStationName, 1},
    {kSuffixInstrument, 7},
    // The reduced view's quantities, which the computed coordinates name.
    {" - проложение", 4},    {" - превышение", 5},
};

// 1-based position of `what` in `s`, 0 when absent.
long position(std::string_view s, std::string_view what) {
    size_t p = s.find(what);
    return p == std::string_view::npos ? 0 : long(p) + 1;
}

// `count` characters of `s` from the 1-based `index`: an index below 1 starts
// at the first character, a count below 1 gives nothing, the end clips.
std::string_view copy(std::string_view s, long index, long count) {
    long start = index < 1 ? 0 : index - 1;
    if (count <= 0 || start >= long(s.size())) return {};
    return s.substr(size_t(start), size_t(count));
}

}  // namespace

void Protocol::begin(std::string_view newCaption) {
    caption = std::string(newCaption);
    lines.clear();
}

std::string protocolLine(int row, std::string_view suffix) {
    // A big job has hundreds of thousands of these: one allocation each.
    constexpr std::string_view prefix = "№ п/п ";
    std::string line;
    line.reserve(prefix.size() + 11 + suffix.size());  // 11: "-2147483648"
    line += prefix;
    appendInt(line, row);
    line += suffix;
    return line;
}

void Protocol::add(int row, std::string_view suffix) { lines.push_back(protocolLine(row, suffix)); }

void Protocol::finish() {
    if (lines.empty()) {
        visible = false;
        return;
    }
    std::string count(kCountLinePrefix);
    appendInt(count, (long long)lines.size());
    lines.push_back(std::move(count));
    visible = true;
}

int protocolColumn(std::string_view suffix) {
    for (const auto& e : kSuffixColumns)
        if (e.suffix == suffix) return e.column;
    return 1;
}

ProtocolTarget protocolTarget(std::string_view line) {
    // Positions count characters of the single-byte text, not UTF-8 bytes.
    static const std::string prefix = toCp1251("№ п/п ");
    std::string text = toCp1251(line);
    long d = position(text, "-");
    long n = position(text, prefix);
    std::string_view rowText = copy(text, n + 6, d - n - 7);
    std::string_view suffix = copy(text, d - 1, long(text.size()) + 2);

    ProtocolTarget target;
    target.column = protocolColumn(fromCp1251(suffix));
    if (auto row = parseInt(rowText); row && *row >= -2147483647LL && *row <= 2147483647LL)
        target.row = int(*row);
    return target;
}

}  // namespace ostrel
