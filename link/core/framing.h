// How each instrument family frames a transfer: the file filters of the
// receive and send dialogs, the control bytes a received stream carries, and
// the bytes that open and close a sent file.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/profiles.h"

namespace tachlink {

// Filters of the receive (save) dialog, by profile: pairs of description and
// patterns separated by "|".
inline constexpr std::array<std::string_view, kProfileCount> kReceiveFilters = {
    "Leica TC600/800 (*.gsi)|*.gsi",
    "Nikon RAW v2.0 (*.raw;*.txt)|*.raw;*.txt",
    "Sokkia SDR33/31 (*.sdr)|*.sdr",
    "Trimble M3 (*.txt;*.dat)|*.txt;*.dat",
    "Trimble 3300/3600 (*.txt;*.dat)|*.txt;*.dat",
    "Терминал (*.txt)|*.txt",
};

// Filters of the send (open) dialog, by profile. The "Т" of "Nikon ТXT" is
// Cyrillic.
inline constexpr std::array<std::string_view, kProfileCount> kSendFilters = {
    "Все файлы (*.*)|*.*",
    "Nikon ТXT (*.txt)|*.txt|Все файлы (*.*)|*.*",
    "Sokkia SDR33/31 (*.sdr)|*.sdr|Все файлы (*.*)|*.*",
    "Trimble M3 (*.txt;*.dat)|*.txt;*.dat|Все файлы (*.*)|*.*",
    "Trimble 3300/3600 (*.txt;*.dat)|*.txt;*.dat|Все файлы (*.*)|*.*",
    "Все файлы (*.*)|*.*",
};

// The extension a received file gets when the person typed none: the first
// pattern of the profile's receive filter (".gsi", ".raw", ...).
std::string receiveExtension(int profile);

// Bytes sent before the first line and after the last one.
std::string_view sendStart(int profile);
std::string_view sendTrailer(int profile);

// What a line becomes on the wire, its CR LF included.
std::string sendLine(int profile, std::string_view line);

// Nikon instruments take comma-separated values without blanks: every blank
// goes, every semicolon and tab becomes a comma.
std::string CleanNikonLine(std::string_view line);

// The lines of a text: line ends are CR LF, LF or a lone CR; a last line
// without a line end counts; the line ends are not part of the lines.
std::vector<std::string_view> splitLines(std::string_view text);

// The receive framing of one reception, fed chunk by chunk as they arrive.
//
// Per profile (bytes in hexadecimal):
//   Leica TC600/800   a "w" at the start of a line (the reception's first
//                     byte, or one after CR or LF) asks for an
//                     acknowledgement: the 3 bytes from it go and "?\r\n" is
//                     sent back; a "w" inside a record is data; "! ----+" or 1A
//                     ends the transfer, and nothing from the marker on is
//                     written;
//   Nikon RAW         1A ends it; the first 1A goes;
//   Sokkia SDR33/31   the 3 bytes from the first 02 (STX CR LF) go; 03 ends
//                     it, and the 6 bytes from the first 03 go;
//   Trimble M3        "END\r\n" or 1A ends it; the first 1A goes, "END\r\n"
//                     stays;
//   Trimble 3300/3600 "END\r\n" ends it and stays;
//   Терминал          only the person ends it.
//
// Markers are found also when a chunk border splits them: the tail of the
// previous chunk takes part in the search, and bytes that might begin a
// marker whose bytes are not written are held back until the next chunk
// shows what they are (flush() gives them up when the reception ends early).
// Control bytes split by a border are removed from the next chunk.
class ReceiveFramer {
public:
    explicit ReceiveFramer(int profile);

    struct Result {
        std::string data;          // the bytes to write
        bool acknowledge = false;  // send the Leica acknowledgement
        bool end = false;          // the end marker has arrived
    };

    Result feed(std::string_view chunk);

    // Bytes held back at the end of the last chunk; empty afterwards.
    std::string flush();

private:
    int m_profile;
    std::string m_held;       // possible start of a marker, not yet written
    std::string m_tail;       // last bytes of the data, for markers that stay
    std::size_t m_skip = 0;   // control bytes still to drop from the next chunk
    bool m_lineStart = true;  // the next byte begins a line
};

inline constexpr std::string_view kLeicaAcknowledge = "?\r\n";
inline constexpr std::string_view kLeicaEndMarker = "! ----+";
inline constexpr std::string_view kTrimbleEndMarker = "END\r\n";

}  // namespace tachlink
