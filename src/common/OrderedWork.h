// Runs the per-file work of a job (reading, inflating, checksumming) on a few threads ahead of the job,
// while the job itself takes the results strictly in order on its own thread: its window calls and
// the tables it fills see exactly the order of a one-by-one run.
//
//   ForEachInOrder<Result>(names.size(), [&](std::size_t k, std::vector<uint8_t>& buffer) { return Read(k); },
//                          [&](std::size_t k, Result& result) { Use(k, result); return true; });
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace tarvelin {

struct OrderedWorkLimits {
    std::size_t maxThreads = 8;         // files are read from the page cache or one disk: more do not help
    std::size_t maxAhead = 16;          // results waiting for the job, at most
    std::size_t bufferSize = 1u << 20;  // each thread's read buffer
};

// produce(k, buffer) runs on a worker thread with that thread's buffer and must not touch shared
// state; consume(k, result) runs on the calling thread for k = 0, 1, ... in order, and returning
// false from it stops the work (results not yet consumed are dropped).
template <class Result, class Produce, class Consume>
void ForEachInOrder(std::size_t count, Produce produce, Consume consume, OrderedWorkLimits limits = {}) {
    const std::size_t threads = std::min(
        {limits.maxThreads, static_cast<std::size_t>(std::max(1u, std::thread::hardware_concurrency())), count});
    if (threads <= 1) {
        std::vector<uint8_t> buffer(limits.bufferSize);
        for (std::size_t k = 0; k < count; ++k) {
            Result result = produce(k, buffer);
            if (!consume(k, result)) return;
        }
        return;
    }

    std::mutex mutex;
    std::condition_variable ready, space;
    std::vector<std::optional<Result>> slots(count);
    std::size_t next = 0, consumed = 0;
    bool stop = false;
    const std::size_t ahead = std::max(limits.maxAhead, threads);

    auto work = [&] {
        std::vector<uint8_t> buffer(limits.bufferSize);
        for (;;) {
            std::size_t k;
            {
                std::unique_lock lock(mutex);
                space.wait(lock, [&] { return stop || next >= count || next < consumed + ahead; });
                if (stop || next >= count) return;
                k = next++;
            }
            Result result = produce(k, buffer);
            {
                std::lock_guard lock(mutex);
                slots[k].emplace(std::move(result));
            }
            ready.notify_one();  // only the job waits for results
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(threads);
    for (std::size_t t = 0; t < threads; ++t) pool.emplace_back(work);

    for (std::size_t k = 0; k < count; ++k) {
        std::optional<Result> result;
        {
            std::unique_lock lock(mutex);
            ready.wait(lock, [&] { return slots[k].has_value(); });
            result.swap(slots[k]);
            consumed = k + 1;
        }
        space.notify_one();  // one more slot is free
        if (!consume(k, *result)) {
            std::lock_guard lock(mutex);
            stop = true;
            break;
        }
    }
    {
        std::lock_guard lock(mutex);
        stop = true;
    }
    space.notify_all();
    for (auto& thread : pool) thread.join();
}

}  // namespace tarvelin
