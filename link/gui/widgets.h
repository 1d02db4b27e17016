// Small controls the link's windows share.
#pragma once

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace tachlink {

// A clickable text: blue, bold, italic and underlined, with a hand cursor.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    LinkLabel(const QString& text, const QString& hint, QWidget* parent);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// A push button whose flat look shows a blue frame, 2 pixels wide, while the
// mouse is over it. The button's rectangle is the frame's.
class FrameButton : public QPushButton {
    Q_OBJECT
public:
    explicit FrameButton(QWidget* parent);
    bool hovered() const { return m_hovered; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_hovered = false;
};

// Shows the hints of the widgets it watches after `delayMs` instead of the
// application's own delay, which belongs to the calling program.
class HintFilter : public QObject {
    Q_OBJECT
public:
    HintFilter(int delayMs, QObject* parent);
    void watch(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showHint();

    QTimer m_timer;
    QPointer<QWidget> m_target;
};

}  // namespace tachlink

namespace tachlink {

// Moves a window to the middle of the screen it is on (or the primary one).
void centreOnScreen(QWidget* window);

// Moves and shrinks a window so that its frame lies fully on its screen.
void keepOnScreen(QWidget* window);

// Whether a window at `place` can be reached on a screen that exists now:
// its top-left corner and the middle of its top edge lie on one.
bool placeOnAScreen(const QRect& place);

// Qt's own texts (standard buttons, file dialogs) in the language of the
// locale, Russian where the locale has none, unless the program that called
// the link has already given Qt a translation. The translator belongs to
// the application.
void installQtTranslation();

}  // namespace tachlink
