// Reading whole files and cutting them into lines.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// The reason readWholeFile gives for a path that is not a regular file,
// followed by ": " and what it is ("именованный канал", "папка", ...).
inline constexpr std::string_view kNotRegularFile = "Не является обычным файлом";

// Reads the whole file into `bytes`, without a UTF-8 byte-order mark at its
// start. False when it cannot be opened or read, or is not a regular file (a
// link to one is followed): a FIFO, a device, a socket or a folder is refused
// before anything is read, and never blocks. `error` then holds the reason,
// the system's words or kNotRegularFile. Out of memory throws std::bad_alloc.
bool readWholeFile(const std::string& path, std::string& bytes, std::string* error = nullptr);

// The bytes of memory this process can still take: what the system has
// available (its MemAvailable and free swap), or less when a limit of the
// process (address space, data) leaves less. Nothing when it cannot be told.
std::optional<unsigned long long> availableMemory();

// Memory that a load fills at once (a file, its line index, a million grid
// rows): asks the system to back it with 2 MB pages where it can. In a virtual
// machine every 4 KB page fault is costly, and a million-line load would
// otherwise take tens of thousands of them. Only a hint; nothing changes when
// the system declines.
void adviseHugePages(const void* data, size_t size);

// Lines of a text, as views into it. CR LF, a lone LF and a lone CR each end a
// line; a last line without a line end still counts; an empty text has no lines.
std::vector<std::string_view> splitLines(std::string_view text);

// The text from the last "." of a name to its end, the dot included, with
// trailing blanks removed; "" when there is no ".".
std::string extensionOf(std::string_view name);

// The file name part of a path: the text after the last "/".
std::string_view fileNamePart(std::string_view path);

// A text with its trailing blanks removed (the start-up code leaves one
// after a file name; fixed-width fields pad with them).
std::string_view trimRight(std::string_view name);
// The same at the front, and at both ends. Only blanks count, not tabs.
std::string_view trimLeft(std::string_view text);
std::string_view trim(std::string_view text);

}  // namespace ostrel
