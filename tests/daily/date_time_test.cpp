/*
 * Checks the conversion between UTC milliseconds and second-precision text in both directions.
 * Known pairs and a long sweep must survive the round trip down to the whole second, while text of
 * any other shape, or naming an impossible date or time, must be refused.
 */
#include <gtest/gtest.h>

#include "daily/date_time.h"

namespace sky {
namespace {

TEST(DateTime, WritesWholeSecondsAndReadsThemBackExactly) {
    struct Case {
        int64_t ms;
        const char* text;
    };
    const Case cases[] = {
        {0, "1970-01-01T00:00:00Z"},
        {1766397600000, "2025-12-22T10:00:00Z"},
        {1766397600999, "2025-12-22T10:00:00Z"},  // floored, never rounded up
        {951782400000, "2000-02-29T00:00:00Z"},
        {-1, "1969-12-31T23:59:59Z"},
        {253402300799000, "9999-12-31T23:59:59Z"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utc_text(c.ms), c.text) << c.ms;
        // Floors for negative times too: -1 % 1000 is -1, plus 1000 gives 999, and -1 - 999 is
        // -1000, the second before the epoch.
        EXPECT_EQ(parse_utc_text(c.text), c.ms - ((c.ms % 1000) + 1000) % 1000) << c.text;
    }
    // One millisecond short of a day per step, so the time of day shifts along with the date.
    for (int64_t ms = 1700000000000; ms < 1700000000000 + 400LL * 86400000; ms += 86399999)
        EXPECT_EQ(parse_utc_text(utc_text(ms)), ms - ms % 1000);
}

TEST(DateTime, RefusesEveryOtherText) {
    for (const char* text :
         {"", "garbage", "2025-12-22 10:00:00", "2025-12-22T10:00:00", "2025-12-22T10:00:00Z ",
          " 2025-12-22T10:00:00Z", "2025-12-22T10:00:00.000Z", "12/22/2025 10:00:00",
          "2025-13-01T00:00:00Z", "2025-00-01T00:00:00Z", "2025-02-29T00:00:00Z",
          "2025-04-31T00:00:00Z", "2025-12-22T24:00:00Z", "2025-12-22T10:60:00Z",
          "2025-12-22T10:00:60Z", "+025-12-22T10:00:00Z", "2025-12-22t10:00:00z"})
        EXPECT_FALSE(parse_utc_text(text)) << text;
}

}  // namespace
}  // namespace sky
