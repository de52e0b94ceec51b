#pragma once
// The game's one random generator: PCG32 (XSH RR), with an unbiased inclusive range of our own,
// so a seed replays the same draws on every compiler and target.
#include <cstdint>
#include <deque>
#include <string>

namespace sky {

class Random {
public:
    explicit Random(uint64_t seed = 0x853c49e6748fea9bULL) { reseed(seed); }
    void reseed(uint64_t seed);
    uint32_t next_u32();
    // Uniform integer in [lo, hi], both inclusive; hi < lo returns lo.
    int range(int lo, int hi);

    // Scripted draws: each queued value answers the next range() call, whatever asks. A queued
    // value outside the draw's bounds is recorded as a fault (and clamped so the game goes on).
    void queue(int value) { queued_.push_back(value); }
    const std::string& fault() const { return fault_; }
    size_t queued() const { return queued_.size(); }

private:
    friend class SnapshotAccess;
    uint64_t state_ = 0;
    uint64_t inc_ = 0;
    std::deque<int> queued_;
    std::string fault_;
};

}  // namespace sky
