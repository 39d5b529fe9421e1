// What the bench programs share: their arguments, a report that shows nothing (the jobs run as they
// do for the command line, without a list), and the best of several timings.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/MainWindow.h"

namespace tarvelin::bench {

class QuietReport : public JobReport {
public:
    void SetStatusTitle(const std::string&) override {}
    void DisableControls() override {}
    void NotifyJobFinished() override {}
    void SetProgress(int) override {}
    Answer ShowMessage(const std::string& text, const std::string&, MessageStyle) override {
        lastMessage = text;
        return Answer::Ok;
    }

    std::string lastMessage;
};

// The best of runs timings of what, in seconds.
inline double Best(int runs, const std::function<void()>& what) {
    double best = 1e30;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        what();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// "PROGRAM DIR [RUNS]": the collection's directory, absolute and with its separator, and the runs
// (5 unless given); nullopt, after the usage line, without a directory.
struct BenchArgs {
    std::string dir;
    int runs = 5;
};

inline std::optional<BenchArgs> ReadBenchArgs(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DIR [RUNS]\n", argv[0]);
        return std::nullopt;
    }
    return BenchArgs{std::filesystem::absolute(argv[1]).string() + "/", argc > 2 ? std::max(1, std::atoi(argv[2])) : 5};
}

}  // namespace tarvelin::bench
