// The job runner that the window and the command line start their jobs on: one job at a time, on a
// thread of its own, waited for by Wait and by the destructor. The jobs are held on gates, so what
// each test sees does not depend on timing.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "app/JobRunner.h"

namespace tarvelin {
namespace {

// Shut until opened; a job waits at it for as long as the test needs it running.
class Gate {
public:
    void Open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        opened_.notify_all();
    }
    void Pass() {
        std::unique_lock lock(mutex_);
        opened_.wait(lock, [&] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

TEST(JobRunner, RunsTheJobOnAThreadOfItsOwn) {
    JobRunner runner;
    bool ran = false;
    std::thread::id jobThread;
    ASSERT_TRUE(runner.Start([&] {
        ran = true;
        jobThread = std::this_thread::get_id();
    }));
    runner.Wait();
    EXPECT_TRUE(ran);
    EXPECT_NE(jobThread, std::this_thread::get_id());
}

TEST(JobRunner, RefusesAnotherJobWhileOneIsPending) {
    JobRunner runner;
    Gate release;
    std::atomic<int> othersRun{0};
    bool pendingInsideTheJob = false;
    ASSERT_TRUE(runner.Start([&] {
        pendingInsideTheJob = runner.IsPending();
        release.Pass();
    }));
    EXPECT_TRUE(runner.IsPending());
    EXPECT_FALSE(runner.Start([&] { ++othersRun; }));
    EXPECT_TRUE(runner.IsPending());
    release.Open();
    runner.Wait();
    EXPECT_FALSE(runner.IsPending());
    EXPECT_TRUE(pendingInsideTheJob);
    EXPECT_EQ(othersRun.load(), 0);  // the refused job never ran

    ASSERT_TRUE(runner.Start([&] { ++othersRun; }));
    runner.Wait();
    EXPECT_EQ(othersRun.load(), 1);
}

TEST(JobRunner, IsPendingEndsWhenTheJobReturnsAndTheNextMayStartWithoutWait) {
    JobRunner runner;
    Gate release;
    ASSERT_TRUE(runner.Start([&] { release.Pass(); }));
    EXPECT_TRUE(runner.IsPending());
    release.Open();
    // Nobody waits for the job; it ends by itself, and the window polls for that.
    while (runner.IsPending()) std::this_thread::yield();
    // The finished job's thread is joined by the next Start.
    bool secondRan = false;
    ASSERT_TRUE(runner.Start([&] { secondRan = true; }));
    runner.Wait();
    EXPECT_TRUE(secondRan);
}

TEST(JobRunner, WaitReturnsOnlyOnceTheJobHasReturned) {
    JobRunner runner;
    runner.Wait();  // with no job at all it returns at once
    Gate release;
    std::atomic<bool> finished{false};
    ASSERT_TRUE(runner.Start([&] {
        release.Pass();
        finished = true;
    }));
    std::thread opener([&] { release.Open(); });
    runner.Wait();
    EXPECT_TRUE(finished.load());
    EXPECT_FALSE(runner.IsPending());
    opener.join();
    runner.Wait();  // and again after the job has been waited for
}

TEST(JobRunner, DestructorWaitsForARunningJob) {
    Gate release;
    std::atomic<bool> finished{false};
    std::thread opener;
    {
        JobRunner runner;
        ASSERT_TRUE(runner.Start([&] {
            release.Pass();
            finished = true;
        }));
        opener = std::thread([&] { release.Open(); });
    }
    EXPECT_TRUE(finished.load());
    opener.join();
}

}  // namespace
}  // namespace tarvelin
