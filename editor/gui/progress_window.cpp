/*
 * Shows the progress of a load or save in a small frameless tool window that stays on top.
 * showWithCaption resets the caption and percentage, places the window centred on the screen or
 * near the owner's bottom right and paints it at once; setMaximum and setPosition then feed the
 * percentage from the core's progressPercent. Because the work runs on the GUI thread, each
 * repaint pumps pending events other than user input so the windows keep drawing.
 */
#include "gui/progress_window.h"

#include <QApplication>
#include <QPainter>
#include <QScreen>

#include "core/ui.h"

namespace {

constexpr int kClientWidth = 310;
constexpr int kClientHeight = 35;
constexpr int kBarWidth = 290;
constexpr int kBarHeight = 5;
// The 290-pixel bar leaves 10 pixels on each side of the 310-pixel client.
constexpr int kMargin = (kClientWidth - kBarWidth) / 2;
// Distances of the normal placement from the main window's bottom right.
constexpr int kBottomGap = 45;
constexpr int kRightGap = 40;

}  // namespace

ProgressWindow::ProgressWindow(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_owner(owner) {
    setObjectName("ProgressWindow");
    setFixedSize(kClientWidth, kClientHeight);
    // Showing it without activating and with no focus leaves the keyboard with the main window.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
}

QString ProgressWindow::percentText() const {
    return QString::fromStdString(ostrel::progressText(m_percent));
}

void ProgressWindow::showWithCaption(const QString& caption) {
    m_caption = caption;
    m_max = 0;
    m_percent = 0;
    place();
    show();
    raise();
    repaintNow();
}

void ProgressWindow::setMaximum(long long max) { m_max = max; }

void ProgressWindow::setPosition(long long position) {
    int percent = ostrel::progressPercent(position, m_max);
    // Repaints once per change of the shown percentage, not once per row.
    if (percent == m_percent) return;
    m_percent = percent;
    if (isVisible()) repaintNow();
}

void ProgressWindow::repaintNow() {
    repaint();
    // The load runs in this thread: let pending paints through so that no
    // window looks frozen, but keep the person's clicks and keys for later.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ProgressWindow::place() {
    QSize own = frameGeometry().size();
    // Centred on the owner's screen, or the primary one with no owner; with no screen it stays
    // where it is.
    if (m_centred || !m_owner) {
        QScreen* screen = m_owner ? m_owner->screen() : QGuiApplication::primaryScreen();
        if (!screen) return;
        QRect area = screen->geometry();
        move(area.center() - QPoint(own.width() / 2, own.height() / 2));
        return;
    }
    QRect main = m_owner->frameGeometry();
    // Right edge 40 and bottom edge 45 pixels inside the owner's frame.
    move(main.left() + main.width() - own.width() - kRightGap,
         main.top() + main.height() - own.height() - kBottomGap);
}

void ProgressWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QRect all = rect();
    p.fillRect(all, palette().color(QPalette::Window));
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(all.adjusted(0, 0, -1, -1));

    p.setPen(palette().color(QPalette::WindowText));
    QRect textRect(kMargin, 3, kBarWidth, kClientHeight - kBarHeight - 10);
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, m_caption);
    p.drawText(textRect, Qt::AlignRight | Qt::AlignVCenter, percentText());

    QRect bar(kMargin, kClientHeight - kBarHeight - 6, kBarWidth, kBarHeight);
    p.fillRect(bar, Qt::white);
    // At 50 % the red part is 145 of the 290 pixels.
    int filled = kBarWidth * m_percent / 100;
    if (filled > 0) p.fillRect(QRect(bar.left(), bar.top(), filled, kBarHeight), Qt::red);
}
