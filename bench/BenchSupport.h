// What the benchmark programs share: their arguments, a report that shows nothing, the best of a few
// timings, peak memory, and the one row layout of bench/run.sh's table, so that every bench's figures
// read alike. A bench of its own (the window's, say) includes this, prints its rows with Row and is
// run by bench/run.sh when built.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/Messages.h"

namespace tarvelin::bench {

// A report that shows nothing: the jobs run as they do for the command line, without a list.
// The text of a job's last message, for a bench that reports a failed build.
inline std::string LastMessage(const std::vector<Message>& messages) {
    return messages.empty() ? std::string() : MessageText(messages.back());
}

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

// The resident peak of this process in MiB (since start, or since ResetPeak), from /proc; negative
// when unknown. A child's rusage is no measure here: a spawned child's peak counts the parent's
// memory that it shared until it ran its program.
inline double PeakMiB() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return -1;
    char line[256];
    double peak = -1;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmHWM: %lf kB", &peak) == 1) break;
    std::fclose(status);
    return peak < 0 ? peak : peak / 1024.0;
}

// Starts the peak afresh from what is resident now, so that a later PeakMiB is that of the work since.
inline void ResetPeak() {
    if (std::FILE* clear = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", clear);
        std::fclose(clear);
    }
}

// Runs a shell command whose standard output is one number, and gives that number, or a negative
// one when the command failed.
inline double ChildFigure(const std::string& command) {
    double figure = -1;
    if (std::FILE* child = popen(command.c_str(), "r")) {
        if (std::fscanf(child, "%lf", &figure) != 1) figure = -1;
        if (pclose(child) != 0) figure = -1;
    }
    return figure;
}

inline void Heading() {
    std::printf("%-36s %12s %-40s %12s %6s   %s\n", "figure", "ours", "anchor", "anchor's", "ratio", "aim");
}

// One figure against its anchor: the ratio, and the aim for it (a ratio; 0 for none).
inline void Row(const char* what, double ours, const char* unit, const char* against, double theirs, double aim) {
    const double ratio = ours / theirs;
    char aimText[32] = "-";
    if (aim > 0) std::snprintf(aimText, sizeof aimText, "<= %.2f %s", aim, ratio <= aim ? "met" : "MISSED");
    std::printf("%-36s %8.3f %-3s %-40s %8.3f %-3s %6.2f   %s\n", what, ours, unit, against, theirs, unit, ratio,
                aimText);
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
