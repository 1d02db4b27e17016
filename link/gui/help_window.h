// The link's help: an HTML page shown in a window of its own.
#pragma once

#include <QTextBrowser>
#include <QWidget>

namespace tachlink {

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* owner);
    // Opens `file` at its anchor `topic`.
    void showTopic(const QString& file, const QString& topic);

    QTextBrowser* browser() const { return m_browser; }

private:
    QTextBrowser* m_browser;
};

}  // namespace tachlink
