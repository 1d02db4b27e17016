// Every question the link asks a person goes through this interface: the Qt
// windows answer with dialogs, tests answer from a script.
#pragma once

#include <optional>
#include <string>

namespace tachlink {

enum class MsgIcon { None, Error, Warning, Question, Information };
enum class MsgButtons { Ok, YesNo };
enum class MsgAnswer { Ok, Yes, No };

class LinkUi {
public:
    virtual ~LinkUi() = default;

    // Message texts may hold "\r\n" line breaks.
    virtual MsgAnswer messageBox(const std::string& title, const std::string& text, MsgIcon icon,
                                 MsgButtons buttons) = 0;

    // The folder-selection dialog: `caption` on its frame, `title` above the
    // folder tree, starting in `startFolder`. Nothing when cancelled.
    virtual std::optional<std::string> selectFolder(const std::string& caption,
                                                    const std::string& title,
                                                    const std::string& startFolder) = 0;
};

}  // namespace tachlink
