// The ordered parallel work of the scan and the writer: results are consumed in order however the
// threads finish, a consume that returns false stops the work, and the threads never read further
// ahead of the job than the limits allow. No test depends on timing: the threads are steered with
// counts they wait for.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/OrderedWork.h"

namespace tarvelin {
namespace {

// The number of threads ForEachInOrder runs for count items; with one it works on the caller's thread.
std::size_t ThreadsFor(const OrderedWorkLimits& limits, std::size_t count) {
    return std::min(
        {limits.maxThreads, static_cast<std::size_t>(std::max(1u, std::thread::hardware_concurrency())), count});
}

// How many results the threads may have ready beyond the one the job is consuming.
std::size_t AheadFor(const OrderedWorkLimits& limits, std::size_t count) {
    const std::size_t threads = ThreadsFor(limits, count);
    return threads > 1 ? std::max(limits.maxAhead, threads) : 0;
}

OrderedWorkLimits Limits(std::size_t maxThreads, std::size_t maxAhead) {
    OrderedWorkLimits limits;
    limits.maxThreads = maxThreads;
    limits.maxAhead = maxAhead;
    limits.bufferSize = 64;
    return limits;
}

// The results produced and those consumed, counted together so that their difference is exact at
// every moment, with the most that ever waited for the job.
class Backlog {
public:
    void AddProduced() {
        std::lock_guard lock(mutex_);
        ++produced_;
        peak_ = std::max(peak_, produced_ - consumed_);
        changed_.notify_all();
    }
    void AddConsumed() {
        std::lock_guard lock(mutex_);
        ++consumed_;
    }
    void WaitUntilProduced(std::size_t target) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return produced_ >= target; });
    }
    std::size_t Produced() {
        std::lock_guard lock(mutex_);
        return produced_;
    }
    std::size_t Peak() {
        std::lock_guard lock(mutex_);
        return peak_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t produced_ = 0, consumed_ = 0, peak_ = 0;
};

// Worker threads that have run produce, and those of them that have ended: a thread-local object is
// made on a worker's first produce and destroyed when the thread exits.
std::atomic<int> workersStarted{0};
std::atomic<int> workersEnded{0};

struct WorkerMark {
    WorkerMark() { ++workersStarted; }
    ~WorkerMark() { ++workersEnded; }
};

void MarkWorkerThread() {
    thread_local WorkerMark mark;
    (void)mark;
}

TEST(OrderedWork, ResultsAreConsumedInOrderWhenLaterOnesAreReadyFirst) {
    const std::size_t count = 40;
    const OrderedWorkLimits limits = Limits(4, 8);
    // The items go in groups of as many as there are threads; in each group every item waits until
    // the one after it has been produced, so a group's results become ready last to first. (With one
    // thread nothing can wait and the items run one by one.)
    const std::size_t group = ThreadsFor(limits, count);
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<bool> produced(count, false);
    std::vector<std::size_t> finishOrder;

    std::vector<std::size_t> consumed;
    std::vector<std::string> results;
    bool buffersAsLimited = true;
    ForEachInOrder<std::string>(
        count,
        [&](std::size_t k, std::vector<uint8_t>& buffer) {
            std::unique_lock lock(mutex);
            if (buffer.size() != limits.bufferSize) buffersAsLimited = false;
            if (k % group != group - 1 && k + 1 < count) changed.wait(lock, [&] { return produced[k + 1]; });
            produced[k] = true;
            finishOrder.push_back(k);
            changed.notify_all();
            return "result " + std::to_string(k);
        },
        [&](std::size_t k, std::string& result) {
            consumed.push_back(k);
            results.push_back(result);
            return true;
        },
        limits);

    std::vector<std::size_t> expectedOrder(count);
    std::vector<std::string> expectedResults(count);
    for (std::size_t k = 0; k < count; ++k) {
        expectedOrder[k] = k;
        expectedResults[k] = "result " + std::to_string(k);
    }
    EXPECT_EQ(consumed, expectedOrder);
    EXPECT_EQ(results, expectedResults);
    EXPECT_TRUE(buffersAsLimited);
    if (group > 1) {
        // The waits did turn the order round: the first group finished last item first.
        ASSERT_EQ(finishOrder.size(), count);
        EXPECT_LT(std::find(finishOrder.begin(), finishOrder.end(), group - 1) - finishOrder.begin(),
                  std::find(finishOrder.begin(), finishOrder.end(), 0) - finishOrder.begin());
    }
}

TEST(OrderedWork, ConsumeReturningFalseStopsTheWorkAndEndsTheThreads) {
    const std::size_t count = 200;
    const OrderedWorkLimits limits = Limits(4, 4);
    const std::size_t ahead = AheadFor(limits, count);
    for (const std::size_t stopAt : {std::size_t{0}, std::size_t{5}, count - 1}) {
        SCOPED_TRACE(stopAt);
        const std::thread::id caller = std::this_thread::get_id();
        std::atomic<std::size_t> produceCalls{0};
        std::vector<std::size_t> consumed;
        // The items after the last one wanted are held until the job stops, so that their threads
        // are still busy when it does.
        std::mutex mutex;
        std::condition_variable stopped;
        bool stopping = false;
        ForEachInOrder<std::size_t>(
            count,
            [&](std::size_t k, std::vector<uint8_t>&) {
                if (std::this_thread::get_id() != caller) MarkWorkerThread();
                ++produceCalls;
                if (k > stopAt) {
                    std::unique_lock lock(mutex);
                    stopped.wait(lock, [&] { return stopping; });
                }
                return k;
            },
            [&](std::size_t k, std::size_t& result) {
                EXPECT_EQ(result, k);
                consumed.push_back(k);
                if (k != stopAt) return true;
                std::lock_guard lock(mutex);
                stopping = true;
                stopped.notify_all();
                return false;
            },
            limits);

        std::vector<std::size_t> expected(stopAt + 1);
        for (std::size_t k = 0; k <= stopAt; ++k) expected[k] = k;
        EXPECT_EQ(consumed, expected);
        // No item past the read-ahead of the last one consumed was started.
        EXPECT_LE(produceCalls.load(), std::min(count, stopAt + 1 + ahead));
        // Every worker thread has ended before ForEachInOrder returned.
        EXPECT_EQ(workersEnded.load(), workersStarted.load());
    }
}

TEST(OrderedWork, ThreadsReadNoFurtherAheadThanTheLimits) {
    struct Case {
        const char* name;
        std::size_t maxThreads;
        std::size_t maxAhead;
    };
    const Case cases[] = {
        {"more results ahead than threads", 2, 3},
        {"fewer results ahead than threads: one each", 4, 1},
        {"more ahead than there are items", 3, 64},
        {"one thread: no read-ahead", 1, 8},
    };
    const std::size_t count = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OrderedWorkLimits limits = Limits(c.maxThreads, c.maxAhead);
        const std::size_t ahead = AheadFor(limits, count);
        Backlog backlog;
        ForEachInOrder<std::size_t>(
            count,
            [&](std::size_t k, std::vector<uint8_t>&) {
                backlog.AddProduced();
                return k;
            },
            [&](std::size_t k, std::size_t&) {
                // The threads may fill the whole read-ahead before each result is taken, so the limit
                // is reached every time.
                backlog.WaitUntilProduced(std::min(count, k + 1 + ahead));
                backlog.AddConsumed();
                return true;
            },
            limits);
        EXPECT_EQ(backlog.Produced(), count);
        // Besides the result being consumed, at most `ahead` waited for the job.
        EXPECT_EQ(backlog.Peak(), std::min(count, ahead + 1));
    }
}

TEST(OrderedWork, NoItemsAndOneItem) {
    for (const std::size_t count : {std::size_t{0}, std::size_t{1}}) {
        SCOPED_TRACE(count);
        std::vector<std::size_t> produced, consumed;
        ForEachInOrder<std::size_t>(
            count,
            [&](std::size_t k, std::vector<uint8_t>&) {
                produced.push_back(k);
                return k + 100;
            },
            [&](std::size_t k, std::size_t& result) {
                EXPECT_EQ(result, k + 100);
                consumed.push_back(k);
                return true;
            },
            Limits(4, 4));
        const std::vector<std::size_t> expected = count == 0 ? std::vector<std::size_t>{} : std::vector<std::size_t>{0};
        EXPECT_EQ(produced, expected);
        EXPECT_EQ(consumed, expected);
    }
}

TEST(OrderedWork, BatchesAreConsumedInOrderAndStopAsOne) {
    struct Case {
        std::size_t count, batch, maxThreads, maxAhead;
        std::size_t stopAt;  // the index whose consume returns false; count: none
    };
    const Case cases[] = {
        {1000, 32, 12, 256, 1000}, {1000, 32, 4, 8, 1000},  // the ahead grows to hold a batch per thread
        {33, 32, 8, 16, 33},       {5, 32, 8, 16, 5},       // fewer than a batch for each thread
        {1000, 7, 3, 16, 500},     {100, 1, 4, 4, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " by " + std::to_string(c.batch));
        OrderedWorkLimits limits = Limits(c.maxThreads, c.maxAhead);
        limits.batch = c.batch;
        limits.bufferSize = 0;  // produce sizes its buffer itself
        std::vector<std::size_t> consumed;
        std::atomic<std::size_t> produced{0};
        ForEachInOrder<std::size_t>(
            c.count,
            [&](std::size_t k, std::vector<uint8_t>& buffer) {
                EXPECT_TRUE(buffer.empty() || buffer.size() == 16);
                buffer.resize(16);
                ++produced;
                return k * 3;
            },
            [&](std::size_t k, std::size_t& result) {
                EXPECT_EQ(result, k * 3);
                consumed.push_back(k);
                return k != c.stopAt;
            },
            limits);
        const std::size_t expected = std::min(c.count, c.stopAt + 1);
        ASSERT_EQ(consumed.size(), expected);
        for (std::size_t k = 0; k < expected; ++k) EXPECT_EQ(consumed[k], k);
        EXPECT_LE(produced.load(), c.count);
    }
}

}  // namespace
}  // namespace tarvelin
