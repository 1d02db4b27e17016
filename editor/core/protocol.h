// The protocol: the problems that the last reporting operation (the GRE
// reader, a writer, the measurement check) found, one line per problem.
//
// A line names a row of the measurement grid and a field:
//
//   № п/п 12 - наклонное расстояние
//
// Clicking it in the protocol window brings that cell into view.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// Field suffixes of the protocol lines; each begins with " - ".
inline constexpr std::string_view kSuffixPointName = " - название точки";
inline constexpr std::string_view kSuffixHz = " - горизонтальный угол";
inline constexpr std::string_view kSuffixV = " - вертикальный угол";
inline constexpr std::string_view kSuffixDist = " - наклонное расстояние";
inline constexpr std::string_view kSuffixReflector = " - высота вешки";
inline constexpr std::string_view kSuffixStationName = " - название станции";
inline constexpr std::string_view kSuffixInstrument = " - высота инструмента";

inline constexpr std::string_view kExportProtocolCaption = "Протокол экспорта";
// The closing line: this text and the number of lines before it.
inline constexpr std::string_view kCountLinePrefix = "Всего сообщений : ";

// The problems of the last reporting operation, shown in the protocol window.
struct Protocol {
    // Empty until the first producer runs; the window then shows its own
    // initial caption, kExportProtocolCaption.
    std::string caption;
    std::vector<std::string> lines;
    bool visible = false;

    // A producer starts: new caption, empty list.
    void begin(std::string_view newCaption);
    // "№ п/п " + row + suffix.
    void add(int row, std::string_view suffix);
    // A producer ends: no lines hides the window; otherwise the count line
    // (which does not count itself) is appended and the window shown.
    void finish();
};

// A protocol line: "№ п/п " + row + suffix, e.g. " - наклонное расстояние".
std::string protocolLine(int row, std::string_view suffix);

// The measurement-grid column that a suffix names; 1 for a suffix not in the
// table (lines of other forms select the point name).
int protocolColumn(std::string_view suffix);

// What a click on a protocol line selects: the row, when the line carries a
// readable row number, and the column of its suffix.
struct ProtocolTarget {
    std::optional<int> row;
    int column = 1;
};

// Takes a line apart the way the protocol window always has, by character
// positions in the single-byte text: d = first "-", n = "№ п/п " (1-based,
// 0 when absent); the row text is the d - n - 7 characters from n + 6, the
// suffix runs from d - 1 to the end.
ProtocolTarget protocolTarget(std::string_view line);

}  // namespace ostrel
