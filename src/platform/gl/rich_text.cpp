/*
 * Turns marked-up UTF-8 text into a list of characters that each carry a colour. The bytes are
 * decoded to code points first, so tags are found and sliced by character. One pass then keeps a
 * stack of colours: a colour tag pushes, its closing tag pops, and each character kept takes the
 * colour on top. Whatever is not recognised as a tag stays in the text.
 */
#include "platform/gl/rich_text.h"

#include <array>
#include <optional>

namespace sky {
namespace {

std::optional<int> hex_digit(char32_t c) {
    if (c >= '0' && c <= '9') return int(c - '0');
    if (c >= 'a' && c <= 'f') return int(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return int(c - 'A' + 10);
    return std::nullopt;
}

std::optional<glm::vec4> parse_colour(std::u32string_view v) {
    struct Named {
        std::u32string_view name;
        glm::vec4 colour;
    };
    static constexpr std::array<Named, 9> names = {{
        {U"red", {1, 0, 0, 1}},
        {U"green", {0, 0.5f, 0, 1}},
        {U"blue", {0, 0, 1, 1}},
        {U"yellow", {1, 0.92f, 0.016f, 1}},
        {U"white", {1, 1, 1, 1}},
        {U"black", {0, 0, 0, 1}},
        {U"grey", {0.5f, 0.5f, 0.5f, 1}},
        {U"orange", {1, 0.65f, 0, 1}},
        {U"cyan", {0, 1, 1, 1}},
    }};
    for (const auto& n : names)
        if (v == n.name) return n.colour;
    if (v.size() != 7 && v.size() != 9) return std::nullopt;
    if (v[0] != '#') return std::nullopt;
    glm::vec4 c(1.0f);
    // Two hex digits per channel: seven characters fill r, g and b and leave alpha at 1, nine fill
    // alpha too. #ff8000 gives (1, 0.502, 0, 1).
    for (size_t i = 0; i * 2 + 1 < v.size(); ++i) {
        auto hi = hex_digit(v[1 + i * 2]), lo = hex_digit(v[2 + i * 2]);
        if (!hi || !lo) return std::nullopt;
        c[int(i)] = float(*hi * 16 + *lo) / 255.0f;
    }
    return c;
}

// At least one digit or dot must follow size=, so size=12.5 is dropped while size= and size=50%
// stay visible.
bool is_dropped_tag(std::u32string_view tag) {
    if (tag == U"b" || tag == U"/b" || tag == U"i" || tag == U"/i" || tag == U"/size") return true;
    if (tag.substr(0, 5) != U"size=" || tag.size() == 5) return false;
    for (char32_t c : tag.substr(5))
        if (!(c >= '0' && c <= '9') && c != '.') return false;
    return true;
}

}  // namespace

std::u32string decode_utf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = s[i];
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // A stray continuation byte or a sequence cut off by the end costs one byte and one
        // U+FFFD; decoding resumes at the very next byte.
        if (extra < 0 || i + size_t(extra) >= s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        char32_t code = extra == 0 ? c : c & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            unsigned char cc = s[i + size_t(k)];
            if ((cc >> 6) != 2) {
                ok = false;
                break;
            }
            code = (code << 6) | (cc & 0x3F);
        }
        // The smallest code each length may carry: C0 80 decodes to 0, below 0x80, and is refused
        // as overlong.
        static constexpr char32_t least[4] = {0, 0x80, 0x800, 0x10000};
        if (!ok || code < least[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(code);
        i += size_t(extra) + 1;
    }
    return out;
}

std::vector<ColouredChar> parse_rich_text(std::string_view text, glm::vec4 base_colour) {
    std::u32string s = decode_utf8(text);
    std::vector<ColouredChar> out;
    out.reserve(s.size());
    std::vector<glm::vec4> stack{base_colour};
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '<') {
            size_t close = s.find('>', i + 1);
            if (close != std::u32string::npos) {
                std::u32string_view tag(s.data() + i + 1, close - i - 1);
                bool taken = false;
                if (tag.substr(0, 6) == U"color=") {
                    if (auto c = parse_colour(tag.substr(6))) {
                        // Scaled by the base alpha, so coloured spans fade together with the rest
                        // of the text.
                        stack.push_back(*c * glm::vec4(1, 1, 1, base_colour.a));
                        taken = true;
                    }
                } else if (tag == U"/color") {
                    // The base colour at the bottom is never popped, so back() below stays valid
                    // after a surplus closing tag.
                    if (stack.size() > 1) stack.pop_back();
                    taken = true;
                } else {
                    taken = is_dropped_tag(tag);
                }
                if (taken) {
                    i = close;
                    continue;
                }
            }
        }
        // After an unrecognised tag only its '<' is output and the scan goes on inside it, so
        // "<<b>" shows one '<' and still drops the inner tag.
        out.push_back({s[i], stack.back()});
    }
    return out;
}

}  // namespace sky
