/*
 * Implements the core's Ui interface with Qt. Message, input, file, folder and colour dialogs run
 * modally over the owner widget, and progress calls go to the progress window when one was given.
 * Each dialog method first checks its hook; when the hook is set, it answers and no window is
 * shown. Free helpers turn filter texts into Qt name filters, set up and read back file dialogs,
 * convert paths to and from the file system's encoding, and widen windows to fit their titles.
 * busyCursor keeps a count of its wait cursors so that messageBox can tell whether one is active.
 */
#include "gui/qt_ui.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QGridLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>
#include <algorithm>

#include "gui/desktop.h"
#include "gui/progress_window.h"

using namespace ostrel;

// Walks the parts two at a time, as a description and its pattern list; an unpaired last part,
// such as the empty text after a trailing '|', is dropped. Example: "Файл Sokkia (формат SDR33/31)
// (*.sdr)|*.sdr|" splits into three parts and yields one filter, whose description loses its final
// "(*.sdr)" and gets it back from the pattern part.
QStringList nameFiltersFromFilterText(const std::string& filter) {
    QStringList parts = QString::fromStdString(filter).split('|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        // "Файл Leica (*.gsi; *.gre; *.idx)": the patterns already shown in
        // the description would appear twice once Qt's list is added.
        if (description.endsWith(')')) {
            // lastIndexOf takes only the final parenthesised group, so an inner "(формат ...)"
            // stays; a '(' at position 0 leaves the description whole.
            qsizetype open = description.lastIndexOf('(');
            if (open > 0) description = description.left(open).trimmed();
        }
        QStringList patterns;
        // Patterns separated by ';' are trimmed and joined with blanks, Qt's separator: "*.gsi;
        // *.gre" becomes "*.gsi *.gre".
        for (const QString& p : parts[i + 1].split(';', Qt::SkipEmptyParts)) {
            QString t = p.trimmed();
            if (!t.isEmpty()) patterns << t;
        }
        out << description + " (" + patterns.join(' ') + ")";
    }
    return out;
}

// encodeName yields the bytes in the file system's own encoding, which pathFromNative reverses.
std::string pathToNative(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString pathFromNative(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

void fitTitle(QWidget& window) {
    // The title bar's buttons and icon take about as much again as the
    // title's own margins; the title itself is drawn in the window's font.
    const int title = QFontMetrics(window.font()).horizontalAdvance(window.windowTitle());
    // Four title-bar heights cover the buttons, icon and margins: with a 20-pixel title bar and a
    // title 150 pixels wide, the window asks for 230.
    const int frame = 4 * window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
    const int width = title + frame;
    // A message box sizes itself from its layout alone.
    if (auto* box = qobject_cast<QMessageBox*>(&window)) {
        // The spacer goes in a new row spanning every column, so it widens the box without moving
        // its text or buttons; a box whose layout is not a grid is left unchanged.
        if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
            grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                          grid->rowCount(), 0, 1, grid->columnCount());
        return;
    }
    // A window whose minimum width is already larger is never narrowed.
    window.setMinimumWidth(std::max(window.minimumWidth(), width));
    // An input dialog takes its width from its layout when it shows: its
    // field carries the width instead.
    if (auto* field = window.findChild<QLineEdit*>()) field->setMinimumWidth(width);
}

QtUi::QtUi(QWidget* owner, ProgressWindow* progress) : m_owner(owner), m_progress(progress) {}

MsgAnswer QtUi::messageBox(const std::string& title, const std::string& text, MsgIcon icon,
                           MsgButtons buttons) {
    if (messageBoxHook) return messageBoxHook(title, text, icon, buttons);
    QMessageBox box(m_owner);
    box.setWindowTitle(shownText(QString::fromStdString(title)));
    box.setText(shownText(QString::fromStdString(text)));
    fitTitle(box);
    switch (icon) {
    case MsgIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    }
    QPushButton* yes = nullptr;
    QPushButton* no = nullptr;
    QPushButton* cancel = nullptr;
    switch (buttons) {
    // The Ok box sets no escape or default button, and its answer does not depend on which button
    // closed it.
    case MsgButtons::Ok: box.addButton("OK", QMessageBox::AcceptRole); break;
    case MsgButtons::YesNoCancel:
        yes = box.addButton("Да", QMessageBox::YesRole);
        no = box.addButton("Нет", QMessageBox::NoRole);
        cancel = box.addButton("Отмена", QMessageBox::RejectRole);
        // Escape gives Cancel here; in the Yes/No form below, it gives No.
        box.setEscapeButton(cancel);
        break;
    case MsgButtons::YesNo:
        yes = box.addButton("Да", QMessageBox::YesRole);
        no = box.addButton("Нет", QMessageBox::NoRole);
        box.setEscapeButton(no);
        break;
    }
    // Both question forms make Yes the default, so Enter answers Yes.
    if (yes) box.setDefaultButton(yes);
    // A question during a load must not hide behind the progress window's
    // busy cursor.
    bool busy = m_busy > 0;
    // Qt stacks override cursors, so the arrow is pushed over the wait cursor and popped after
    // exec, leaving m_busy and busyCursor's cursors as they were.
    if (busy) QApplication::setOverrideCursor(Qt::ArrowCursor);
    box.exec();
    if (busy) QApplication::restoreOverrideCursor();
    if (buttons == MsgButtons::Ok) return MsgAnswer::Ok;
    QAbstractButton* clicked = box.clickedButton();
    if (clicked == yes) return MsgAnswer::Yes;
    if (clicked == no) return MsgAnswer::No;
    // A box closed without clicking Yes or No, for instance from its title bar, counts as Cancel
    // when the box has one and as No otherwise.
    return buttons == MsgButtons::YesNoCancel ? MsgAnswer::Cancel : MsgAnswer::No;
}

std::optional<std::string> QtUi::inputBox(const std::string& title, const std::string& prompt,
                                          const std::string& value) {
    if (inputBoxHook) return inputBoxHook(title, prompt, value);
    QInputDialog dialog(m_owner);
    dialog.setObjectName("InputBox");
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(shownText(QString::fromStdString(title)));
    dialog.setLabelText(shownText(QString::fromStdString(prompt)));
    dialog.setTextValue(QString::fromStdString(value));
    fitTitle(dialog);
    // The callback gets the dialog fully set up, with its title widening applied, just before it
    // becomes modal.
    if (inputBoxShown) inputBoxShown(dialog);
    // A cancelled or closed dialog gives nullopt, which is distinct from an accepted empty text.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.textValue().toStdString();
}

FileDialogResult QtUi::openDialog(const FileDialogRequest& request) {
    // A set hook answers in place of the dialog; fileDialog differs between open and save only by
    // its flag.
    if (openDialogHook) return openDialogHook(request);
    return fileDialog(request, false);
}

FileDialogResult QtUi::saveDialog(const FileDialogRequest& request) {
    if (saveDialogHook) return saveDialogHook(request);
    return fileDialog(request, true);
}

void setUpFileDialog(QFileDialog& dialog, const FileDialogRequest& request, bool save) {
    dialog.setNameFilters(nameFiltersFromFilterText(request.filter));
    // An empty folder leaves the dialog at its own starting folder.
    if (!request.initialDir.empty()) dialog.setDirectory(pathFromNative(request.initialDir));
    QString suffix = QString::fromStdString(request.defaultExt);
    // defaultExt may come with or without its dot: ".gre" and "gre" both give the suffix "gre".
    if (suffix.startsWith('.')) suffix.remove(0, 1);
    dialog.setDefaultSuffix(suffix);
    if (save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // Save-as asks before replacing a file; only "Save" asks its own
        // question, since it shows no dialog.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (!request.fileName.empty()) dialog.selectFile(pathFromNative(request.fileName));
    // The dialog keeps its filters with runs of blanks collapsed
    // ("CredoDat DOS  (*.gre)"); only its own spelling selects one.
    QStringList kept = dialog.nameFilters();
    // filterIndex counts from 1; 0 or a value past the last filter leaves the selection to the
    // dialog.
    if (request.filterIndex >= 1 && request.filterIndex <= kept.size())
        dialog.selectNameFilter(kept[request.filterIndex - 1]);
}

int chosenFilterIndex(const QFileDialog& dialog, int fallback) {
    // The selected filter is looked up in the dialog's own list, whose spelling matches; the first
    // entry gives 1.
    qsizetype chosen = dialog.nameFilters().indexOf(dialog.selectedNameFilter());
    return chosen >= 0 ? int(chosen) + 1 : fallback;
}

FileDialogResult QtUi::fileDialog(const FileDialogRequest& request, bool save) {
    QFileDialog dialog(m_owner, QString::fromStdString(request.title));
    setUpFileDialog(dialog, request, save);

    FileDialogResult result;
    // A cancelled dialog returns accepted false, carrying the request's filter index unchanged.
    result.filterIndex = request.filterIndex;
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return result;
    result.accepted = true;
    // Only the first selected file is taken; separators are made native before the path is
    // encoded.
    result.path = pathToNative(QDir::toNativeSeparators(dialog.selectedFiles().first()));
    result.filterIndex = chosenFilterIndex(dialog, request.filterIndex);
    return result;
}

void QtUi::progressShow(const std::string& caption) {
    // progressStarting runs even when there is no progress window; without one, every other
    // progress call does nothing.
    if (progressStarting) progressStarting();
    if (m_progress) m_progress->showWithCaption(QString::fromStdString(caption));
}

void QtUi::progressSetMax(long long max) {
    if (m_progress) m_progress->setMaximum(max);
}

void QtUi::progressSetPosition(long long position) {
    if (m_progress) m_progress->setPosition(position);
}

void QtUi::progressHide() {
    if (m_progress) m_progress->hide();
}

void QtUi::progressCentre(bool centred) {
    if (m_progress) m_progress->setCentred(centred);
}

// Calls must pair: each "on" pushes a wait cursor and raises m_busy. An "off" with no "on"
// outstanding is ignored, so it cannot pop a cursor that busyCursor did not push.
void QtUi::busyCursor(bool on) {
    if (on) {
        ++m_busy;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (m_busy > 0) {
        --m_busy;
        QApplication::restoreOverrideCursor();
    }
}

std::optional<unsigned> QtUi::colorDialog(unsigned color) {
    if (colorDialogHook) return colorDialogHook(color);
    // The colour is packed with red in the lowest byte, green in the next and blue in the third;
    // 0x0000FF opens as pure red, and the top byte is ignored.
    QColor initial(int(color & 0xff), int(color >> 8 & 0xff), int(color >> 16 & 0xff));
    // The dialog comes fully opened: the custom colours are always there.
    QColor chosen = QColorDialog::getColor(initial, m_owner);
    // Cancelling the dialog gives an invalid colour, and so nullopt.
    if (!chosen.isValid()) return std::nullopt;
    // The colour is packed back the same way, with the top byte zero.
    return unsigned(chosen.red()) | unsigned(chosen.green()) << 8 | unsigned(chosen.blue()) << 16;
}

std::optional<std::string> QtUi::folderDialog(const std::string& caption, const std::string& title,
                                              const std::string& folder) {
    if (folderDialogHook) return folderDialogHook(caption, title, folder);
    QFileDialog dialog(m_owner, QString::fromStdString(title), pathFromNative(folder));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // caption labels the dialog's look-in field, while title goes on the window.
    dialog.setLabelText(QFileDialog::LookIn, QString::fromStdString(caption));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    // Unlike the file dialogs, the folder keeps the separators Qt reports.
    return pathToNative(dialog.selectedFiles().front());
}
