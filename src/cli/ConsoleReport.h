// The console's carrier of what the jobs report: messages go to standard error, a line each (and a
// line for each item of a list they hold), a progress bar is drawn there when it is a terminal and, when asked, the
// status captions. Prompts are answered OK: the command itself is the user's confirmation.
#pragma once

#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <utility>

#include "app/MainWindow.h"

namespace tarvelin {

// A message as one line: the caption, a blank and the text, line breaks in the text as blanks; but
// the lines after one that ends with ':' (a list of files, say) each keep a line, indented by two.
std::string MessageLine(const std::string& text, const std::string& caption);

class ConsoleReport : public JobReport {
public:
    // Given a message's text, the line that follows it: where it happened and what to do next; empty
    // for none.
    using HintFunction = std::function<std::string(const std::string& text)>;

    // Messages, captions and the bar go to err; the bar only when showProgress.
    ConsoleReport(std::FILE* err, bool verbose, bool showProgress);

    // Each message is followed by its hint, indented two blanks.
    void SetHint(HintFunction hint) { hint_ = std::move(hint); }

    void SetStatusTitle(const std::string& text) override;
    void DisableControls() override {}
    void NotifyJobFinished() override;
    void SetProgress(int percent) override;
    Answer ShowMessage(const std::string& text, const std::string& caption, MessageStyle style) override;
    using JobReport::ShowMessage;

private:
    void ClearBarLocked();

    mutable std::mutex mutex_;
    std::FILE* err_;
    bool verbose_;
    bool showProgress_;
    bool barShown_ = false;
    HintFunction hint_;
};

}  // namespace tarvelin
