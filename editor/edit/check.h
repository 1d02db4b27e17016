// The measurement check: every missing or implausible value of the
// measurement grid becomes one protocol line naming its row and field.
//
// Observation rows (picket, backsight) need a point name, both angles, a
// distance that is not 0.000 and a reflector height above 1 m; every other
// row is taken for a station and needs a name and an instrument height that
// is not zero. A name "???" counts as missing, and so does a number too
// large for any file (cellValue: 10^9 or more). The check changes no data.
#pragma once

#include <string_view>

namespace ostrel {

class Editor;

inline constexpr std::string_view kCheckCaption = "Проверка измерений";  // also the button hint and menu item
inline constexpr std::string_view kCheckMenu = "Контроль";
inline constexpr std::string_view kNoErrorsLine = "Ошибок не найдено !";
// The progress window's caption while the check runs; its maximum is the
// number of data rows and the position the row checked last.
inline constexpr std::string_view kCheckProgress = "Проверка измерений...";

// Fills the protocol with the findings and their count (or the no-errors
// line) and shows it, under the progress window. Returns the number of
// findings.
int checkMeasurements(Editor& ed);

}  // namespace ostrel
