/*
 * Converts a UTC time in milliseconds since 1970 to one fixed 20-character text and back, leaving
 * the calendar arithmetic to std::chrono, so that a whole-second time in years 0 to 9999 survives
 * the round trip.
 */
#include "daily/date_time.h"

#include <chrono>
#include <cstdio>

namespace sky {

using namespace std::chrono;

std::string utc_text(int64_t utc_ms) {
    // floor rounds towards the past even before 1970: -1 ms becomes 1969-12-31T23:59:59Z, where a
    // plain cast would round towards zero and give 1970.
    sys_seconds s = floor<seconds>(sys_time<milliseconds>(milliseconds(utc_ms)));
    sys_days d = floor<days>(s);
    year_month_day date(d);
    hh_mm_ss clock(s - d);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02dZ", int(date.year()),
                  unsigned(date.month()), unsigned(date.day()), int(clock.hours().count()),
                  int(clock.minutes().count()), int(clock.seconds().count()));
    return buf;
}

std::optional<int64_t> parse_utc_text(std::string_view text) {
    static constexpr std::string_view shape = "dddd-dd-ddTdd:dd:ddZ";
    if (text.size() != shape.size()) return std::nullopt;
    // Past this loop each position number() reads holds a digit, so it needs no check of its own.
    for (size_t i = 0; i < shape.size(); ++i) {
        bool ok = shape[i] == 'd' ? text[i] >= '0' && text[i] <= '9' : text[i] == shape[i];
        if (!ok) return std::nullopt;
    }
    auto number = [&](size_t at, size_t digits) {
        int n = 0;
        for (size_t i = at; i < at + digits; ++i) n = n * 10 + (text[i] - '0');
        return n;
    };
    year_month_day date{year(number(0, 4)), month(unsigned(number(5, 2))),
                        day(unsigned(number(8, 2)))};
    int h = number(11, 2), m = number(14, 2), s = number(17, 2);
    // 2026-02-30 has the right shape but fails ok().
    if (!date.ok() || h > 23 || m > 59 || s > 59) return std::nullopt;
    // In seconds from the start: minutes may count in 32 bits (wasm32), too few for far years.
    auto t = sys_seconds(sys_days(date)) + hours(h) + minutes(m) + seconds(s);
    return duration_cast<milliseconds>(t.time_since_epoch()).count();
}

}  // namespace sky
