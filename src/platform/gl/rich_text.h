#pragma once
// Text as the player sees it: UTF-8 decoded to code points, with the rich-text markup of UI
// texts turned into colours. <color=#rrggbbaa>, <color=#rrggbb> and a few colour names set the
// colour until the matching </color>; <b>, <i> and <size=N> with their closing tags are dropped
// (one face, one size per text). Anything else in angle brackets is shown as written.
#include <glm/vec4.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace sky {

struct ColouredChar {
    char32_t code;
    glm::vec4 colour;
};

// Invalid UTF-8 bytes read as U+FFFD.
std::u32string decode_utf8(std::string_view s);
std::vector<ColouredChar> parse_rich_text(std::string_view text, glm::vec4 base_colour);

}  // namespace sky
