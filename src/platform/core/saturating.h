#pragma once
// 32-bit arithmetic that stops at the limits. Profile counters are read, changed and written
// back for as long as a profile lives, and a damaged file can hold any value: a sum past the
// 32-bit range would be undefined behaviour, so every such sum stops at the nearest limit.
#include <cstdint>
#include <limits>

namespace sky {

// `v` clamped to the 32-bit range.
constexpr int32_t saturate_int32(int64_t v) {
    constexpr int64_t lo = std::numeric_limits<int32_t>::min();
    constexpr int64_t hi = std::numeric_limits<int32_t>::max();
    return int32_t(v < lo ? lo : v > hi ? hi : v);
}

// a + b, stopping at the 32-bit limits.
constexpr int32_t add_saturated(int32_t a, int32_t b) { return saturate_int32(int64_t(a) + b); }

}  // namespace sky
