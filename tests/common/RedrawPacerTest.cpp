// The pace of redrawing: a thousand changes in under half a second are drawn a handful of times, the
// first at once, a value only once, and never twice within the least time.
#include <gtest/gtest.h>

#include "common/RedrawPacer.h"

namespace tarvelin {
namespace {

using namespace std::chrono_literals;
using Clock = RedrawPacer::Clock;

TEST(RedrawPacer, AThousandChangesInUnderHalfASecondAreDrawnAtMostTenTimesASecond) {
    RedrawPacer pacer;
    const Clock::time_point start{};
    std::vector<int> drawn;
    // A job of 0.4 s that reports 1000 times, each percent ten times over.
    for (int k = 0; k < 1000; ++k)
        if (pacer.Due(k / 10, start + k * 400us)) drawn.push_back(k / 10);
    EXPECT_EQ(drawn, (std::vector<int>{0, 25, 50, 75}));
}

TEST(RedrawPacer, WhatIsDue) {
    struct Step {
        int value;
        Clock::duration at;
        bool due;
    };
    const Step steps[] = {
        {5, 0ms, true},     // the first at once
        {6, 50ms, false},   // too soon
        {6, 100ms, true},   // the least time passed
        {6, 500ms, false},  // the value drawn already
        {7, 200ms, true},   // 100 ms after the last drawing, whatever came between
    };
    RedrawPacer pacer;
    for (const Step& step : steps)
        EXPECT_EQ(pacer.Due(step.value, Clock::time_point{} + step.at), step.due) << step.value;
    pacer.Reset();
    EXPECT_TRUE(pacer.Due(7, Clock::time_point{} + 250ms));  // at once again, even the same value
}

}  // namespace
}  // namespace tarvelin
