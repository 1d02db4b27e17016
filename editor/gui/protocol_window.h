// The protocol window: the lines of the last reporting operation (GRE
// import, a writer, the measurement check) in a small window at the top-left
// corner of the screen, a tool window of the editor that widens for its title
// and its longest line. The list reads the core's protocol directly; a click
// on a line is handed back to the core, which brings the named cell into view.
#pragma once

#include <QWidget>

class QListView;
class ProtocolListModel;

namespace ostrel {
struct Protocol;
}

class ProtocolWindow : public QWidget {
    Q_OBJECT
public:
    // The window's narrowest width, its frame included.
    static constexpr int kOuterWidthHint = 210;

    // `protocol` is the editor's and outlives the window. With a null parent
    // the window stacks independently of the main window (the keep-on-top
    // rule then decides); with the main window as parent it stays above it.
    explicit ProtocolWindow(ostrel::Protocol& protocol, QWidget* parent = nullptr);

    // Shows the protocol as it now is: caption, lines, shown or hidden.
    void refresh();
    // The main window was resized or changed its state: while it is
    // maximized this window stays on top of other windows, otherwise it is a
    // normal window. It is neither activated, moved nor resized.
    void setMainWindowMaximized(bool maximized);

    QListView* list() const { return m_list; }

signals:
    // The person chose line `index` (mouse click, or the arrow keys): the
    // window calls the core's protocolLineChosen(index) and renders the grid.
    void lineClicked(int index);
    // After a click or Enter on a line: the keyboard goes to the grid.
    void lineActivated();

protected:
    // Esc closes the window, also from the list.
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Widens the window to its title and its longest line.
    void fitWidth();

    ostrel::Protocol& m_protocol;
    int m_designedWidth = kOuterWidthHint;
    ProtocolListModel* m_model;
    QListView* m_list;
    bool m_placed = false;
    bool m_refreshing = false;
};
