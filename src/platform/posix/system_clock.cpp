/*
 * Reads the system's clocks; each call asks anew and nothing is kept between calls.
 */
#include "platform/posix/system_clock.h"

#include <chrono>
#include <ctime>

namespace sky {

int64_t SystemClock::utc_ms() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int SystemClock::local_offset_minutes() const {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local)) return 0;
    // tm_gmtoff counts seconds east of UTC: 19800 gives 330 minutes.
    return int(local.tm_gmtoff / 60);
}

int64_t SystemClock::monotonic_us() const {
    using namespace std::chrono;
    // Only differences between two readings mean something: the steady clock's zero is arbitrary.
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace sky
