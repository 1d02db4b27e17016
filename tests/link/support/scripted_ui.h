// A LinkUi for tests: records every message and answers from a script.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "core/link_ui.h"

namespace tachlink::test {

struct Shown {
    std::string title;
    std::string text;
    MsgIcon icon;
    MsgButtons buttons;
};

class ScriptedUi : public LinkUi {
public:
    std::deque<MsgAnswer> answers;  // when they run out: Ok, or Yes
    std::deque<std::optional<std::string>> folders;
    std::vector<Shown> shown;
    std::vector<std::string> folderStarts;

    MsgAnswer messageBox(const std::string& title, const std::string& text, MsgIcon icon,
                         MsgButtons buttons) override {
        shown.push_back({title, text, icon, buttons});
        if (!answers.empty()) {
            MsgAnswer a = answers.front();
            answers.pop_front();
            return a;
        }
        return buttons == MsgButtons::Ok ? MsgAnswer::Ok : MsgAnswer::Yes;
    }
    std::optional<std::string> selectFolder(const std::string&, const std::string&,
                                            const std::string& start) override {
        folderStarts.push_back(start);
        if (folders.empty()) return std::nullopt;
        auto f = folders.front();
        folders.pop_front();
        return f;
    }
};

}  // namespace tachlink::test
