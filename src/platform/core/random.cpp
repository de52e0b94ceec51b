/*
 * A small-state generator that steps on each draw; range() takes a queued value first, leaving the
 * state untouched, and otherwise maps raw draws into the bounds.
 */
#include "platform/core/random.h"

namespace sky {

void Random::reseed(uint64_t seed) {
    state_ = 0;
    // The low bit keeps the increment odd, which the generator needs for its full period.
    inc_ = (seed << 1u) | 1u;
    next_u32();
    state_ += seed ^ 0xda3e39cb94b95bdbULL;
    next_u32();
}

uint32_t Random::next_u32() {
    uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + inc_;
    auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rot = static_cast<uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

int Random::range(int lo, int hi) {
    if (hi < lo) hi = lo;
    if (!queued_.empty()) {
        int v = queued_.front();
        queued_.pop_front();
        if (v < lo || v > hi) {
            // Only the first fault is kept.
            if (fault_.empty())
                fault_ = "queued value " + std::to_string(v) + " outside the draw's bounds " +
                         std::to_string(lo) + ".." + std::to_string(hi);
            v = v < lo ? lo : hi;
        }
        return v;
    }
    // Rejection on the top of the 32-bit range keeps every value equally likely.
    uint64_t span = uint64_t(int64_t(hi) - int64_t(lo)) + 1;
    // The full int range has a span of 2^32, which would become a zero divisor in 32 bits.
    if (span > 0xffffffffULL) return int(int64_t(lo) + int64_t(next_u32()));
    auto n = static_cast<uint32_t>(span);
    // For n = 6 the limit is 4294967292; when n divides 2^32 it wraps to 0, meaning no rejection.
    uint32_t limit = uint32_t(0x100000000ULL - (0x100000000ULL % n));
    uint32_t r;
    do r = next_u32();
    while (limit != 0 && r >= limit);
    return int(int64_t(lo) + int64_t(r % n));
}

}  // namespace sky
