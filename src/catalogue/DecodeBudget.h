// The memory that archive readers may take for decoding, shared by all readers at once: a reader
// takes what its archive's methods declare they need before it decodes, and waits while the others
// hold the rest. Patching a ROM takes from the same budget what the ROM, its patch and the patched
// image hold. An archive that needs more than a reader may ever take is refused before a byte of
// it is decoded.
//
//   DecodeBudget budget;                      // one for the whole scan, shared by its threads
//   if (auto lease = budget.Take(need)) ...;  // held until the member is read
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>

namespace tarvelin {

// What all readers together may hold, and what one archive may need: one reader alone can always go
// on, and a few modest ones go on side by side.
inline constexpr uint64_t kDecodeBudget = uint64_t{160} << 20;
inline constexpr uint64_t kMaxDecodeNeed = uint64_t{128} << 20;

class DecodeBudget {
public:
    explicit DecodeBudget(uint64_t total = kDecodeBudget) : free_(total), total_(total) {}
    DecodeBudget(const DecodeBudget&) = delete;
    DecodeBudget& operator=(const DecodeBudget&) = delete;

    // Bytes taken from the budget; given back when it goes.
    class Lease {
    public:
        Lease(DecodeBudget& budget, uint64_t bytes) : budget_(&budget), bytes_(bytes) {}
        Lease(Lease&& other) noexcept : budget_(other.budget_), bytes_(other.bytes_) { other.budget_ = nullptr; }
        Lease& operator=(Lease&& other) noexcept {
            if (this != &other) {
                if (budget_) budget_->Give(bytes_);
                budget_ = std::exchange(other.budget_, nullptr);
                bytes_ = other.bytes_;
            }
            return *this;
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ~Lease() {
            if (budget_) budget_->Give(bytes_);
        }

    private:
        DecodeBudget* budget_;
        uint64_t bytes_;
    };

    // Waits until bytes are free and takes them; nothing, at once, when they are more than
    // kMaxDecodeNeed or than the whole budget.
    std::optional<Lease> Take(uint64_t bytes);

    // For work that is never refused (a patched ROM): waits until bytes are free and takes them, or,
    // for more than the whole budget, waits until all of it is free and takes that, so that such work
    // runs alone.
    Lease TakeAtMost(uint64_t bytes);

private:
    void Give(uint64_t bytes);

    std::mutex mutex_;
    std::condition_variable freed_;
    uint64_t free_;
    const uint64_t total_;
};

}  // namespace tarvelin
