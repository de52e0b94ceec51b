#pragma once
// One font face baked once into an atlas with stb_truetype: ASCII, Latin-1, Cyrillic, general
// punctuation and currency signs. Texts are laid out in lines, wrapped at spaces, each line
// centred; code points the atlas lacks show as '?'.
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/gl/rich_text.h"

namespace sky {

inline constexpr const char* default_font_path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct LaidOutGlyph {
    glm::vec2 p0, p1;    // pixels from the block's top-left corner, y down
    glm::vec2 uv0, uv1;  // in the atlas
    glm::vec4 colour;
};

struct TextBlock {
    std::vector<LaidOutGlyph> glyphs;
    glm::vec2 size{0.0f};  // widest line by the lines' total height
};

class Font {
public:
    static constexpr float bake_px = 48;  // glyph height baked; drawn sizes scale from it
    static constexpr int atlas_width = 2048, atlas_height = 1024;

    // Reads and bakes the face. On failure says why; the font stays empty and texts draw nothing.
    [[nodiscard]] bool load(const std::string& path, std::string& why);
    bool loaded() const { return !glyphs_.empty(); }

    // Coverage, one byte a pixel, rows from the top, handed over once (to the GL, which keeps
    // the only copy); empty after.
    std::vector<uint8_t> take_atlas() { return std::move(atlas_); }

    // Lays out at `size_px` line height; lines longer than `wrap_width` (when > 0) break at spaces.
    TextBlock layout(const std::vector<ColouredChar>& text, float size_px, float wrap_width) const;
    bool has_glyph(char32_t c) const { return glyphs_.count(c) != 0; }

private:
    struct Glyph {
        glm::vec2 p0, p1;  // at bake_px, from the pen on the baseline, y down
        glm::vec2 uv0, uv1;
        float advance = 0;
    };
    const Glyph& glyph(char32_t c) const;

    std::vector<uint8_t> atlas_;
    std::unordered_map<char32_t, Glyph> glyphs_;
    float ascent_ = 0, line_height_ = 0;  // at bake_px
};

}  // namespace sky
