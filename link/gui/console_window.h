// ConsoleWindow: the transfer console. While open it shows the data of the
// current transfer as text; it has no influence on the transfer.
#pragma once

#include <QTextEdit>
#include <QWidget>

#include "core/download.h"

namespace tachlink {

inline constexpr char kConsoleCaption[] = "Консоль приёма|передачи (Esc - выход)";

class ConsoleWindow : public QWidget {
    Q_OBJECT
public:
    explicit ConsoleWindow(QWidget* owner);

    QTextEdit* consoleView;

    // Adds a sent line as a new line; a text with line breaks shows as
    // several lines. Nothing happens while the console is closed.
    void addLine(const QString& text);
    // Adds received text where the last text ended, breaking lines where the
    // text has its line ends (CR LF, CR or LF, also when a CR LF is split
    // between two reads).
    void addText(const QString& text);
    void clearText();

    // Place and size as stored: the frame's position and the client size.
    ConsoleGeometry storedGeometry() const;
    void applyStoredGeometry(const ConsoleGeometry& geometry);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_atLineStart = true;
    bool m_afterCarriageReturn = false;  // the last text ended with a CR
    bool m_placed = false;  // shown or moved to a stored place at least once
};

// The console as the transfers see it. Errors of the console are ignored.
class ConsoleView : public TransferConsole {
public:
    explicit ConsoleView(ConsoleWindow* window) : m_window(window) {}
    void clear() override;
    void addLine(std::string_view bytes) override;
    void addText(std::string_view bytes) override;

private:
    ConsoleWindow* m_window;
};

}  // namespace tachlink
