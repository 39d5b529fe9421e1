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
    std::size_t bufferSize = 1u << 20;  // each thread's read buffer; 0: produce sizes it when it reads
    // Indices a worker takes at once and hands over together: where each result costs little (a
    // lookup), one lock and one wake-up per batch rather than per index.
    std::size_t batch = 1;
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
    const std::size_t batch = std::max<std::size_t>(limits.batch, 1);
    const std::size_t ahead = std::max(limits.maxAhead, threads * batch);

    auto work = [&] {
        std::vector<uint8_t> buffer(limits.bufferSize);
        std::vector<Result> results;
        for (;;) {
            std::size_t first, end;
            {
                std::unique_lock lock(mutex);
                space.wait(lock, [&] { return stop || next >= count || next < consumed + ahead; });
                if (stop || next >= count) return;
                first = next;
                end = std::min(count, first + batch);
                next = end;
            }
            results.clear();
            for (std::size_t k = first; k < end; ++k) results.push_back(produce(k, buffer));
            {
                std::lock_guard lock(mutex);
                for (std::size_t k = first; k < end; ++k) slots[k].emplace(std::move(results[k - first]));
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
        if ((k + 1) % batch == 0) space.notify_one();  // room for one more batch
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
