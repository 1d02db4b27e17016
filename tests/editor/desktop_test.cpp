// What the editor takes from the desktop: Qt's texts in Russian, the C
// library's messages in the person's language with numbers left alone,
// corrected spellings and window places on existing screens.
#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTranslator>
#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/numbers.h"
#include "gui/desktop.h"

namespace {

// Takes the translators installed by a test out again.
void removeTranslators() {
    // findChildren only finds translators whose parent is the application object; any installed
    // without that parent stay in place.
    for (QTranslator* t : qApp->findChildren<QTranslator*>()) {
        // The translator is taken out of the lookup before it is deleted, so no later translate
        // call reaches a freed object.
        QCoreApplication::removeTranslator(t);
        delete t;
    }
}

}  // namespace

TEST(Desktop, StandardButtonsReadRussianEvenWithoutARussianLocale) {
    // With the default locale set to C, any Russian text below can only come from
    // installQtTranslation, not from a locale-driven choice.
    QLocale::setDefault(QLocale::c());  // the person's locale has no translation
    QString file = installQtTranslation(*qApp);
    // An empty name means no translation file was found; the assertion stops here instead of
    // failing every check below.
    ASSERT_FALSE(file.isEmpty()) << "no Qt translation found: install qt6-translations-l10n";
    QDialogButtonBox buttons(QDialogButtonBox::Open | QDialogButtonBox::Save | QDialogButtonBox::Cancel |
                             QDialogButtonBox::Yes | QDialogButtonBox::No);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), "Отмена");
    // remove('&') drops the mnemonic marker, so "&Да" compares equal to "Да".
    EXPECT_EQ(buttons.button(QDialogButtonBox::Yes)->text().remove('&'), "Да");
    EXPECT_EQ(buttons.button(QDialogButtonBox::No)->text().remove('&'), "Нет");
    EXPECT_EQ(buttons.button(QDialogButtonBox::Open)->text().remove('&'), "Открыть");
    EXPECT_EQ(buttons.button(QDialogButtonBox::Save)->text().remove('&'), "Сохранить");
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Files of type:"), QString("Типы файлов:"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QString("Перейти к:"));
    // Once the translators are gone, Qt falls back to its built-in English, and later tests start
    // untranslated.
    removeTranslators();
    QDialogButtonBox english(QDialogButtonBox::Cancel);
    EXPECT_EQ(english.button(QDialogButtonBox::Cancel)->text(), "Cancel");
}

TEST(Desktop, MessagesFollowTheEnvironmentAndNumbersKeepThePoint) {
    // The pointer getenv returns may not survive setenv, so the value is copied first; a null
    // pointer records that the variable was unset, and the restore then uses unsetenv.
    const char* saved = std::getenv("LC_ALL");
    std::string before = saved ? saved : "";
    ::setenv("LC_ALL", "ru_RU.UTF-8", 1);
    // What QApplication does on start.
    if (std::setlocale(LC_ALL, "") == nullptr) {
        // The environment is put back before the skip, because GTEST_SKIP returns from the test at
        // once.
        saved ? ::setenv("LC_ALL", before.c_str(), 1) : ::unsetenv("LC_ALL");
        std::setlocale(LC_ALL, "C");
        GTEST_SKIP() << "the locale ru_RU.UTF-8 is not installed (locale -a; package locales)";
    }
    // The Russian locale makes the C decimal point a comma, so takeMessageLocale has something to
    // undo.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    takeMessageLocale();
    // Numbers are back on C while LC_MESSAGES stays Russian.
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    EXPECT_STREQ(std::localeconv()->decimal_point, ".");
    EXPECT_STREQ(std::setlocale(LC_MESSAGES, nullptr), "ru_RU.UTF-8");
    // A number written and read back is the same number.
    std::string text = ostrel::formatFixed(1234.5678L, 3);
    // Rounded to three places, 1234.5678 gives 1234.568, written with a point.
    EXPECT_EQ(text, "1234.568");
    auto back = ostrel::parseNumber(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(ostrel::formatFixed(*back, 3), "1234.568");
    // strtod follows LC_NUMERIC; under a comma locale it would stop at "2" and return 2.0.
    EXPECT_EQ(std::strtod("2.5", nullptr), 2.5);
    // A system reason in Russian where the C library has the translation.
    std::string reason = std::strerror(EACCES);
    // Without a Russian catalogue strerror gives the English text, and the comparison is skipped.
    if (reason != "Permission denied") EXPECT_EQ(reason, "Отказано в доступе");
    saved ? ::setenv("LC_ALL", before.c_str(), 1) : ::unsetenv("LC_ALL");
    // The process goes back to the C locale so the next test does not inherit Russian settings.
    std::setlocale(LC_ALL, "C");
}

TEST(Desktop, MisspelledCaptionsAreShownCorrected) {
    const std::pair<const char*, const char*> cases[] = {
        {"Ствтус XY", "Статус XY"},
        {"Ощибка чтения в строке:2, пикет 2", "Ошибка чтения в строке:2, пикет 2"},
        {"Вернуть удалёную строку", "Вернуть удалённую строку"},
        {"Статус H", "Статус H"},
    };
    // The last case is already correct and must come back unchanged.
    for (const auto& [stored, shown] : cases) EXPECT_EQ(shownText(QString::fromUtf8(stored)), QString::fromUtf8(shown));
}

TEST(Desktop, AStoredPlaceIsUsedOnlyOnAScreenThatExists) {
    const QList<QRect> twoScreens = {QRect(0, 0, 1600, 1000), QRect(1600, 0, 1280, 1024)};
    const QList<QRect> small = {QRect(0, 0, 1024, 768)};
    const QRect fallback(186, 104, 900, 600);
    struct Case {
        const char* what;
        QRect stored;
        QList<QRect> screens;
        QRect placed;
    };
    // On the 1024-wide screen the 900-wide default at x 186 would end at 1086, so it moves left to
    // x 124. On an 800x600 screen the default is larger than the screen and becomes the whole
    // screen. On a 1000-wide screen it moves to x 100.
    const Case cases[] = {
        {"on the first screen", QRect(40, 50, 800, 500), twoScreens, QRect(40, 50, 800, 500)},
        {"on the second screen", QRect(1700, 20, 800, 500), twoScreens, QRect(1700, 20, 800, 500)},
        // The default place reaches past 1024 pixels: moved left onto the screen.
        {"a screen that is gone", QRect(1700, 20, 800, 500), small, QRect(124, 104, 900, 600)},
        {"title bar above the screen", QRect(40, -300, 800, 500), small, QRect(124, 104, 900, 600)},
        {"default place pushed on a small screen", QRect(-2000, 0, 10, 10), {QRect(0, 0, 800, 600)},
         QRect(0, 0, 800, 600)},
        {"default place moved left", QRect(5000, 0, 10, 10), {QRect(0, 0, 1000, 800)},
         QRect(100, 104, 900, 600)},
    };
    // c.what names the failing case in the message.
    for (const Case& c : cases) EXPECT_EQ(placeOnScreens(c.stored, fallback, c.screens), c.placed) << c.what;
}
