// What the editor takes from the desktop it runs on: Qt's own texts in the
// person's language, system reasons in that language too, window places on
// the screens that exist now, and the spelling of the texts a person reads.
#pragma once

#include <QList>
#include <QRect>
#include <QString>

class QCoreApplication;
class QWidget;

// Loads Qt's translation (standard buttons, file and input dialogs) for the
// locale of the environment, Russian when that locale has none, and installs
// it. Returns the file it loaded, empty when none could be found.
QString installQtTranslation(QCoreApplication& app);

// The C library's locale after QCoreApplication has taken the whole
// environment's: messages (strerror) and the character set follow the
// environment, everything else, number formatting above all, is "C".
void takeMessageLocale();

// A text as the person reads it: misspellings that the program keeps in its
// files and stored names are shown corrected.
QString shownText(const QString& text);

// The place of a window: `stored` when it lies on one of `screens`
// (available areas), otherwise `fallback` moved, and shrunk where it must be,
// fully onto the first screen.
QRect placeOnScreens(const QRect& stored, const QRect& fallback, const QList<QRect>& screens);
// The available areas of the screens that exist now.
QList<QRect> availableScreenAreas();
// Moves and shrinks `window` so that its frame lies fully on the screen it
// is on (or the primary one).
void keepOnScreen(QWidget* window);
