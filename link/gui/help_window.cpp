/*
 * A top-level help window that loads an HTML file into a text browser and jumps to a named anchor;
 * external links open outside it.
 */
#include "help_window.h"

#include "widgets.h"

#include <QUrl>
#include <QVBoxLayout>

namespace tachlink {

// Above the link window, which stays on top of all others.
HelpWindow::HelpWindow(QWidget* owner) : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint) {
    setWindowTitle(QStringLiteral("Durvik - помощь"));
    m_browser = new QTextBrowser(this);
    m_browser->setOpenExternalLinks(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    resize(640, 480);
}

void HelpWindow::showTopic(const QString& file, const QString& topic) {
    QUrl url = QUrl::fromLocalFile(file);
    url.setFragment(topic);
    m_browser->setSource(url);
    // Only a hidden window is shown and kept on screen; an open one keeps its place and is just
    // raised.
    if (!isVisible()) {
        show();
        keepOnScreen(this);
    }
    raise();
    activateWindow();
}

}  // namespace tachlink
