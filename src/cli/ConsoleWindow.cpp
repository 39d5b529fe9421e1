/*
 * Stands in for a window by keeping list lines, selection, totals and list mode in memory and
 * writing captions, messages and a progress bar to one stream. A job fills the list and then
 * selects a line; the results are read back through the getters. The public calls defined here
 * take one mutex, which ClearBarLocked expects to be held, and text output wipes a shown bar
 * first.
 */
#include "cli/ConsoleWindow.h"

namespace tarvelin {

namespace {

constexpr int kBarWidth = 30;

}  // namespace

std::string MessageLine(const std::string& text, const std::string& caption) {
    std::string line = caption + " ";
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Skipping the CR leaves the LF to give the blank, so "a\r\nb" becomes "a b"; a lone CR
        // gives a blank of its own.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;  // one blank for CR LF
        line += (text[i] == '\n' || text[i] == '\r') ? ' ' : text[i];
    }
    return line;
}

ConsoleWindow::ConsoleWindow(std::FILE* err, bool verbose, bool showProgress)
    : err_(err), verbose_(verbose), showProgress_(showProgress) {}

void ConsoleWindow::ClearBarLocked() {
    if (!barShown_) return;
    std::fprintf(err_, "\r%*s\r", kBarWidth + 8, "");
    barShown_ = false;
}

void ConsoleWindow::SetStatusTitle(const std::string& text) {
    std::lock_guard lock(mutex_);
    if (!verbose_) return;
    ClearBarLocked();
    std::fprintf(err_, "%s\n", text.c_str());
    std::fflush(err_);
}

void ConsoleWindow::NotifyJobFinished() {
    std::lock_guard lock(mutex_);
    ClearBarLocked();
    std::fflush(err_);
}

void ConsoleWindow::SetProgress(int percent) {
    std::lock_guard lock(mutex_);
    if (!showProgress_) return;
    const int clamped = percent < 0 ? 0 : (percent > 100 ? 100 : percent);
    // Integer division rounds down: 99 gives 29 of 30 cells, so the bar is full only at 100.
    const int filled = clamped * kBarWidth / 100;
    std::fprintf(err_, "\r[%s%s] %3d%%", std::string(filled, '#').c_str(), std::string(kBarWidth - filled, '.').c_str(),
                 clamped);
    std::fflush(err_);
    barShown_ = true;
}

// The style is ignored and the answer is OK at once, so a job that asks a question goes on without
// waiting for input.
int ConsoleWindow::ShowMessage(const std::string& text, const std::string& caption, int) {
    std::lock_guard lock(mutex_);
    ClearBarLocked();
    std::fprintf(err_, "%s\n", MessageLine(text, caption).c_str());
    std::fflush(err_);
    return kAnswerOk;
}

void ConsoleWindow::ClearRomList() {
    std::lock_guard lock(mutex_);
    lines_.clear();
    selected_ = -1;
}

void ConsoleWindow::AddRomListLine(const std::string& line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(line);
}

void ConsoleWindow::AddRomListLines(const std::vector<std::string>& lines) {
    std::lock_guard lock(mutex_);
    lines_.insert(lines_.end(), lines.begin(), lines.end());
}

void ConsoleWindow::SelectRomListLine(int index) {
    std::lock_guard lock(mutex_);
    // The range is checked against the lines held now, so the list must be filled first; with
    // three lines, 2 is kept and 3 becomes -1, no selection.
    selected_ = index >= 0 && index < static_cast<int>(lines_.size()) ? index : -1;
}

int ConsoleWindow::GetSelectedRomListLine() {
    std::lock_guard lock(mutex_);
    return selected_;
}

void ConsoleWindow::ShowOutputInfo(const std::string& count, const std::string& size, const std::string& unit) {
    std::lock_guard lock(mutex_);
    totals_ = {count, size, unit};
}

bool ConsoleWindow::IsInfoModeSelected() {
    std::lock_guard lock(mutex_);
    return infoMode_;
}

void ConsoleWindow::SetInfoMode(bool info) {
    std::lock_guard lock(mutex_);
    infoMode_ = info;
}

std::vector<std::string> ConsoleWindow::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

ConsoleWindow::Totals ConsoleWindow::OutputTotals() const {
    std::lock_guard lock(mutex_);
    return totals_;
}

}  // namespace tarvelin
