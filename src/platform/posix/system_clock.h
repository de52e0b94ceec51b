#pragma once
#include "platform/services/services.h"

namespace sky {

// The device's own clocks: wall time in UTC, the local zone's offset, and a monotonic count.
class SystemClock final : public Clock {
public:
    int64_t utc_ms() const override;
    int local_offset_minutes() const override;
    int64_t monotonic_us() const override;
};

}  // namespace sky
