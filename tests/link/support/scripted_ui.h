// A LinkUi for tests: records every message and answers from a script.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "core/link_ui.h"

namespace tachlink::test {

// One entry per messageBox call, holding its arguments as given.
struct Shown {
    std::string title;
    std::string text;
    MsgIcon icon;
    MsgButtons buttons;
};

class ScriptedUi : public LinkUi {
public:
    // Answers are taken front first. Once the queue is empty, a box with only Ok answers Ok and
    // any other buttons answer Yes, so a test that scripts nothing confirms every question.
    std::deque<MsgAnswer> answers;  // when they run out: Ok, or Yes
    // selectFolder takes these front first; an empty queue, like a nullopt entry, reads as a
    // cancelled dialog.
    std::deque<std::optional<std::string>> folders;
    std::vector<Shown> shown;
    std::vector<std::string> folderStarts;
    // File dialogs: answers in order (nothing: cancelled) and the requests.
    std::deque<std::optional<std::string>> files;
    // Open and save dialogs both draw from the one files queue in call order, so a test that mixes
    // them must queue its answers in that order.
    std::vector<FileRequest> saveRequests;
    std::vector<FileRequest> openRequests;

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
    std::optional<std::string> saveFile(const FileRequest& request) override {
        saveRequests.push_back(request);
        return nextFile();
    }
    std::optional<std::string> openFile(const FileRequest& request) override {
        openRequests.push_back(request);
        return nextFile();
    }

private:
    // As with folders, an empty queue counts as a cancel.
    std::optional<std::string> nextFile() {
        if (files.empty()) return std::nullopt;
        auto f = files.front();
        files.pop_front();
        return f;
    }
};

}  // namespace tachlink::test
