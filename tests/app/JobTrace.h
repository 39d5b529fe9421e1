// What a job reports while it runs, kept for a test: the stages and percents in order, and the
// messages of its outcome as the window shows them.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "app/Jobs.h"
#include "app/Messages.h"

namespace tarvelin::testing {

struct JobTrace {
    std::vector<JobStage> stages;
    std::vector<int> percents;

    // The last percent reported, or -1.
    int LastPercent() const { return percents.empty() ? -1 : percents.back(); }
    // A Progress that records here.
    Progress Reports() {
        return {.stage =
                    [this](JobStage stage) {
                        std::lock_guard lock(mutex_);
                        stages.push_back(stage);
                    },
                .percent =
                    [this](int percent) {
                        std::lock_guard lock(mutex_);
                        percents.push_back(percent);
                    }};
    }

private:
    std::mutex mutex_;
};

// A message as a box shows it.
struct Shown {
    std::string caption, text;
    MessageStyle style;

    bool operator==(const Shown&) const = default;
};

inline Shown ShownOf(const Message& message) {
    return {MessageCaption(message.id), MessageText(message), MessageStyleOf(message.id)};
}

// "Caption Text" of each message, in order.
inline std::vector<std::string> ShownLines(const std::vector<Message>& messages) {
    std::vector<std::string> lines;
    for (const Message& message : messages) lines.push_back(ShownOf(message).caption + " " + MessageText(message));
    return lines;
}

}  // namespace tarvelin::testing
