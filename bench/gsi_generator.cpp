#include "gsi_generator.h"

#include <cstdio>

#include "random.h"

namespace ostrel::bench {

namespace {

// `value` right-aligned in `width` characters, padded with "0".
void appendPadded(std::string& out, uint64_t value, int width) {
    char buf[20];
    for (int i = width - 1; i >= 0; --i) {
        buf[i] = char('0' + value % 10);
        value /= 10;
    }
    out.append(buf, size_t(width));
}

// Eight data characters of a point name, right-aligned with leading "0".
void appendPointName(std::string& out, Random& rnd, long long line) {
    std::string name;
    switch (rnd.below(10)) {
    case 0:  // a station-like name
        name = "ST";
        appendPadded(name, rnd.below(1000), 3);
        break;
    case 1:  // a letter prefix and a number
        name.push_back(char('A' + rnd.below(26)));
        appendPadded(name, rnd.below(10000), 4);
        break;
    case 2:  // Cyrillic picket names are written in Windows-1251
        if (rnd.percent(30)) {
            name = "\xcf\xca";  // "ПК"
            appendPadded(name, rnd.below(1000), 3);
            break;
        }
        [[fallthrough]];
    default:  // plain running numbers
        appendPadded(name, uint64_t(line % 100000000), 8);
        break;
    }
    if (name.size() < 8) out.append(8 - name.size(), '0');
    out += name;
}

// DDDMMSSs with the degrees below `maxDeg`.
uint64_t angleData(Random& rnd, uint64_t minDeg, uint64_t maxDeg) {
    uint64_t deg = minDeg + rnd.below(maxDeg - minDeg);
    return ((deg * 100 + rnd.below(60)) * 100 + rnd.below(60)) * 10 + rnd.below(10);
}

void appendWord(std::string& out, const char* head, char sign, uint64_t data) {
    out.push_back(' ');
    out += head;
    out.push_back(sign);
    appendPadded(out, data, 8);
}

}  // namespace

std::string generateGsi8(long long lines, uint64_t seed, std::string_view lineEnd) {
    Random rnd(seed);
    std::string out;
    out.reserve(size_t(lines > 0 ? lines : 0) * 84);
    for (long long i = 1; i <= lines; ++i) {
        // Word 11: line number in the information field, then the point name.
        out += "11";
        appendPadded(out, uint64_t(i % 10000), 4);
        out.push_back('+');
        appendPointName(out, rnd, i);

        bool station = rnd.percent(4);  // set-up lines: heights only
        if (!station && rnd.percent(98)) {
            // A few instruments write negative directions.
            char sign = rnd.percent(5) ? '-' : '+';
            appendWord(out, "21.324", sign, angleData(rnd, 0, 360));
            if (rnd.percent(97)) appendWord(out, "22.324", '+', angleData(rnd, 60, 120));
        }
        if (!station && rnd.percent(95))
            appendWord(out, "31..00", '+', 1000 + rnd.below(1500000));
        if (station || rnd.percent(93))
            appendWord(out, "87..10", '+', rnd.percent(80) ? 1500 : 500 + rnd.below(4500));
        if (station || rnd.percent(40)) appendWord(out, "88..10", '+', 1400 + rnd.below(400));
        out += lineEnd;
    }
    return out;
}

bool writeGsi8File(const std::string& path, long long lines, uint64_t seed, std::string_view lineEnd) {
    std::string bytes = generateGsi8(lines, seed, lineEnd);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

}  // namespace ostrel::bench
