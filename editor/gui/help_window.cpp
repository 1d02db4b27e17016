/*
 * Builds a top-level help window holding only a text browser, and shows it on demand: showContext
 * loads the help page beside the program and scrolls to the anchor named after a context number,
 * or shows the path it looked for when the page is missing.
 */
#include "gui/help_window.h"

#include "gui/desktop.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

HelpWindow::HelpWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName("HelpWindow");
    setWindowTitle("Ostrel - помощь");
    // The help window alone does not keep the program running once the other windows have closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_browser = new QTextBrowser(this);
    m_browser->setOpenExternalLinks(true);
    layout->addWidget(m_browser);
    resize(720, 560);
}

QString HelpWindow::pagePath() {
    return QCoreApplication::applicationDirPath() + "/help/ostrel.html";
}

void HelpWindow::showContext(int context) {
    QString page = pagePath();
    if (QFileInfo(page).isFile()) {
        QUrl url = QUrl::fromLocalFile(page);
        // The page is loaded only when not already shown, so repeated calls just scroll; context
        // 1000 scrolls to anchor "1000".
        if (m_browser->source() != url) m_browser->setSource(url);
        m_browser->scrollToAnchor(QString::number(context));
    } else {
        m_browser->setHtml("<p>Файл помощи не найден: " + page.toHtmlEscaped() + "</p>");
    }
    // Placed only when hidden, so a window already open keeps where the person moved it.
    if (!isVisible()) {
        // Over the middle of the editor, and wholly on the screen.
        if (QWidget* owner = parentWidget()) {
            QRect frame = frameGeometry();
            frame.moveCenter(owner->frameGeometry().center());
            move(frame.topLeft());
        }
        show();
        keepOnScreen(this);
    }
    raise();
    activateWindow();
}
