#include "core/files.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ostrel {

void adviseHugePages(const void* data, size_t size) {
    // Only whole 2 MB pages inside the block; smaller blocks are left alone.
    constexpr uintptr_t kHuge = uintptr_t(2) << 20;
    uintptr_t from = (reinterpret_cast<uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
    uintptr_t to = (reinterpret_cast<uintptr_t>(data) + size) & ~(kHuge - 1);
    if (to > from) (void)::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

namespace {

// What a path that is not a regular file is, in the words of the messages.
const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "папка";
    if (S_ISFIFO(mode)) return "именованный канал";
    if (S_ISCHR(mode)) return "символьное устройство";
    if (S_ISBLK(mode)) return "блочное устройство";
    if (S_ISSOCK(mode)) return "сокет";
    return "не файл";
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

bool readWholeFile(const std::string& path, std::string& bytes, std::string* error) {
    bytes.clear();
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never
    // come; with it the open returns at once, and fstat tells what it is.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (fd < 0) {
        // A socket cannot be opened at all ("No such device or address"):
        // what it is says more.
        int err = errno;
        if (error) {
            if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
                *error = std::string(kNotRegularFile) + ": " + kindOf(st.st_mode);
            else
                *error = std::strerror(err);
        }
        return false;
    }
    if (::fstat(fd, &st) != 0) {
        int err = errno;
        ::close(fd);
        if (error) *error = std::strerror(err);
        return false;
    }
    // A FIFO or a socket would block or never end, a device such as /dev/zero
    // would fill the memory, a folder cannot be read: only regular files (a
    // link is followed to its file) are read.
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        if (error) *error = std::string(kNotRegularFile) + ": " + kindOf(st.st_mode);
        return false;
    }
    // A regular file is read as any other: without O_NONBLOCK, so a read
    // never stops short with EAGAIN (a file under a mandatory lock).
    if (int flags = ::fcntl(fd, F_GETFL); flags != -1) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // A byte-order mark that some editors put before UTF-8 text is no part of
    // any record: it is passed over, so every reader starts at the first record.
    char head[kByteOrderMark.size()];
    if (::pread(fd, head, sizeof head, 0) == ssize_t(sizeof head) &&
        std::string_view(head, sizeof head) == kByteOrderMark)
        (void)::lseek(fd, off_t(sizeof head), SEEK_SET);
    int err = 0;
    try {
        if (st.st_size > 0) {
            bytes.reserve(size_t(st.st_size));
            adviseHugePages(bytes.data(), bytes.capacity());
        }
        char buf[1 << 16];
        for (;;) {
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) err = errno;
            if (n <= 0) break;
            bytes.append(buf, size_t(n));
        }
    } catch (...) {
        ::close(fd);  // out of memory: the caller reports it
        bytes.clear();
        throw;
    }
    ::close(fd);
    if (err) {
        if (error) *error = std::strerror(err);
        bytes.clear();
        return false;
    }
    return true;
}

namespace {

// A "Name:   123 kB" value of /proc/meminfo in bytes; nothing when missing.
std::optional<unsigned long long> meminfoBytes(std::string_view meminfo, std::string_view name) {
    for (std::string_view line : splitLines(meminfo)) {
        if (line.size() <= name.size() || line.substr(0, name.size()) != name || line[name.size()] != ':')
            continue;
        unsigned long long kb = 0;
        bool any = false;
        for (char c : line.substr(name.size() + 1)) {
            if (c >= '0' && c <= '9') {
                kb = kb * 10 + unsigned(c - '0');
                any = true;
            } else if (any) {
                break;
            }
        }
        if (any) return kb * 1024;
    }
    return std::nullopt;
}

// The room a resource limit leaves above `used` bytes; nothing without a limit.
std::optional<unsigned long long> roomUnder(int resource, unsigned long long used) {
    struct rlimit limit {};
    if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
    return limit.rlim_cur > used ? limit.rlim_cur - used : 0;
}

}  // namespace

std::optional<unsigned long long> availableMemory() {
    std::optional<unsigned long long> room;
    auto take = [&room](std::optional<unsigned long long> r) {
        if (r && (!room || *r < *room)) room = r;
    };
    std::string text;
    if (readWholeFile("/proc/meminfo", text)) {
        auto available = meminfoBytes(text, "MemAvailable");
        if (available) take(*available + meminfoBytes(text, "SwapFree").value_or(0));
    }
    // The process's own limits: its address space and its data.
    unsigned long long pages[7] = {};
    if (readWholeFile("/proc/self/statm", text)) {
        size_t i = 0;
        for (char c : text) {
            if (c >= '0' && c <= '9') pages[i] = pages[i] * 10 + unsigned(c - '0');
            else if (c == ' ' && ++i == std::size(pages)) break;
        }
        const unsigned long long page = (unsigned long long)::sysconf(_SC_PAGESIZE);
        take(roomUnder(RLIMIT_AS, pages[0] * page));    // the whole address space
        take(roomUnder(RLIMIT_DATA, pages[5] * page));  // data and stack
    }
    return room;
}

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    // Measurement files have lines of 40 to 120 bytes; a guess saves regrowth.
    lines.reserve(text.size() / 48 + 1);
    adviseHugePages(lines.data(), lines.capacity() * sizeof(std::string_view));
    const char* p = text.data();
    const char* end = p + text.size();
    // The next LF at or after p (`end` when there is none) is searched for
    // only once p has passed the last one found: a file with CR-only line
    // ends has no LF at all, and searching the rest of the file for one on
    // every line would make the split quadratic.
    const char* nl = nullptr;
    while (p < end) {
        if (!nl || nl < p) {
            nl = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
            if (!nl) nl = end;
        }
        auto* cr = static_cast<const char*>(std::memchr(p, '\r', size_t(nl - p)));
        if (cr) {
            lines.emplace_back(p, size_t(cr - p));
            p = cr + 1;
            if (p < end && *p == '\n') ++p;
        } else {
            lines.emplace_back(p, size_t(nl - p));
            p = nl < end ? nl + 1 : end;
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
