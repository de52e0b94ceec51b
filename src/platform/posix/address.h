#pragma once
// Which addresses the game hands to a browser, on the desktop and in the page alike, and how a
// refused one is logged.
#include <string>
#include <string_view>

namespace sky {

// Whether an address may be opened: http:// or https://, a host, no spaces, control characters
// or bidi controls (U+202A-U+202E, U+2066-U+2069, which make an address read as another).
// `why` says what is wrong with a refused one.
[[nodiscard]] bool openable_address(std::string_view url, std::string& why);

// The log line for a refused address: control, non-ASCII, quote and backslash bytes written as
// \xNN and the address cut to `max_shown_address` characters, so the line is one line of plain
// text however hostile the address.
std::string refused_address_line(std::string_view url, const std::string& why);
inline constexpr size_t max_shown_address = 200;

}  // namespace sky
