#pragma once
// Which addresses the game hands to a browser, on the desktop and in the page alike.
#include <string_view>

namespace sky {

// Whether an address may be opened: http:// or https://, a host, no spaces or control
// characters.
bool openable_address(std::string_view url);

}  // namespace sky
