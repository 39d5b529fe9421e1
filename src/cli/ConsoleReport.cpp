#include "cli/ConsoleReport.h"

#include <string_view>

#include "common/Texts.h"

namespace tarvelin {

namespace {

constexpr int kBarWidth = 30;

}  // namespace

std::string MessageLine(const std::string& text, const std::string& caption) {
    std::string line = caption + " ";
    bool listing = false;  // past a line that ends with ':': a line each
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;  // one break for CR LF
        if (text[i] != '\n' && text[i] != '\r') {
            line += text[i];
            continue;
        }
        // Stays set to the end of the text: "Files:\na\nb" under the caption "Error" gives "Error
        // Files:", then "  a" and "  b" on lines of their own.
        listing = listing || (!line.empty() && line.back() == ':');
        line += listing ? "\n  " : " ";
    }
    return line;
}

ConsoleReport::ConsoleReport(std::FILE* err, bool verbose, bool showProgress)
    : err_(err), verbose_(verbose), showProgress_(showProgress) {}

void ConsoleReport::ClearBarLocked() {
    pacer_.Reset();  // a bar drawn again after a message or a job's end shows at once
    if (!barShown_) return;
    // The bar fills 37 columns, 30 cells and 7 for brackets, blank and percentage, so 38 blanks
    // cover it.
    std::fprintf(err_, "\r%*s\r", kBarWidth + 8, "");
    barShown_ = false;
}

void ConsoleReport::ShowStage(JobStage stage) {
    std::lock_guard lock(mutex_);
    if (!verbose_) return;
    ClearBarLocked();
    std::fprintf(err_, "%s\n", StageTitle(stage).c_str());
    std::fflush(err_);
}

void ConsoleReport::EndJob() {
    std::lock_guard lock(mutex_);
    ClearBarLocked();
    std::fflush(err_);
}

void ConsoleReport::SetProgress(int percent) {
    std::lock_guard lock(mutex_);
    if (!showProgress_) return;
    const int clamped = percent < 0 ? 0 : (percent > 100 ? 100 : percent);
    if (!pacer_.Due(clamped, RedrawPacer::Clock::now())) return;
    const int filled = clamped * kBarWidth / 100;
    std::fprintf(err_, "\r[%s%s] %3d%%", std::string(filled, '#').c_str(), std::string(kBarWidth - filled, '.').c_str(),
                 clamped);
    std::fflush(err_);
    barShown_ = true;
}

void ConsoleReport::Show(const Message& message) {
    const std::string_view caption = MessageCaption(message.id);
    if (quiet_ && caption != kCaptionError && caption != kCaptionWarning) return;
    // The names and paths in a message show their controls, as a list line does: a line break in
    // one cannot pass for one of the message's own.
    Message shown = message;
    for (std::string& arg : shown.args) arg = PrintableText(arg);
    std::lock_guard lock(mutex_);
    ClearBarLocked();
    std::fprintf(err_, "%s\n", MessageLine(MessageText(shown), MessageCaption(message.id)).c_str());
    if (hint_)
        if (const std::string hint = hint_(message); !hint.empty())
            std::fprintf(err_, "  %s\n", PrintableText(hint).c_str());
    std::fflush(err_);
}

void ConsoleReport::Show(const std::vector<Message>& messages) {
    // No lock here, since the single-message Show takes it itself.
    for (const Message& message : messages) Show(message);
}

Progress ConsoleReport::JobProgress() {
    return {.stage = [this](JobStage stage) { ShowStage(stage); },
            .percent = [this](int percent) { SetProgress(percent); }};
}

}  // namespace tarvelin
