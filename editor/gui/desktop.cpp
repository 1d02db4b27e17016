#include "gui/desktop.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QTranslator>
#include <QWidget>
#include <clocale>
#include <utility>

QString installQtTranslation(QCoreApplication& app) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto* translator = new QTranslator(&app);
    // The program's own texts are Russian: Qt's should not be English beside
    // them when the person's locale has no translation.
    if (translator->load(QLocale::system(), "qtbase", "_", folder) ||
        translator->load("qtbase_ru", folder)) {
        QCoreApplication::installTranslator(translator);
        return translator->filePath();
    }
    delete translator;
    return {};
}

void takeMessageLocale() {
    std::setlocale(LC_ALL, "C");
    // The character set first, so that translated messages come out in it.
    std::setlocale(LC_CTYPE, "");
    std::setlocale(LC_MESSAGES, "");
}

namespace {

// `place` moved (not resized) so that it lies in `area` as far as it fits.
QRect movedInto(QRect place, const QRect& area) {
    if (place.right() > area.right()) place.moveRight(area.right());
    if (place.bottom() > area.bottom()) place.moveBottom(area.bottom());
    if (place.left() < area.left()) place.moveLeft(area.left());
    if (place.top() < area.top()) place.moveTop(area.top());
    return place;
}

}  // namespace

QString shownText(const QString& text) {
    static const std::pair<const char*, const char*> kCorrections[] = {
        {"Ствтус", "Статус"},
        {"Ощибка", "Ошибка"},
        {"удалёную", "удалённую"},
    };
    QString shown = text;
    for (const auto& [wrong, right] : kCorrections)
        shown.replace(QString::fromUtf8(wrong), QString::fromUtf8(right));
    return shown;
}

QRect placeOnScreens(const QRect& stored, const QRect& fallback, const QList<QRect>& screens) {
    if (screens.isEmpty()) return stored;
    // A window is on a screen when its title bar can be reached there: the
    // top-left corner and the middle of its top edge.
    for (const QRect& area : screens) {
        QPoint middleTop(stored.center().x(), stored.top());
        if (stored.isValid() && area.contains(stored.topLeft()) && area.contains(middleTop))
            return stored;
    }
    const QRect& area = screens.front();
    QRect place = fallback;
    place.setWidth(std::min(place.width(), area.width()));
    place.setHeight(std::min(place.height(), area.height()));
    return movedInto(place, area);
}

QList<QRect> availableScreenAreas() {
    QList<QRect> areas;
    if (QScreen* primary = QGuiApplication::primaryScreen()) areas << primary->availableGeometry();
    for (QScreen* s : QGuiApplication::screens())
        if (s != QGuiApplication::primaryScreen()) areas << s->availableGeometry();
    return areas;
}

void keepOnScreen(QWidget* window) {
    QScreen* screen = window->screen();
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QRect area = screen->availableGeometry();
    // The frame around the window counts too.
    const QRect frame = window->frameGeometry();
    const QSize border = frame.size() - window->size();
    QSize size = window->size().boundedTo(area.size() - border);
    if (size != window->size()) window->resize(size);
    window->move(movedInto(QRect(frame.topLeft(), size + border), area).topLeft());
}
