/*
 * Answers the link's questions with modal Qt dialogs owned by the window given through setParent.
 * messageBox maps the core's icon and button kinds onto a QMessageBox and maps its answer back.
 * selectFolder places Qt's own folder browser under a line of text. Both block in exec until the
 * person closes the dialog.
 */
#include "qt_link_ui.h"

#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>

namespace tachlink {

// "\r\n" is replaced before a lone "\r", otherwise each pair would become two breaks. For example,
// "a\r\nb\rc" becomes "a\nb\nc".
QString displayText(const std::string& text) {
    QString s = QString::fromStdString(text);
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace('\r', '\n');
    return s;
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
    // Kept on top so the message is not hidden behind the link's stay-on-top windows, such as the
    // settings dialog.
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    const int answer = box.exec();
    // With Ok the answer is Ok however the box was closed; with YesNo anything but Yes, Esc
    // included, counts as No.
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
    // Qt::Widget makes the file dialog a child widget, and its accepted and rejected signals then
    // close the outer dialog.
    files->setWindowFlags(Qt::Widget);
    files->setOption(QFileDialog::DontUseNativeDialog);
    files->setOption(QFileDialog::ShowDirsOnly);
    files->setFileMode(QFileDialog::Directory);
    layout->addWidget(files);
    QObject::connect(files, &QFileDialog::accepted, &dialog, &QDialog::accept);
    QObject::connect(files, &QFileDialog::rejected, &dialog, &QDialog::reject);
    dialog.resize(560, 400);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = files->selectedFiles();
    // An accepted dialog with nothing selected counts as cancelled; otherwise the first selected
    // path is returned.
    if (chosen.isEmpty()) return std::nullopt;
    return chosen.front().toStdString();
}

}  // namespace tachlink
