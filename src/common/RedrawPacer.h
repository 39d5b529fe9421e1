// Lets a display be redrawn at most so often, however often its value changes: a progress bar that a
// job of half a second would otherwise redraw a thousand times, each a write to a terminal.
//
//   RedrawPacer pacer;  // at most 10 a second
//   if (pacer.Due(percent, std::chrono::steady_clock::now())) Draw(percent);
#pragma once

#include <chrono>
#include <optional>

namespace tarvelin {

class RedrawPacer {
public:
    using Clock = std::chrono::steady_clock;

    explicit RedrawPacer(Clock::duration least = std::chrono::milliseconds(100)) : least_(least) {}

    // True when value is to be drawn at now: the first one at once, later ones only when least has
    // passed since the last drawing, and never the value drawn last again.
    bool Due(int value, Clock::time_point now) {
        if (drawn_ && (*drawn_ == value || now - drawnAt_ < least_)) return false;
        drawn_ = value;
        drawnAt_ = now;
        return true;
    }
    // The next value is drawn at once, as the first.
    void Reset() { drawn_.reset(); }

private:
    Clock::duration least_;
    std::optional<int> drawn_;
    Clock::time_point drawnAt_{};
};

}  // namespace tarvelin
