// The editor's frame around the grids: the reset commands, the grid colours,
// the station-list toggle, the working folder of the instrument link, the
// settings export and the association of measurement files with the program.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/colours.h"
#include "edit/settings.h"
#include "formats/format_table.h"

namespace ostrel {

class Editor;
class TextGrid;

// What the frame keeps besides the editor's data.
struct ShellState : GridColours {
    bool StationsListShown = true;  // "Список станций" (menu, grid menu, button 15)
    bool Associated = false;        // "Ассоциировать с файлами"
    bool RememberWorkDir = false;   // "Запоминать последнюю рабочую папку"
};

inline constexpr std::string_view kShellTitle = "Ostrel";
inline constexpr std::string_view kClearCoordQuestion = "Сбросить все координаты из таблицы ?";
inline constexpr std::string_view kClearSurQuestion = "Сбросить все измерения из таблицы ?";
inline constexpr std::string_view kDefaultColorsQuestion =
    "Установить в таблице цвета по умолчанию ?";
inline constexpr std::string_view kExportFileName = "ostrel.reg";
inline constexpr std::string_view kExportDoneMessage =
    "   Создан файл [ostrel.reg] c настройками Ostrel !";
inline constexpr std::string_view kWorkDirCaption = "Выберите папку...";
inline constexpr std::string_view kWorkDirTitle = "Выберите рабочую папку для файлов измерений...";
// The link library, looked for beside the program.
inline constexpr std::string_view kLinkLibraryName = "libtachlink.so";

// Start-up, after the settings were read: the capacity, the button and menu
// of the link (only when its library is there) and the buffers.
void applyStartSettings(Editor& ed, ShellState& shell, const EditorSettings& settings,
                        bool linkPresent);
// What the close stores: the shell's state with the window's own bounds.
EditorSettings settingsToStore(const Editor& ed, const ShellState& shell, EditorSettings window);

// A cell became current in either grid: insert, delete and delete-range are
// available (buttons, "Правка" items and the measurement grid's delete item).
void enableRowCommands(Editor& ed);

// The person dragged row `from` of a grid onto row `to`: the grid moves it
// (its row-moved notification renumbers and re-checks) and the data counts as
// changed, so the close asks before the new order is lost.
void dragRow(Editor& ed, TextGrid& grid, int from, int to);

// "Сбросить координаты": asks, then empties and disables the coordinate grid.
void resetCoordinates(Editor& ed);
// "Сбросить измерения": asks, then empties and disables the measurement grid.
void resetMeasurements(Editor& ed);
// "Сбросить всё": the two above in turn, each with its own question.
void resetAll(Editor& ed);

// The three colour commands: the colour dialog preset to the colour; a
// confirmed choice replaces it.
void chooseCursorColour(Editor& ed, ShellState& shell);  // "Цвет курсора"
void chooseStationColour(Editor& ed, ShellState& shell);  // "Цвет станций в таблице"
void chooseRowColour(Editor& ed, ShellState& shell);  // "Цвет строки в таблице"
// "Цвета по умолчанию": asks, then Color.
void restoreDefaultColours(Editor& ed, ShellState& shell);
// The default colours.
void Color(ShellState& shell);

// "Список станций": inverts the check; the panel and button follow it.
void toggleStationList(ShellState& shell);

// "Установка папки для файлов измерений": the folder dialog preset with
// "WorkDir"; a confirmed folder is stored as "WorkDir".
void chooseWorkDir(Editor& ed, SettingsStore& store);
// "Запоминать последнюю рабочую папку": inverts the check and stores it as "Checked".
void toggleRememberWorkDir(ShellState& shell, SettingsStore& store);

// "Экспорт настроек редактора в файл": writes ostrel.reg into `folder` from
// the stored values and says so; a write failure shows the system's reason.
void exportSettings(Editor& ed, SettingsStore& store, const std::string& folder);

// --- the association with the measurement files, the freedesktop way: a
// desktop entry, a MIME package for the associated extensions and the defaults in
// the person's mimeapps.list.

struct AssociationPlaces {
    std::string dataHome;    // $XDG_DATA_HOME, or ~/.local/share
    std::string configHome;  // $XDG_CONFIG_HOME, or ~/.config
    std::string program;     // the program's full path
    // The data folder of the installation this very program belongs to
    // (<prefix>/share for <prefix>/libexec/ostrel/ostrel, when it holds the
    // desktop entry and the MIME package), or empty when the program runs
    // from elsewhere (a build folder). An installed program is associated by
    // the person's defaults alone: the installation's own entry and types
    // serve, nothing is copied beside them.
    std::string installedDataDir{};
    // Rebuild the person's MIME and desktop databases after a change (off in
    // tests of the window, which must not start programs).
    bool updateDatabases = true;
};

// The extensions associated are those the format table marks
// (kAssociatedExtensions), in its order.
inline constexpr std::string_view kFileTypeName = "Файл тахеометра";
inline constexpr std::string_view kDesktopFileName = "ostrel.desktop";
inline constexpr std::string_view kMimePackageFileName = "ostrel.xml";
inline constexpr std::string_view kAssociationTitle = "Ассоциировать с файлами";

// The MIME type of an associated extension (".gsi" -> application/x-ostrel-gsi).
std::string mimeTypeOf(std::string_view extension);
// The shared-mime-info package of the associated types, the same text the
// installation carries: each extension's glob, and for the Nikon files,
// whose extensions camera images and RDF documents share, their first bytes
// "CO," so that the content decides between the clashing types.
std::string mimePackageText();

// The places from the environment (XDG_DATA_HOME, XDG_CONFIG_HOME, HOME),
// and the installation `program` belongs to, if any.
AssociationPlaces associationPlacesFromEnvironment(const std::string& program);
// The installation's data folder for a program at `program` (see
// AssociationPlaces::installedDataDir), or empty.
std::string installedDataDirOf(const std::string& program);
// Whether the measurement files open with this program: its own desktop
// entry runs it (a program outside an installation), or mimeapps.list makes
// the installation's entry the default for every associated type and no
// entry of the person's own hides it (an installed program).
bool isAssociated(const AssociationPlaces& places);
// "Ассоциировать с файлами": removes the association when the item is
// checked, makes it otherwise, then inverts the check. The person's MIME and
// desktop databases are rebuilt (where their tools are installed); what went
// wrong (a file not written, a database tool that failed) is returned, one
// line each, empty when all went well.
std::string toggleFileAssociation(ShellState& shell, const AssociationPlaces& places);

// Total physical memory and the share in use, from the text of /proc/meminfo
// (MemTotal and MemAvailable, or MemFree where the kernel has no MemAvailable).
struct MemoryStatus {
    long long totalKb = 0;
    int loadPercent = 0;
};
std::optional<MemoryStatus> memoryStatus(std::string_view meminfo);

}  // namespace ostrel
