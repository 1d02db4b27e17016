// The link's questions answered with Qt dialogs.
#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "core/link_ui.h"

namespace tachlink {

class DialogLinkUi : public LinkUi {
public:
    explicit DialogLinkUi(QWidget* parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }

    MsgAnswer messageBox(const std::string& title, const std::string& text, MsgIcon icon,
                         MsgButtons buttons) override;
    std::optional<std::string> selectFolder(const std::string& caption, const std::string& title,
                                            const std::string& startFolder) override;
    std::optional<std::string> saveFile(const FileRequest& request) override;
    std::optional<std::string> openFile(const FileRequest& request) override;

private:
    QPointer<QWidget> m_parent;
};

// Message texts carry "\r\n" line breaks; a Qt label wants "\n".
QString displayText(const std::string& text);

// The file dialog's name filters from pairs of description and patterns
// ("Trimble M3 (*.txt;*.dat)|*.txt;*.dat"): the description loses its own
// "(...)" and gets the patterns in Qt's form, "Trimble M3 (*.txt *.dat)".
// "*.*" means every file, with or without a dot.
QStringList nameFilters(const std::string& filter);

}  // namespace tachlink
