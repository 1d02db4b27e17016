#include "core/framing.h"

#include <algorithm>

namespace tachlink {

namespace {

enum Profile { Leica = 0, Nikon, Sokkia, TrimbleM3, Trimble3600, Terminal };

constexpr char kSub = '\x1a';  // end of a file
constexpr char kStx = '\x02';
constexpr char kEtx = '\x03';
// STX travels as 02 0D 0A; ETX with five more bytes.
constexpr std::size_t kStxLength = 3;
constexpr std::size_t kEtxLength = 6;
// The Leica acknowledgement request, "w" and its line end.
constexpr std::size_t kLeicaRequestLength = 3;

int validOrFirst(int profile) { return validProfile(profile) ? profile : 0; }

// Removes `length` bytes from `at` on; answers how many were missing at the
// end of `s`.
std::size_t eraseFrom(std::string& s, std::size_t at, std::size_t length) {
    const std::size_t available = std::min(length, s.size() - at);
    s.erase(at, available);
    return length - available;
}

// The longest end of `s` that is the start of `marker` without being all of
// it.
std::size_t markerStartAtEnd(std::string_view s, std::string_view marker) {
    for (std::size_t n = std::min(s.size(), marker.size() - 1); n > 0; --n)
        if (s.substr(s.size() - n) == marker.substr(0, n)) return n;
    return 0;
}

}  // namespace

std::string receiveExtension(int profile) {
    const std::string_view filter = kReceiveFilters[validOrFirst(profile)];
    std::string_view pattern = filter.substr(filter.find('|') + 1);
    pattern = pattern.substr(0, pattern.find_first_of(";|"));
    if (!pattern.empty() && pattern.front() == '*') pattern.remove_prefix(1);
    return std::string(pattern);
}

std::string_view sendStart(int profile) {
    if (validOrFirst(profile) == Sokkia) return std::string_view("\x02\r\n", 3);
    return {};
}

std::string_view sendTrailer(int profile) {
    switch (validOrFirst(profile)) {
        case Nikon:
        case TrimbleM3:
            return std::string_view("\x1a\r\n", 3);
        case Sokkia:
            return std::string_view("\x03\r\n", 3);
        case Trimble3600:
            return kTrimbleEndMarker;
        default:
            return {};
    }
}

std::string sendLine(int profile, std::string_view line) {
    std::string out = validOrFirst(profile) == Nikon ? CleanNikonLine(line) : std::string(line);
    out += "\r\n";
    return out;
}

std::string CleanNikonLine(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    for (char c : line) {
        if (c == ' ') continue;
        out += (c == ';' || c == '\t') ? ',' : c;
    }
    return out;
}

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
        if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
    }
    return lines;
}

ReceiveFramer::ReceiveFramer(int profile) : m_profile(validOrFirst(profile)) {}

std::string ReceiveFramer::flush() {
    std::string held;
    held.swap(m_held);
    return held;
}

ReceiveFramer::Result ReceiveFramer::feed(std::string_view chunk) {
    Result r;
    std::string s(chunk);

    // The rest of a control sequence that the previous chunk began.
    const std::size_t skipped = std::min(m_skip, s.size());
    s.erase(0, skipped);
    m_skip -= skipped;

    switch (m_profile) {
        case Leica: {
            s.insert(0, m_held);
            m_held.clear();
            // The instrument asks between records: a "w" that begins a line.
            // One inside a record (a code or remark word) is data.
            bool lineStart = m_lineStart;
            bool requested = false;
            for (std::size_t i = 0; i < s.size();) {
                if (lineStart && s[i] == 'w') {
                    r.acknowledge = true;
                    requested = true;
                    m_skip = eraseFrom(s, i, kLeicaRequestLength);
                    continue;  // the request's line end has gone with it
                }
                lineStart = s[i] == '\r' || s[i] == '\n';
                ++i;
            }
            // Nothing from the marker on is written; what came before it is
            // the instrument's last data and stays.
            const std::size_t marker = std::min(s.find(kLeicaEndMarker), s.find(kSub));
            if (marker != std::string::npos) {
                r.end = true;
                s.erase(marker);
            } else {
                const std::size_t held = markerStartAtEnd(s, kLeicaEndMarker);
                m_held = s.substr(s.size() - held);
                s.erase(s.size() - held);
            }
            // Where the next chunk (after the held bytes) begins.
            if (!s.empty())
                m_lineStart = s.back() == '\r' || s.back() == '\n';
            else if (requested)
                m_lineStart = true;
            break;
        }
        case Nikon: {
            const std::size_t sub = s.find(kSub);
            if (sub != std::string::npos) {
                r.end = true;
                s.erase(sub, 1);
            }
            break;
        }
        case Sokkia: {
            const std::size_t stx = s.find(kStx);
            if (stx != std::string::npos) m_skip = eraseFrom(s, stx, kStxLength);
            const std::size_t etx = s.find(kEtx);
            if (etx != std::string::npos) {
                r.end = true;
                m_skip = eraseFrom(s, etx, kEtxLength);
            }
            break;
        }
        case TrimbleM3:
        case Trimble3600: {
            if (m_profile == TrimbleM3) {
                const std::size_t sub = s.find(kSub);
                if (sub != std::string::npos) {
                    r.end = true;
                    s.erase(sub, 1);
                }
            }
            // "END\r\n" stays in the data; the tail of the previous chunk
            // finds it when a border cuts it.
            const std::string joined = m_tail + s;
            if (joined.find(kTrimbleEndMarker) != std::string::npos) r.end = true;
            const std::size_t keep = std::min(joined.size(), kTrimbleEndMarker.size() - 1);
            m_tail = joined.substr(joined.size() - keep);
            break;
        }
        default:
            break;
    }
    r.data = std::move(s);
    return r;
}

}  // namespace tachlink
