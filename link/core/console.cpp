#include "core/console.h"

#include "core/codec.h"

namespace tachlink {

namespace {

bool validUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t more = 0;
        if (c < 0x80) more = 0;
        else if (c >= 0xC2 && c <= 0xDF) more = 1;
        else if (c >= 0xE0 && c <= 0xEF) more = 2;
        else if (c >= 0xF0 && c <= 0xF4) more = 3;
        else return false;
        if (more > 0 && i + more >= s.size()) return false;
        for (std::size_t k = 1; k <= more; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += more + 1;
    }
    return true;
}

}  // namespace

std::string consoleText(std::string_view bytes) {
    if (validUtf8(bytes)) return std::string(bytes);
    // The editor keeps the byte Windows-1251 leaves undefined as a private
    // character so that a save writes it back; the console only displays, so
    // it shows the replacement character there.
    static constexpr std::string_view kReplacementCharacter = "\uFFFD";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (;;) {
        const std::size_t undefined = bytes.find(char(ostrel::kCp1251Undefined));
        ostrel::appendFromCp1251(out, bytes.substr(0, undefined));
        if (undefined == std::string_view::npos) break;
        out += kReplacementCharacter;
        bytes.remove_prefix(undefined + 1);
    }
    return out;
}

}  // namespace tachlink
