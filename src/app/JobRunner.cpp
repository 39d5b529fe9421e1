/*
 * Runs one job at a time on a worker thread: Start refuses while pending_ is set, and both Start
 * and Wait join the thread that an earlier job leaves behind.
 */
#include "app/JobRunner.h"

namespace tarvelin {

JobRunner::~JobRunner() { Wait(); }

bool JobRunner::Start(std::function<void()> job) {
    std::lock_guard lock(mutex_);
    if (pending_.load()) return false;
    // Assigning over a std::thread that is still joinable would end the program.
    if (thread_.joinable()) thread_.join();
    pending_.store(true);
    thread_ = std::thread([this, job = std::move(job)] {
        job();
        pending_.store(false);
    });
    return true;
}

void JobRunner::Wait() {
    std::thread finished;
    {
        std::lock_guard lock(mutex_);
        // Taken out under the lock and joined outside it, so a long job does not hold up Start.
        finished = std::move(thread_);
    }
    if (finished.joinable()) finished.join();
}

}  // namespace tarvelin
