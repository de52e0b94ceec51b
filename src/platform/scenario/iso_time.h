#pragma once
// The few date-time spellings scenario files use.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sky::scenario {

// "2026-12-22T10:00:00Z", "2026-12-22T10:00:00.250Z" or "2026-12-22T13:00:00+03:00" to
// milliseconds since 1970-01-01 UTC.
std::optional<int64_t> parse_iso_utc(std::string_view text);
// "+03:00" or "-05:30" to minutes east of UTC.
std::optional<int> parse_utc_offset(std::string_view text);
// Milliseconds since 1970 to "2026-12-22T10:00:00" (".250" added when not whole seconds).
std::string format_iso(int64_t ms);

}  // namespace sky::scenario
