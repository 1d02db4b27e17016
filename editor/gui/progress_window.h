// The progress window of loads and saves: a caption, a thin bar and a percent
// text in a small borderless window that stays on top.
#pragma once

#include <QWidget>

class ProgressWindow : public QWidget {
    Q_OBJECT
public:
    // `owner` is the main window the normal placement is measured from.
    explicit ProgressWindow(QWidget* owner);

    // Shows the window with "0 %" and an empty bar, at its place.
    void showWithCaption(const QString& caption);
    void setMaximum(long long max);
    // Called on every row of a load; repaints only when the shown
    // percentage changes.
    void setPosition(long long position);
    // Centred on the screen (the start-up load) or near the main window's
    // bottom right corner.
    void setCentred(bool centred) { m_centred = centred; }

    QString caption() const { return m_caption; }
    QString percentText() const;
    int percent() const { return m_percent; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void place();
    void repaintNow();

    QWidget* m_owner;
    QString m_caption;
    long long m_max = 0;
    int m_percent = 0;
    bool m_centred = false;
};
