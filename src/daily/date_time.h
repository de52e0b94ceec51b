#pragma once
// The one text form of a stored date-time: UTC to the whole second, "2026-12-22T10:00:00Z".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sky {

// Milliseconds since 1970 UTC, floored to the second.
std::string utc_text(int64_t utc_ms);
// The milliseconds a text of exactly that form stands for; nothing for any other text or for a
// date that does not exist.
std::optional<int64_t> parse_utc_text(std::string_view text);

}  // namespace sky
