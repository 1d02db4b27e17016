// 3ТА5 record text: the instrument writes fixed records of 84 bytes, the
// CR LF that ends each one included, so the file is read by record, not by
// line. A station, then a picket:
//
//            1         2         3         4         5         6         7         8
//   1234567890123456789012345678901234567890123456789012345678901234567890123456789012
//           0010     ST1                                                         1.500
//           2010     101                       45.678    1234530      901234     1.600
//
// "0010" is a station with its instrument height; "2010" and "2011" are
// pickets with the slope distance in metres and the two angles as whole
// numbers, D.MMSS times 10000 (1234530 is 123.45300). The two picket kinds
// keep their fields in slightly different columns; only "2010" carries a
// reflector height. Records of any other type hold nothing the grid shows.
#include "formats/text3ta5.h"

#include <optional>
#include <string>

#include "core/codec.h"
#include "core/loadframe.h"
#include "core/numbers.h"
#include "formats/textcut.h"

namespace ostrel {

namespace {

using textcut::chars;
using textcut::trim;

constexpr size_t kRecordSize = 84;  // bytes of one record, line end included

// Fields as 1-based inclusive byte ranges of a record.
struct Columns {
    size_t from, to;
};
constexpr Columns kType = {7, 12};             // record type
constexpr Columns kName = {18, 24};            // point or station name
constexpr Columns kHeight = {78, 84};          // "0010" instrument, "2010" reflector height
constexpr Columns kDistance2011 = {40, 48};    // slope distance, m
constexpr Columns kHz2011 = {52, 58};          // horizontal angle, D.MMSS x 10000
constexpr Columns kV2011 = {65, 70};           // vertical angle, D.MMSS x 10000
constexpr Columns kDistance2010 = {40, 49};
constexpr Columns kHz2010 = {53, 60};
constexpr Columns kV2010 = {65, 72};

constexpr std::string_view kStationRecord = "0010";
constexpr std::string_view kPicketRecord = "2011";      // no reflector height: 1.000 is assumed
constexpr std::string_view kPicketRecord2010 = "2010";  // with reflector height

// A field without its blanks, control characters and line end.
std::string_view fieldAt(std::string_view record, Columns c) { return trim(chars(record, c.from, c.to)); }

// An angle field as D.MMSS text with five decimals, or nothing.
std::optional<std::string> angle(std::string_view text) {
    auto n = parseInt(text);
    if (!n) return std::nullopt;
    return formatFixed((long double)*n / 10000.0L, 5);
}

// Records are 84 bytes with their CR LF. A file whose line ends became a
// lone LF or CR on the way (copied as text) has records of 83: the end of the
// first record tells which.
size_t recordSizeOf(std::string_view bytes) {
    constexpr size_t end = kRecordSize - 2;  // where the first record's line end starts
    if (bytes.size() <= end || (bytes[end] != '\n' && bytes[end] != '\r')) return kRecordSize;
    bool crLf = bytes[end] == '\r' && bytes.size() > end + 1 && bytes[end + 1] == '\n';
    return crLf ? kRecordSize : kRecordSize - 1;
}

std::optional<std::string> metres(std::string_view text) {
    auto v = parseNumber(text);
    if (!v) return std::nullopt;
    return formatFixed(*v, 3);
}

}  // namespace

void Read3TA5(LoadFrame& frame) {
    const std::string_view bytes = frame.bytes();
    const size_t recordSize = recordSizeOf(bytes);
    frame.setProgressMax((long long)(bytes.size() / recordSize));
    TextGrid& g = frame.grid();
    std::string number, name;
    for (size_t at = 0; at + recordSize <= bytes.size(); at += recordSize) {
        const std::string_view record = bytes.substr(at, recordSize);
        const std::string_view type = fieldAt(record, kType);
        name = field(fieldAt(record, kName));

        if (type == kStationRecord) {
            std::string height = metres(fieldAt(record, kHeight)).value_or("-");
            frame.fillRow({name, "", "", "", "", "", height, kStation});
            frame.nextRow();
        } else if (type == kPicketRecord) {
            // The three values are read in order; the first unreadable one
            // leaves it and those after it empty.
            std::string hz, v, dist;
            if (auto a = angle(fieldAt(record, kHz2011))) {
                hz = *a;
                if (auto b = angle(fieldAt(record, kV2011))) {
                    v = *b;
                    dist = metres(chars(record, kDistance2011.from, kDistance2011.to)).value_or("");
                }
            }
            frame.fillRow({name, "", hz, v, dist, "1.000", "-", kPicket, ""});
            frame.nextRow();
        } else if (type == kPicketRecord2010) {
            std::string hz = angle(fieldAt(record, kHz2010)).value_or("-");
            std::string v = angle(fieldAt(record, kV2010)).value_or("-");
            std::string dist = metres(fieldAt(record, kDistance2010)).value_or("-");
            std::string_view reflector = fieldAt(record, kHeight);
            std::string refl = reflector.empty() ? std::string("-") : field(reflector);
            frame.fillRow({name, kFaceLeft, hz, v, dist, refl, "-", kPicket, "-"});
            frame.nextRow();
        } else {
            // The row is numbered all the same; the next record that fills a
            // row takes it.
            number.clear();
            appendInt(number, frame.row());
            textcut::put(g, ColNumber, frame.row(), number);
            frame.progress();
        }
    }
}

}  // namespace ostrel
