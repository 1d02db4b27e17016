// The program's own help window: the HTML pages of help/ beside the program,
// opened at the anchor of a context number.
#pragma once

#include <QWidget>

class QTextBrowser;

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* owner);

    // Shows help/ostrel.html at the anchor named after `context`; a missing
    // page shows where it was looked for.
    void showContext(int context);

    QTextBrowser* browser() const { return m_browser; }
    // The page the window shows for the editor.
    static QString pagePath();

private:
    QTextBrowser* m_browser;
};
