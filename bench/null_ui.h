// A Ui that answers nothing and shows nothing: loads run without a person.
#pragma once

#include "core/ui.h"

namespace ostrel::bench {

class NullUi : public Ui {
public:
    MsgAnswer messageBox(const std::string&, const std::string&, MsgIcon,
                         MsgButtons buttons) override {
        ++messages;
        return buttons == MsgButtons::Ok ? MsgAnswer::Ok : MsgAnswer::Yes;
    }
    std::optional<std::string> inputBox(const std::string&, const std::string&,
                                        const std::string&) override {
        return std::nullopt;
    }
    FileDialogResult openDialog(const FileDialogRequest&) override { return {}; }
    FileDialogResult saveDialog(const FileDialogRequest&) override { return {}; }
    void progressShow(const std::string&) override {}
    void progressSetMax(long long) override {}
    void progressSetPosition(long long) override {}
    void progressHide() override {}
    void progressCentre(bool) override {}
    void busyCursor(bool) override {}

    // Message boxes shown; a load that could not read its file shows one.
    int messages = 0;
};

}  // namespace ostrel::bench
