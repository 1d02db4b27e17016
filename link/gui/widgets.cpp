/*
 * Small shared controls and helpers for placing windows. LinkLabel turns a left click released
 * inside it into clicked. FrameButton tracks the mouse through enter and leave events and paints a
 * frame over a flat button. HintFilter, installed as an event filter, swallows Qt's tooltip events
 * and shows each hint from its own single-shot timer started on Enter. The free functions fit
 * windows to the screens' available areas and install Qt's translation unless one is already
 * active.
 */
#include "widgets.h"

#include <QCursor>
#include <QEnterEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace tachlink {

LinkLabel::LinkLabel(const QString& text, const QString& hint, QWidget* parent)
    : QLabel(text, parent) {
    QFont f = font();
    f.setBold(true);
    f.setItalic(true);
    f.setUnderline(true);
    setFont(f);
    QPalette p = palette();
    // Only the Active and Inactive groups are set, so a disabled label keeps the palette's
    // disabled text colour.
    p.setColor(QPalette::Active, QPalette::WindowText, Qt::blue);
    p.setColor(QPalette::Inactive, QPalette::WindowText, Qt::blue);
    setPalette(p);
    setCursor(Qt::PointingHandCursor);
    setToolTip(hint);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // The release counts only while the pointer is still on the label, so pressing and then
    // dragging off does nothing, as with a button.
    if (event->button() == Qt::LeftButton && isEnabled() && rect().contains(event->position().toPoint()))
        emit clicked();
}

FrameButton::FrameButton(QWidget* parent) : QPushButton(parent) {}

void FrameButton::enterEvent(QEnterEvent* event) {
    QPushButton::enterEvent(event);
    m_hovered = true;
    // Repaints at once so the frame appears or goes away with the mouse.
    update();
}

void FrameButton::leaveEvent(QEvent* event) {
    QPushButton::leaveEvent(event);
    m_hovered = false;
    update();
}

void FrameButton::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    if (!isFlat() || !m_hovered || !isEnabled()) return;
    QPainter painter(this);
    painter.setPen(QPen(Qt::blue, 2));
    painter.setBrush(Qt::NoBrush);
    // A 2-pixel pen is centred on its path, so insetting by one pixel keeps the whole line inside.
    // A 78×26 button gets its frame drawn from (1,1) to (77,25), covering pixels 0 to 78.
    painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
}

HintFilter::HintFilter(int delayMs, QObject* parent) : QObject(parent) {
    // Single-shot, so each Enter gives at most one showing after the delay.
    m_timer.setSingleShot(true);
    m_timer.setInterval(delayMs);
    connect(&m_timer, &QTimer::timeout, this, &HintFilter::showHint);
}

void HintFilter::watch(QWidget* widget) { widget->installEventFilter(this); }

bool HintFilter::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr) return false;
    switch (event->type()) {
        case QEvent::Enter:
            // The last widget entered becomes the target. QPointer goes null if that widget is
            // destroyed, which showHint checks.
            m_target = widget;
            m_timer.start();
            break;
        case QEvent::Leave:
        case QEvent::MouseButtonPress:
        case QEvent::Hide:
            m_timer.stop();
            // A Leave from a widget that is no longer the target does not hide the hint of the
            // widget now under the mouse.
            if (m_target == widget) QToolTip::hideText();
            break;
        case QEvent::ToolTip:
            // Swallowing ToolTip stops Qt from showing the hint at its own delay.
            return true;  // shown by the timer instead
        default:
            break;
    }
    return false;
}

void HintFilter::showHint() {
    if (!m_target || !m_target->isVisible() || m_target->toolTip().isEmpty()) return;
    const QPoint at = QCursor::pos();
    // The pointer is checked again when the timer fires, so a hint appears only while the pointer
    // is on its widget.
    if (!m_target->rect().contains(m_target->mapFromGlobal(at))) return;
    QToolTip::showText(at, m_target->toolTip(), m_target);
}

}  // namespace tachlink

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QTranslator>

namespace tachlink {

void centreOnScreen(QWidget* window) {
    QScreen* screen = window->screen();
    // A window not yet on a screen uses the primary one; with no screen at all nothing moves.
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    // frameGeometry includes the title bar and edges, so the whole window is centred, not just its
    // inside.
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

void keepOnScreen(QWidget* window) {
    QScreen* screen = window->screen();
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QRect area = screen->availableGeometry();
    // border is the frame's extra size, and the inside is capped at the area minus it. With an
    // area of 1920×1040, a border of 2×30 and a window of 1000×1100, the window becomes 1000×1010.
    const QSize border = window->frameGeometry().size() - window->size();
    const QSize size = window->size().boundedTo(area.size() - border);
    if (size != window->size()) window->resize(size);
    QRect place(window->frameGeometry().topLeft(), size + border);
    if (place.right() > area.right()) place.moveRight(area.right());
    if (place.bottom() > area.bottom()) place.moveBottom(area.bottom());
    if (place.left() < area.left()) place.moveLeft(area.left());
    if (place.top() < area.top()) place.moveTop(area.top());
    window->move(place.topLeft());
}

bool placeOnAScreen(const QRect& place) {
    // A window is grabbed by its title bar, so its top-left corner and the middle of its top edge
    // must lie on the same screen's area.
    const QPoint middleTop(place.center().x(), place.top());
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->availableGeometry();
        if (area.contains(place.topLeft()) && area.contains(middleTop)) return true;
    }
    return false;
}

void installQtTranslation() {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) return;
    // A caller that installed a translation already answers this in its
    // language.
    if (QCoreApplication::translate("QPlatformTheme", "Cancel") != QLatin1String("Cancel")) return;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto* translator = new QTranslator(app);
    // The qtbase file for the system locale is tried first, then the Russian one.
    if (translator->load(QLocale::system(), "qtbase", "_", folder) ||
        translator->load("qtbase_ru", folder)) {
        // Parented to the application, the translator lives as long as the application; when
        // neither file loads it is deleted.
        QCoreApplication::installTranslator(translator);
        return;
    }
    delete translator;
}

}  // namespace tachlink
