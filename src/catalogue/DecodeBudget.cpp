/*
 * Keeps a mutex-guarded count of free bytes: takers sleep until enough is free, and an ending
 * lease returns its bytes through Give.
 */
#include "catalogue/DecodeBudget.h"

#include <algorithm>

namespace tarvelin {

std::optional<DecodeBudget::Lease> DecodeBudget::Take(uint64_t bytes) {
    if (bytes > std::min(kMaxDecodeNeed, total_)) return std::nullopt;
    return TakeAtMost(bytes);
}

DecodeBudget::Lease DecodeBudget::TakeAtMost(uint64_t bytes) {
    // Uncapped, a request above total_ would wait forever.
    bytes = std::min(bytes, total_);
    std::unique_lock lock(mutex_);
    freed_.wait(lock, [&] { return free_ >= bytes; });
    free_ -= bytes;
    return Lease(*this, bytes);
}

void DecodeBudget::Give(uint64_t bytes) {
    {
        const std::lock_guard lock(mutex_);
        free_ += bytes;
    }
    // Waiters want different amounts, so waking just one could pick one that still cannot go on.
    freed_.notify_all();
}

}  // namespace tarvelin
