// The one rule for the addresses the game opens, and the line that logs a refused one.
#include "platform/posix/address.h"

#include <cctype>
#include <cstdio>

namespace sky {

namespace {

// U+202A-U+202E are E2 80 AA-AE in UTF-8, U+2066-U+2069 are E2 81 A6-A9.
bool bidi_control_at(std::string_view s, size_t i) {
    // The bound comes first because the test reads three bytes; a sequence cut short at the end
    // does not match.
    if (i + 2 >= s.size() || static_cast<unsigned char>(s[i]) != 0xe2) return false;
    auto b = static_cast<unsigned char>(s[i + 1]), c = static_cast<unsigned char>(s[i + 2]);
    return (b == 0x80 && c >= 0xaa && c <= 0xae) || (b == 0x81 && c >= 0xa6 && c <= 0xa9);
}

}  // namespace

bool openable_address(std::string_view url, std::string& why) {
    auto starts = [&](std::string_view prefix) {
        if (url.size() < prefix.size()) return false;
        for (size_t i = 0; i < prefix.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
        return true;
    };
    // The prefix length doubles as the index where the host begins, and 0 means neither scheme
    // matched.
    size_t host = starts("https://") ? 8 : starts("http://") ? 7 : 0;
    if (host == 0) {
        why = "not an http or https address";
        return false;
    }
    if (host >= url.size() || url[host] == '/') {
        why = "no host";
        return false;
    }
    for (size_t i = 0; i < url.size(); ++i) {
        auto c = static_cast<unsigned char>(url[i]);
        // Bytes from 0x80 up pass here, so other UTF-8 text is accepted.
        if (c <= ' ' || c == 0x7f) {
            why = "a space or control character";
            return false;
        }
        if (bidi_control_at(url, i)) {
            why = "a bidi control character";
            return false;
        }
    }
    return true;
}

std::string refused_address_line(std::string_view url, const std::string& why) {
    std::string shown;
    for (size_t i = 0; i < url.size(); ++i) {
        auto c = static_cast<unsigned char>(url[i]);
        // Room for the longest piece, a four-character escape such as \x0a, and its terminator.
        char piece[5] = {char(c), 0};
        if (c < 0x20 || c >= 0x7f || c == '"' || c == '\\')
            std::snprintf(piece, sizeof piece, "\\x%02x", c);
        std::string_view p(piece);
        // Measured by whole pieces, so an escape is never split; the dots come on top of the
        // limit.
        if (shown.size() + p.size() > max_shown_address) {
            shown += "...";
            break;
        }
        shown += p;
    }
    return "browser: refused to open \"" + shown + "\" (" + why + ")";
}

}  // namespace sky
