#include "core/files.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sys/mman.h>
#include <sys/stat.h>

namespace ostrel {

void adviseHugePages(const void* data, size_t size) {
    // Only whole 2 MB pages inside the block; smaller blocks are left alone.
    constexpr uintptr_t kHuge = uintptr_t(2) << 20;
    uintptr_t from = (reinterpret_cast<uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
    uintptr_t to = (reinterpret_cast<uintptr_t>(data) + size) & ~(kHuge - 1);
    if (to > from) (void)::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

bool readWholeFile(const std::string& path, std::string& bytes, std::string* error) {
    bytes.clear();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        if (error) *error = std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(f);
        if (error) *error = std::strerror(EISDIR);
        return false;
    }
    if (st.st_size > 0) {
        bytes.reserve(size_t(st.st_size));
        adviseHugePages(bytes.data(), bytes.capacity());
    }
    char buf[1 << 16];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
    bool failed = std::ferror(f);
    int err = errno;
    std::fclose(f);
    if (failed) {
        if (error) *error = std::strerror(err);
        bytes.clear();
        return false;
    }
    return true;
}

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    // Measurement files have lines of 40 to 120 bytes; a guess saves regrowth.
    lines.reserve(text.size() / 48 + 1);
    adviseHugePages(lines.data(), lines.capacity() * sizeof(std::string_view));
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        auto* nl = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        const char* limit = nl ? nl : end;
        auto* cr = static_cast<const char*>(std::memchr(p, '\r', size_t(limit - p)));
        if (cr) {
            lines.emplace_back(p, size_t(cr - p));
            p = cr + 1;
            if (p < end && *p == '\n') ++p;
        } else {
            lines.emplace_back(p, size_t(limit - p));
            p = nl ? nl + 1 : end;
        }
    }
    return lines;
}

std::string extensionOf(std::string_view name) {
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return {};
    return std::string(trimRight(name.substr(dot)));
}

std::string_view fileNamePart(std::string_view path) {
    size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view trimRight(std::string_view name) {
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    return name;
}

std::string_view trimLeft(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    return text;
}

std::string_view trim(std::string_view text) { return trimRight(trimLeft(text)); }

}  // namespace ostrel
