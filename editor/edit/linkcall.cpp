/*
 * After the instrument link returns a file, asks Yes/No whether to load it, naming the received
 * size when reception was interrupted. On Yes it passes the file to Editor::openFile.
 */
#include "edit/linkcall.h"

#include <filesystem>
#include <system_error>

namespace ostrel {

bool OfferDownloadedFile(Editor& editor, const std::string& fileName, unsigned char flag) {
    if (flag == 0 || fileName.empty()) return false;
    std::string question(kLoadDownloadedQuestion);
    if (flag == kFlagReceiveInterrupted) {
        std::error_code ec;
        // A size that cannot be read is reported as 0 bytes rather than stopping the offer.
        const auto size = std::filesystem::file_size(fileName, ec);
        question = std::string(kInterruptedStart) + std::to_string(ec ? 0 : size) +
                   std::string(kLoadInterruptedQuestion);
    }
    if (editor.ui().messageBox("Ostrel", question, MsgIcon::Question, MsgButtons::YesNo) !=
        MsgAnswer::Yes)
        return false;
    // openFile can still return false when the person keeps the unsaved job.
    return editor.openFile(fileName);
}

}  // namespace ostrel
