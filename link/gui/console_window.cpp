#include "console_window.h"

#include "widgets.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextCursor>
#include <QVBoxLayout>

namespace tachlink {

namespace {
constexpr int kDesignWidth = 592;
constexpr int kDesignHeight = 254;
}  // namespace

ConsoleWindow::ConsoleWindow(QWidget* owner)
    // Above the link window, which stays on top of all others.
    : QWidget(owner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint) {
    setWindowTitle(QString::fromUtf8(kConsoleCaption));
    consoleView = new QTextEdit(this);
    consoleView->setReadOnly(true);
    consoleView->setAcceptRichText(false);
    consoleView->setFrameStyle(QFrame::NoFrame);
    consoleView->setLineWrapMode(QTextEdit::NoWrap);
    consoleView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    consoleView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    consoleView->setTabChangesFocus(true);
    consoleView->setFocusPolicy(Qt::ClickFocus);  // the tab key passes it by
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(13);
    consoleView->setFont(font);
    QPalette p = consoleView->palette();
    p.setColor(QPalette::Text, Qt::black);
    // The selection stays visible when the console loses the focus.
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText,
               p.color(QPalette::Active, QPalette::HighlightedText));
    consoleView->setPalette(p);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(consoleView);
    resize(kDesignWidth, kDesignHeight);
}

void ConsoleWindow::clearText() {
    consoleView->clear();
    m_atLineStart = true;
    m_afterCarriageReturn = false;
}

void ConsoleWindow::addLine(const QString& text) {
    if (!isVisible()) return;
    QString lines = text;
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    lines.replace('\r', '\n');
    QTextCursor cursor(consoleView->document());
    cursor.movePosition(QTextCursor::End);
    if (!m_atLineStart) cursor.insertText(QStringLiteral("\n"));
    cursor.insertText(lines);
    m_atLineStart = lines.endsWith('\n');
    m_afterCarriageReturn = false;
    consoleView->verticalScrollBar()->setValue(consoleView->verticalScrollBar()->maximum());
}

void ConsoleWindow::addText(const QString& text) {
    if (!isVisible() || text.isEmpty()) return;
    QString lines = text;
    // The LF of a CR LF whose CR ended the last read is already a break.
    if (m_afterCarriageReturn && lines.startsWith('\n')) lines.remove(0, 1);
    m_afterCarriageReturn = text.endsWith('\r');
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    lines.replace('\r', '\n');
    if (lines.isEmpty()) return;
    QTextCursor cursor(consoleView->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(lines);
    m_atLineStart = lines.endsWith('\n');
    consoleView->verticalScrollBar()->setValue(consoleView->verticalScrollBar()->maximum());
}

ConsoleGeometry ConsoleWindow::storedGeometry() const {
    ConsoleGeometry g;
    QPoint at = pos();
    if (!m_placed) {
        // Never on the screen yet: store the middle of the screen rather than
        // a corner the window never had.
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame(QPoint(0, 0), size());
            frame.moveCenter(screen->availableGeometry().center());
            at = frame.topLeft();
        }
    }
    g.left = at.x();
    g.top = at.y();
    g.width = width();
    g.height = height();
    return g;
}

void ConsoleWindow::applyStoredGeometry(const ConsoleGeometry& g) {
    // A size too small to show anything comes from damaged settings.
    if (g.width >= 100 && g.height >= 50) resize(g.width, g.height);
    // A place on a screen that is gone: the middle of this one instead.
    if (!placeOnAScreen(QRect(g.left, g.top, width(), height()))) {
        centreOnScreen(this);
        keepOnScreen(this);
        m_placed = true;
        return;
    }
    move(g.left, g.top);
    m_placed = true;
}

void ConsoleWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_placed = true;
    // Emptied each time it is opened; coming back from the task bar is no
    // opening.
    if (!event->spontaneous()) clearText();
}

void ConsoleWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ConsoleView::clear() {
    try {
        m_window->clearText();
    } catch (...) {
    }
}

void ConsoleView::addLine(std::string_view bytes) {
    if (!m_window->isVisible()) return;
    try {
        m_window->addLine(QString::fromStdString(consoleText(bytes)));
    } catch (...) {
    }
}

void ConsoleView::addText(std::string_view bytes) {
    if (!m_window->isVisible()) return;
    try {
        m_window->addText(QString::fromStdString(consoleText(bytes)));
    } catch (...) {
    }
}

}  // namespace tachlink
