/*
 * Answers every message box without a person: counts it, notes an error icon, keeps its text and
 * logs it when a log is set.
 */
#include "core/unattended_ui.h"

#include <ostream>

namespace ostrel {

MsgAnswer UnattendedUi::messageBox(const std::string& title, const std::string& text, MsgIcon icon,
                                   MsgButtons buttons) {
    ++m_messages;
    if (icon == MsgIcon::Error) m_errorShown = true;
    m_lastMessage = title + ": " + text;
    if (m_log) *m_log << m_lastMessage << '\n';
    // Any question gets Yes.
    return buttons == MsgButtons::Ok ? MsgAnswer::Ok : MsgAnswer::Yes;
}

}  // namespace ostrel
