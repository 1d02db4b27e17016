/*
 * Implements LinkUi with modal Qt dialogs parented to m_parent and kept on top, plus the two text
 * helpers they use. Message texts pass through displayText to turn CR LF and CR line ends into
 * Qt's; file filters in the pipe-separated pair form go through nameFilters before a QFileDialog
 * gets them. Each call blocks in exec and turns a cancelled dialog into std::nullopt, or into No
 * for a Yes/No box.
 */
#include "qt_link_ui.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>

namespace tachlink {

QString displayText(const std::string& text) {
    QString s = QString::fromStdString(text);
    // CR LF goes first; replacing lone CRs first would turn each CR LF into two line breaks.
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace('\r', '\n');
    return s;
}

QStringList nameFilters(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split('|');
    QStringList out;
    // Parts are read two at a time, and a trailing part without its pattern half is dropped.
    // Example: "Trimble M3 (*.txt;*.dat)|*.txt;*.dat" splits in two; the description ends in ")"
    // with its last "(" at 11, so it becomes "Trimble M3", and the patterns give "Trimble M3
    // (*.txt *.dat)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        if (description.endsWith(')')) {
            const qsizetype open = description.lastIndexOf('(');
            // open > 0 keeps a description that is nothing but a bracket, such as "(*.txt)", whole
            // instead of emptying it.
            if (open > 0) description = description.left(open).trimmed();
        }
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(';', Qt::SkipEmptyParts)) {
            const QString t = p.trimmed();
            if (!t.isEmpty()) patterns << (t == QLatin1String("*.*") ? QStringLiteral("*") : t);
        }
        out << description + " (" + patterns.join(' ') + ")";
    }
    return out;
}

namespace {

std::optional<std::string> runFileDialog(QWidget* parent, const FileRequest& request, bool save) {
    QFileDialog dialog(parent);
    dialog.setNameFilters(nameFilters(request.filter));
    if (!request.initialDir.empty())
        dialog.setDirectory(QFile::decodeName(QByteArray::fromStdString(request.initialDir)));
    QString suffix = QString::fromStdString(request.defaultExt);
    // Qt's suffix carries no dot: ".txt" becomes "txt"; an empty extension adds nothing.
    if (suffix.startsWith('.')) suffix.remove(0, 1);
    // Added to a typed name without an extension before the replace question
    // is asked, so the question names the file that will be written.
    dialog.setDefaultSuffix(suffix);
    if (save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        if (!request.fileName.empty()) dialog.selectFile(QString::fromStdString(request.fileName));
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    // Cancel, or an accept with nothing selected, gives nullopt; otherwise the first selected file
    // is returned.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return QFile::encodeName(dialog.selectedFiles().first()).toStdString();
}

}  // namespace

std::optional<std::string> DialogLinkUi::saveFile(const FileRequest& request) {
    return runFileDialog(m_parent, request, true);
}

std::optional<std::string> DialogLinkUi::openFile(const FileRequest& request) {
    return runFileDialog(m_parent, request, false);
}

MsgAnswer DialogLinkUi::messageBox(const std::string& title, const std::string& text,
                                   MsgIcon icon, MsgButtons buttons) {
    QMessageBox::Icon qIcon = QMessageBox::NoIcon;
    switch (icon) {
        case MsgIcon::Error: qIcon = QMessageBox::Critical; break;
        case MsgIcon::Warning: qIcon = QMessageBox::Warning; break;
        case MsgIcon::Question: qIcon = QMessageBox::Question; break;
        case MsgIcon::Information: qIcon = QMessageBox::Information; break;
        case MsgIcon::None: break;
    }
    QMessageBox box(qIcon, QString::fromStdString(title), displayText(text),
                    buttons == MsgButtons::YesNo ? QMessageBox::Yes | QMessageBox::No
                                                 : QMessageBox::Ok,
                    m_parent);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    const int answer = box.exec();
    // An Ok box always answers Ok; in a Yes/No box any answer but Yes counts as No.
    if (buttons == MsgButtons::Ok) return MsgAnswer::Ok;
    return answer == QMessageBox::Yes ? MsgAnswer::Yes : MsgAnswer::No;
}

std::optional<std::string> DialogLinkUi::selectFolder(const std::string& caption,
                                                      const std::string& title,
                                                      const std::string& startFolder) {
    // A folder dialog with a line of text above the tree: Qt's own dialog,
    // embedded, as the platform dialogs have no place for the text.
    QDialog dialog(m_parent);
    dialog.setWindowTitle(QString::fromStdString(caption));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QString::fromStdString(title), &dialog));
    auto* files = new QFileDialog(&dialog, QString(), QString::fromStdString(startFolder));
    // Qt::Widget turns the file dialog into a child widget; the non-native dialog set next is what
    // makes it embeddable.
    files->setWindowFlags(Qt::Widget);
    files->setOption(QFileDialog::DontUseNativeDialog);
    files->setOption(QFileDialog::ShowDirsOnly);
    files->setFileMode(QFileDialog::Directory);
    layout->addWidget(files);
    // The embedded dialog's own buttons end the outer dialog, so its exec returns their answer.
    QObject::connect(files, &QFileDialog::accepted, &dialog, &QDialog::accept);
    QObject::connect(files, &QFileDialog::rejected, &dialog, &QDialog::reject);
    dialog.resize(560, 400);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = files->selectedFiles();
    if (chosen.isEmpty()) return std::nullopt;
    return chosen.front().toStdString();
}

}  // namespace tachlink
