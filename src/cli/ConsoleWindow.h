// The console's carrier of the window operations: the command line's jobs report here. It keeps the
// list lines, the selection and the totals in memory for the command to print, writes messages to
// standard error, draws a progress bar there when it is a terminal and, when asked, the status
// captions. Prompts are answered OK: the command itself is the user's confirmation.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "ui/MainWindow.h"

namespace tarvelin {

// A message as one line: the caption, a blank and the text, line breaks in the text as blanks.
std::string MessageLine(const std::string& text, const std::string& caption);

class ConsoleWindow : public MainWindow {
public:
    struct Totals {
        std::string count, size, unit;
    };

    // Messages, captions and the bar go to err; the bar only when showProgress.
    ConsoleWindow(std::FILE* err, bool verbose, bool showProgress);

    void SetStatusTitle(const std::string& text) override;
    void DisableControls() override {}
    void EnableControls() override {}
    void NotifyJobFinished() override;
    void SetProgress(int percent) override;
    int ShowMessage(const std::string& text, const std::string& caption, int style) override;
    void ShowRomPath(const std::string&) override {}
    void ClearRomList() override;
    void AddRomListLine(const std::string& line) override;
    void AddRomListLines(const std::vector<std::string>& lines) override;
    void SelectRomListLine(int index) override;
    int GetSelectedRomListLine() override;
    void ShowOutputInfo(const std::string& count, const std::string& size, const std::string& unit) override;
    bool IsInfoModeSelected() override;
    void SetNameBox(const std::string&) override {}
    void ShowRomInfo() override {}

    // The list view that the next refill uses: "Info" (true, as at start-up) or "Menu".
    void SetInfoMode(bool info);
    std::vector<std::string> Lines() const;
    Totals OutputTotals() const;

private:
    void ClearBarLocked();

    mutable std::mutex mutex_;
    std::FILE* err_;
    bool verbose_;
    bool showProgress_;
    bool barShown_ = false;
    bool infoMode_ = true;
    int selected_ = -1;
    std::vector<std::string> lines_;
    Totals totals_;
};

}  // namespace tarvelin
