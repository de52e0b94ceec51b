// The text face: glyphs of the ranges the game writes in, baked into one atlas, and line layout.
#include "platform/gl/font.h"

#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include <algorithm>
#include <iterator>

#include "platform/services/files.h"

namespace sky {
namespace {

struct Range {
    char32_t first, last;
};
constexpr Range ranges[] = {
    {0x20, 0x7E},     {0xA0, 0xFF},     {0x400, 0x45F},
    {0x2000, 0x206F}, {0x20A0, 0x20BF}, {0x2116, 0x2116},
};

}  // namespace

bool Font::load(const std::string& path, std::string& why) {
    glyphs_.clear();
    atlas_.clear();
    auto fail = [&](std::string reason) {
        glyphs_.clear();
        why = std::move(reason);
        return false;
    };
    std::string bytes, read_why;
    if (!read_file(path, 64 << 20, bytes, read_why))
        return fail("cannot read " + path + ": " + read_why);
    const auto* ttf = reinterpret_cast<const unsigned char*>(bytes.data());
    stbtt_fontinfo info;
    if (bytes.empty() || !stbtt_InitFont(&info, ttf, stbtt_GetFontOffsetForIndex(ttf, 0)))
        return fail("no usable font in " + path);

    std::vector<uint8_t> coverage(size_t(atlas_width * atlas_height), 0);
    stbtt_pack_context pack;
    // Glyphs stand 8 pixels apart so that the atlas's smaller mipmaps, which small texts read,
    // do not blend a neighbour into each glyph (at 2 pixels "<" took the foot of "=").
    if (!stbtt_PackBegin(&pack, coverage.data(), atlas_width, atlas_height, atlas_width, 8,
                         nullptr))
        return fail("cannot start packing the font");
    stbtt_PackSetOversampling(&pack, 2, 1);
    stbtt_PackSetSkipMissingCodepoints(&pack, 1);
    std::vector<std::vector<stbtt_packedchar>> chars;
    std::vector<stbtt_pack_range> packs;
    for (const Range& r : ranges) {
        chars.emplace_back(size_t(r.last - r.first + 1));
        stbtt_pack_range p{};
        p.font_size = bake_px;
        p.first_unicode_codepoint_in_range = int(r.first);
        p.num_chars = int(r.last - r.first + 1);
        p.chardata_for_range = chars.back().data();
        packs.push_back(p);
    }
    // Its result also counts the code points the face lacks as failures; look at the glyphs.
    stbtt_PackFontRanges(&pack, ttf, 0, packs.data(), int(packs.size()));
    stbtt_PackEnd(&pack);

    float scale = stbtt_ScaleForPixelHeight(&info, bake_px);
    int ascent, descent, gap;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    ascent_ = float(ascent) * scale;
    line_height_ = float(ascent - descent + gap) * scale;

    for (size_t r = 0; r < packs.size(); ++r)
        for (int i = 0; i < packs[r].num_chars; ++i) {
            char32_t code = ranges[r].first + char32_t(i);
            int index = stbtt_FindGlyphIndex(&info, int(code));
            if (!index) continue;
            const stbtt_packedchar& pc = chars[r][size_t(i)];
            if (pc.x1 == pc.x0 && !stbtt_IsGlyphEmpty(&info, index))
                return fail("the font does not fit its atlas");
            float x = 0, y = 0;
            stbtt_aligned_quad q;
            stbtt_GetPackedQuad(chars[r].data(), atlas_width, atlas_height, i, &x, &y, &q, 0);
            glyphs_[code] = {{q.x0, q.y0}, {q.x1, q.y1}, {q.s0, q.t0}, {q.s1, q.t1}, pc.xadvance};
        }

    atlas_ = std::move(coverage);
    return true;
}

const Font::Glyph& Font::glyph(char32_t c) const {
    auto it = glyphs_.find(c);
    if (it == glyphs_.end()) it = glyphs_.find(U'?');
    static const Glyph none{};
    return it == glyphs_.end() ? none : it->second;
}

TextBlock Font::layout(const std::vector<ColouredChar>& text, float size_px,
                       float wrap_width) const {
    TextBlock block;
    if (!loaded() || text.empty()) return block;
    const float k = size_px / bake_px;
    auto advance = [&](char32_t c) {
        return c == '\t' ? glyph(' ').advance * 4 * k : glyph(c).advance * k;
    };

    // 1. Break into lines: at newlines, and at the last space before a line grows too wide.
    //    A line with no space to break at runs on to the end of its first word.
    struct Line {
        size_t begin, end;
        float width;
    };
    std::vector<Line> lines;
    size_t begin = 0;
    while (begin <= text.size()) {
        float width = 0;
        size_t end = begin, last_space = std::string::npos;
        float width_at_space = 0;
        while (end < text.size() && text[end].code != '\n') {
            float w = advance(text[end].code);
            if (wrap_width > 0 && width + w > wrap_width && end > begin) {
                if (text[end].code == ' ') break;
                if (last_space != std::string::npos) {
                    end = last_space;
                    width = width_at_space;
                    break;
                }
                // A word wider than the line stays whole ("11.5" is never "11." over "5");
                // the renderer shrinks the block to its box instead.
            }
            if (text[end].code == ' ') {
                last_space = end;
                width_at_space = width;
            }
            width += w;
            ++end;
        }
        lines.push_back({begin, end, width});
        if (end >= text.size()) break;
        // Skip the newline or the space the line broke at.
        begin = (text[end].code == '\n' || text[end].code == ' ') ? end + 1 : end;
    }

    // 2. Place the glyphs, each line centred on the widest.
    for (const Line& l : lines) block.size.x = std::max(block.size.x, l.width);
    block.size.y = float(lines.size()) * line_height_ * k;
    for (size_t n = 0; n < lines.size(); ++n) {
        float pen_x = (block.size.x - lines[n].width) / 2;
        float baseline = (float(n) * line_height_ + ascent_) * k;
        for (size_t i = lines[n].begin; i < lines[n].end; ++i) {
            char32_t c = text[i].code;
            if (c != ' ' && c != '\t') {
                const Glyph& g = glyph(c);
                block.glyphs.push_back({{pen_x + g.p0.x * k, baseline + g.p0.y * k},
                                        {pen_x + g.p1.x * k, baseline + g.p1.y * k},
                                        g.uv0,
                                        g.uv1,
                                        text[i].colour});
            }
            pen_x += advance(c);
        }
    }
    return block;
}

}  // namespace sky
