// The link's questions answered with Qt dialogs.
#pragma once

#include <QPointer>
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

private:
    QPointer<QWidget> m_parent;
};

// Message texts carry "\r\n" line breaks; a Qt label wants "\n".
QString displayText(const std::string& text);

}  // namespace tachlink
