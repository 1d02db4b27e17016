// Batch corrections of the measurement grid: one value asked for, one column
// rewritten over a run of rows that starts at the current row (SelRow).
//
// Two runs are used. "To the next station" covers the observations of the
// current set-up from the current row down: it stops before the next station
// row and is empty when the current row is itself a station (or the header).
// "To the end" runs to the last row, across every later station.
//
// Each command asks through the input box with an empty default; an empty
// answer or cancel changes nothing, a rejected answer shows an error message
// and changes nothing. Otherwise the pass runs and the data is marked modified.
// None of them touches the deleted-rows buffers, the station index or the check.
#pragma once

#include <string_view>

namespace ostrel {

class Editor;

inline constexpr std::string_view kCorrectionErrorTitle = "Ошибка...";

// Captions of the input boxes; the same texts are the button hints, the
// measurement grid's menu items and the "Правка" items, except where noted.
inline constexpr std::string_view kRenumberCaption = "Изменение номерации пикетов";
inline constexpr std::string_view kAnglesCaption = "Изменение горизонтальных углов";
inline constexpr std::string_view kDistancesCaption = "Изменение расстояний";  // grid menu and "Правка"
inline constexpr std::string_view kDistancesHint = "Изменение расстояний (постоянной призмы)";  // button
inline constexpr std::string_view kReflectorCaption = "Изменение высоты вешки";
inline constexpr std::string_view kCodesCaption = "Изменение кодов";  // button and grid menu only

inline constexpr std::string_view kRenumberPrompt = "Введите целое число...";
inline constexpr std::string_view kCodesPrompt = "Введите код...";
inline constexpr std::string_view kAnglesPrompt = "Введите угол в градусах...  (Пример: 12.54286)";
inline constexpr std::string_view kReflectorPrompt = "Введите высоту вешки...";
inline constexpr std::string_view kDistancesPrompt = "Введите разницу в метрах (прим. -0.025)...";

// Renumbers the pickets: every row from SelRow to the end whose point name is
// a whole number not starting with "0" gets name + N. Station rows and other
// names are skipped.
void renumberPickets(Editor& ed);
// Writes the answer as the code (column 9) of every row to the next station.
void fillCodes(Editor& ed);
// Turns the horizontal directions (column 3) of the rows to the next station
// by a D.MMSS angle, -360 < a < 360; results lie in [0, 360). The pass stops
// at the first direction that is not a number and says which row it was; the
// rows before it keep their new directions.
void turnDirections(Editor& ed);
// Writes the reflector height (column 6, three decimals) into every row to
// the next station.
void fillReflectorHeights(Editor& ed);
// Adds a difference, rounded to millimetres, to every distance from SelRow to
// the end: column 5, or the horizontal distance in column 4 in the reduced
// view. Cells that are not numbers stay as they are.
void correctDistances(Editor& ed);

// The column the distance correction works on in the current view.
int distanceColumn(const Editor& ed);

}  // namespace ostrel
