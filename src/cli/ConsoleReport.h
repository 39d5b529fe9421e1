// The console's presenter of what the jobs report and return: messages go to standard error as one
// line each (and a line for each item of a list they hold) with their hint under it, a progress bar
// is drawn there when it is a terminal and, when asked, the jobs' stages. A command asks nothing:
// the command itself is the user's confirmation.
#pragma once

#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <utility>

#include <vector>

#include "app/Jobs.h"
#include "app/Messages.h"
#include "common/RedrawPacer.h"

namespace tarvelin {

// A message as one line: the caption, a blank and the text, line breaks in the text as blanks; but
// the lines after one that ends with ':' (a list of files, say) each keep a line, indented by two.
std::string MessageLine(const std::string& text, const std::string& caption);

class ConsoleReport {
public:
    // Given a message, the line that follows it: where it happened and what to do next; empty for
    // none.
    using HintFunction = std::function<std::string(const Message& message)>;

    // Messages, captions and the bar go to err; the bar only when showProgress.
    ConsoleReport(std::FILE* err, bool verbose, bool showProgress);

    // Each message is followed by its hint, indented two blanks.
    void SetHint(HintFunction hint) { hint_ = std::move(hint); }
    // Only errors and warnings are shown (--quiet): news such as "Rom Built Done!" is not.
    void SetQuiet(bool quiet) { quiet_ = quiet; }

    // A job's stage: its caption, with --verbose.
    void ShowStage(JobStage stage);
    void SetProgress(int percent);
    // A job has ended: the bar goes.
    void EndJob();
    void Show(const Message& message);
    void Show(const std::vector<Message>& messages);
    // What a job reports, shown here; it lives as long as this report.
    Progress JobProgress();

private:
    void ClearBarLocked();

    mutable std::mutex mutex_;
    std::FILE* err_;
    bool verbose_;
    bool showProgress_;
    bool barShown_ = false;
    bool quiet_ = false;
    RedrawPacer pacer_;  // a terminal is redrawn at most 10 times a second
    HintFunction hint_;
};

}  // namespace tarvelin
