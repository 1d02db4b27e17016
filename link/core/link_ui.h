// Every question the link asks a person goes through this interface: the Qt
// windows answer with dialogs, tests answer from a script.
#pragma once

#include <optional>
#include <string>

namespace tachlink {

enum class MsgIcon { None, Error, Warning, Question, Information };
enum class MsgButtons { Ok, YesNo };
enum class MsgAnswer { Ok, Yes, No };

// A file dialog. `filter` holds pairs of description and patterns separated
// by "|" ("Sokkia SDR33/31 (*.sdr)|*.sdr|Все файлы (*.*)|*.*").
struct FileRequest {
    std::string filter;
    std::string initialDir;
    std::string fileName;    // proposed name (save dialog)
    std::string defaultExt;  // ".gsi": added to a typed name without one
};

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

    // The save dialog: the full path chosen, with the default extension
    // added to a name typed without one, after asking before that file is
    // replaced. Nothing when cancelled.
    virtual std::optional<std::string> saveFile(const FileRequest& request) = 0;

    // The open dialog: the full path of an existing file. Nothing when
    // cancelled.
    virtual std::optional<std::string> openFile(const FileRequest& request) = 0;
};

}  // namespace tachlink
