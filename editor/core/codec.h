// Text at the file boundary: files are single-byte Windows-1251 (CP866 where a
// format says so); in memory every text is UTF-8. Qt-free and built on its
// own, so the link library decodes the instruments' texts with the same table.
#pragma once

#include <string>
#include <string_view>

namespace ostrel {

// The one byte Windows-1251 leaves undefined.
inline constexpr unsigned char kCp1251Undefined = 0x98;

// Windows-1251 bytes to UTF-8. Every byte value maps to one character; the one
// byte the code page leaves undefined maps to the private U+F898, so
// toCp1251(fromCp1251(b)) == b for all 256 byte values.
std::string fromCp1251(std::string_view bytes);
void appendFromCp1251(std::string& out, std::string_view bytes);

// UTF-8 to Windows-1251. A character the code page cannot hold, or a broken
// UTF-8 sequence, becomes "?".
std::string toCp1251(std::string_view utf8);
void appendToCp1251(std::string& out, std::string_view utf8);

// Cyrillic letters between Windows-1251 and CP866, byte by byte on single-byte
// text. WinToDos: 192-239 (А..п) minus 64, 240-255 (р..я) minus 16. DosToWin:
// 128-175 plus 64, 224-239 plus 16. Everything else stays, so Ё (168) comes
// back as и (232).
std::string WinToDos(std::string_view cp1251);
// WinToDos on the bytes of `text` from `from` on, in place.
void winToDosInPlace(std::string& text, size_t from);
// WinToDos(toCp1251(utf8)) appended to `out`.
void appendToCp866(std::string& out, std::string_view utf8);
std::string DosToWin(std::string_view cp866);

// Text of one file field: the field's bytes, decoded to UTF-8.
inline std::string field(std::string_view bytes) { return fromCp1251(bytes); }

// Byte length of a UTF-8 text in Windows-1251 (one byte per character).
size_t cp1251Length(std::string_view utf8);

// Lower case of a UTF-8 text for ASCII and the Cyrillic letters of Windows-1251.
std::string lowerCase(std::string_view utf8);

}  // namespace ostrel
