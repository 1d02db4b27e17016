#include "edit/linkcall.h"

namespace ostrel {

bool OfferDownloadedFile(Editor& editor, const std::string& fileName, unsigned char flag) {
    if (flag == 0 || fileName.empty()) return false;
    if (editor.ui().messageBox("Ostrel", std::string(kLoadDownloadedQuestion), MsgIcon::Question,
                               MsgButtons::YesNo) != MsgAnswer::Yes)
        return false;
    return editor.openFile(fileName);
}

}  // namespace ostrel
