// A Ui for tests: records what the editor showed and answers from a script.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "core/ui.h"

namespace ostrel::test {

struct InputRequest {
    std::string title;
    std::string prompt;
    std::string value;
};

struct ShownMessage {
    std::string title;
    std::string text;
    MsgIcon icon;
    MsgButtons buttons;
};

// Each Ui call is appended to its matching vector. Each call that needs a reply takes the front of
// its queue, falling back to a fixed reply when the queue is empty. Tests fill the queues before
// acting and inspect the vectors afterwards.
class ScriptedUi : public Ui {
public:
    // Answers given in order; when they run out, Ok/Yes.
    std::deque<MsgAnswer> answers;
    // A nullopt entry stands for a cancelled prompt, the same reply an empty queue gives.
    std::deque<std::optional<std::string>> inputs;
    // An empty queue answers with a default-constructed FileDialogResult.
    std::deque<FileDialogResult> openResults;
    std::deque<FileDialogResult> saveResults;

    std::vector<ShownMessage> messages;
    std::vector<InputRequest> inputRequests;
    std::vector<FileDialogRequest> openRequests;
    std::vector<FileDialogRequest> saveRequests;
    std::vector<std::string> progressCaptions;
    std::vector<long long> progressMaxima;
    long long progressCalls = 0;
    // Stays -1 until progressSetPosition is first called.
    long long lastPosition = -1;
    bool progressVisible = false;
    bool centred = false;
    // Holds one entry per progressShow, recording the centring set by the latest progressCentre,
    // so a test can tell whether centring was chosen before the window appeared.
    std::vector<bool> centredDuringShow;
    // Goes up by 1 for each busyCursor(true) and down by 1 for each busyCursor(false); zero means
    // the calls were balanced, and it can go negative.
    int busy = 0;

    MsgAnswer messageBox(const std::string& title, const std::string& text, MsgIcon icon,
                         MsgButtons buttons) override {
        messages.push_back({title, text, icon, buttons});
        // A queued answer is returned as it stands, even if it is not one of the buttons shown.
        if (!answers.empty()) {
            MsgAnswer a = answers.front();
            answers.pop_front();
            return a;
        }
        // Every button set other than Ok alone gets Yes.
        return buttons == MsgButtons::Ok ? MsgAnswer::Ok : MsgAnswer::Yes;
    }
    std::optional<std::string> inputBox(const std::string& title, const std::string& prompt,
                                        const std::string& value) override {
        inputRequests.push_back({title, prompt, value});
        if (inputs.empty()) return std::nullopt;
        auto v = inputs.front();
        inputs.pop_front();
        return v;
    }
    FileDialogResult openDialog(const FileDialogRequest& r) override {
        openRequests.push_back(r);
        if (openResults.empty()) return {};
        auto v = openResults.front();
        openResults.pop_front();
        return v;
    }
    FileDialogResult saveDialog(const FileDialogRequest& r) override {
        saveRequests.push_back(r);
        if (saveResults.empty()) return {};
        auto v = saveResults.front();
        saveResults.pop_front();
        return v;
    }
    void progressShow(const std::string& caption) override {
        progressCaptions.push_back(caption);
        progressVisible = true;
        centredDuringShow.push_back(centred);
    }
    void progressSetMax(long long max) override { progressMaxima.push_back(max); }
    void progressSetPosition(long long p) override {
        ++progressCalls;
        lastPosition = p;
    }
    void progressHide() override { progressVisible = false; }
    void progressCentre(bool c) override { centred = c; }
    void busyCursor(bool on) override { busy += on ? 1 : -1; }
};

}  // namespace ostrel::test
