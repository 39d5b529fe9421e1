// A window for tests: records every call in order and answers prompts from a queue.
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "app/MainWindow.h"

namespace tarvelin::testing {

// Each recording override logs its call first and then updates the plain fields, so a test can
// check either the order of calls or the state they leave behind.
class RecordingWindow : public MainWindow {
public:
    struct Message {
        std::string text, caption;
        MessageStyle style;
    };

    // Every call as one line: "SetStatusTitle Tarvelin v1.2a - Loading Path", "DisableControls", ...
    std::vector<std::string> calls;
    std::vector<std::string> lines;  // the ROM list
    std::vector<Message> messages;
    std::deque<Answer> answers;  // answers to ShowMessage; Answer::Ok when empty
    std::string title = kTitleIdle, romPath, nameBox, count, size, unit;
    // -1 stands for no selected line and for no progress reported so far.
    int selectedLine = -1, progress = -1, showRomInfoCalls = 0;
    bool busy = false;

    void SetStatusTitle(const std::string& text) override {
        Record("SetStatusTitle " + text);
        title = text;
    }
    void DisableControls() override {
        Record("DisableControls");
        busy = true;
    }
    void EnableControls() override {
        Record("EnableControls");
        busy = false;
    }
    // Resets title and busy directly, so calls gets this one entry and none for SetStatusTitle or
    // EnableControls.
    void NotifyJobFinished() override {
        Record("NotifyJobFinished");
        title = kTitleIdle;
        busy = false;
    }
    void SetProgress(int percent) override {
        Record("SetProgress " + std::to_string(percent));
        progress = percent;
    }
    // Each prompt uses up the front answer. With two answers queued, the third prompt gets
    // Answer::Ok.
    Answer ShowMessage(const std::string& text, const std::string& caption, MessageStyle style) override {
        Record("ShowMessage " + caption + " " + text);
        messages.push_back({text, caption, style});
        if (answers.empty()) return Answer::Ok;
        // Copied before pop_front, which destroys the element.
        const Answer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void ShowRomPath(const std::string& path) override {
        Record("ShowRomPath " + path);
        romPath = path;
    }
    // The selection is an index into lines, so it cannot outlive them.
    void ClearRomList() override {
        Record("ClearRomList");
        lines.clear();
        selectedLine = -1;
    }
    // Adds to lines without an entry in calls, so tests check the list's content through lines.
    void AddRomListLines(const std::vector<std::string>& added) override {
        lines.insert(lines.end(), added.begin(), added.end());
    }
    // The log keeps the index as passed, while selectedLine keeps only a valid one. With three
    // lines, 2 is stored as 2, but 3 becomes -1, so lines must be filled before selecting.
    void SelectRomListLine(int index) override {
        Record("SelectRomListLine " + std::to_string(index));
        selectedLine = index >= 0 && index < static_cast<int>(lines.size()) ? index : -1;
    }
    void ShowOutputInfo(const std::string& c, const std::string& s, const std::string& u) override {
        // Size and unit are joined without a space: "3", "12" and "MB" give "ShowOutputInfo 3
        // 12MB".
        Record("ShowOutputInfo " + c + " " + s + u);
        count = c;
        size = s;
        unit = u;
    }
    void SetNameBox(const std::string& text) override {
        Record("SetNameBox " + text);
        nameBox = text;
    }
    void ShowRomInfo() override {
        Record("ShowRomInfo");
        ++showRomInfoCalls;
    }

    // The recorded calls that start with prefix.
    std::vector<std::string> CallsStartingWith(const std::string& prefix) const {
        // Reads calls without the mutex, so use it once no other thread is recording. rfind from
        // position 0 can match only at the start of a call. "SetProgress 1" also finds
        // "SetProgress 10", and an empty prefix finds everything.
        std::vector<std::string> found;
        for (const auto& call : calls)
            if (call.rfind(prefix, 0) == 0) found.push_back(call);
        return found;
    }

private:
    // The lock covers just the append, which keeps entries whole when calls come from several
    // threads. The other fields are set outside it.
    void Record(std::string call) {
        std::lock_guard lock(mutex_);
        calls.push_back(std::move(call));
    }
    std::mutex mutex_;
};

}  // namespace tarvelin::testing
