// Runs a job on a worker thread, one at a time: the window's job worker starts app/'s jobs here; a job
// that is asked for while another is pending is refused.
//
//   JobRunner runner;
//   runner.Start([&] { outcome = RunScan(state, progress); });
//   ...
//   runner.Wait();   // before the state is saved at closing
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace tarvelin {

class JobRunner {
public:
    JobRunner() = default;
    ~JobRunner();
    JobRunner(const JobRunner&) = delete;
    JobRunner& operator=(const JobRunner&) = delete;

    // Starts job on a new worker thread; false (and nothing started) while another job is pending.
    bool Start(std::function<void()> job);
    // True from Start until the job's function has returned.
    bool IsPending() const { return pending_.load(); }
    // Waits for the pending job, if any, to return. Must not be called from the job itself.
    void Wait();

private:
    std::mutex mutex_;
    std::thread thread_;
    std::atomic<bool> pending_{false};
};

}  // namespace tarvelin
