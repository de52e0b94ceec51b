/*
 * Draws icons from code at a fixed size, with no image files. Shapes are functions giving the
 * signed distance from a point, built from primitives and combined by wrapping one function in
 * another. Canvas turns those distances into antialiased coverage and blends each fill over the
 * earlier ones, so the order of fills in a painter is its stacking order. make_icon splits a name
 * into words, runs the first painter that matches and converts the result to bytes. Coordinates
 * run from -1 to 1 with y up.
 */
#include "platform/gl/icons.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <set>
#include <string>
#include <vector>

namespace sky {
namespace {

using Shape = std::function<float(glm::vec2)>;  // signed distance, negative inside

constexpr float pixel = 2.0f / icon_size;  // one pixel in the icon's -1..1 units
// The rim lies outside the shape's edge, so a shape needs this much spare room: a box reaching
// 0.86 ends its rim at 0.92.
constexpr float outline = 0.06f;

// ---- Shapes -------------------------------------------------------------------------------

Shape circle(glm::vec2 c, float r) {
    return [=](glm::vec2 p) { return glm::length(p - c) - r; };
}

// The core box is shrunk by `round` and the distance then reduced by it, so corners are rounded
// without changing the outer size. With half width 0.82 and round 0.08, a point 0.82 to the side
// has q.x = 0.08 and distance 0.08 - 0.08 = 0, on the edge.
Shape box(glm::vec2 c, glm::vec2 half, float round = 0) {
    return [=](glm::vec2 p) {
        glm::vec2 q = glm::abs(p - c) - half + round;
        return glm::length(glm::max(q, glm::vec2(0))) + std::min(std::max(q.x, q.y), 0.0f) - round;
    };
}

// Clamping h to the two ends gives round caps of radius r. The ends must differ, or the division
// is 0 by 0.
Shape segment(glm::vec2 a, glm::vec2 b, float r) {
    return [=](glm::vec2 p) {
        glm::vec2 pa = p - a, ba = b - a;
        float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
        return glm::length(pa - ba * h) - r;
    };
}

// Any simple polygon: the distance to its nearest edge, negative inside.
Shape polygon(std::vector<glm::vec2> v) {
    return [v = std::move(v)](glm::vec2 p) {
        // Distances stay squared until the final square root. Neighbouring points must differ, as
        // each edge's squared length is a divisor.
        float d = glm::dot(p - v[0], p - v[0]);
        float sign = 1;
        // j trails i and starts at the last point, which closes the outline.
        for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
            glm::vec2 e = v[j] - v[i], w = p - v[i];
            glm::vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
            d = std::min(d, glm::dot(b, b));
            // Counts the edges crossed by a ray going right from p; each crossing flips the sign,
            // so an odd number means inside, whichever way the points wind. Using >= at one end
            // and < at the other counts a corner shared by two edges correctly.
            bool up = p.y >= v[i].y, down = p.y<v[j].y, left = e.x * w.y> e.y * w.x;
            if ((up && down && left) || (!up && !down && !left)) sign = -sign;
        }
        return sign * std::sqrt(d);
    };
}

// The nearest part wins. An empty list gives a huge distance, so nothing is painted.
Shape join(std::vector<Shape> parts) {
    return [parts = std::move(parts)](glm::vec2 p) {
        float d = 1e9f;
        for (const Shape& s : parts) d = std::min(d, s(p));
        return d;
    };
}

// Negating b makes its inside count as outside, so what remains is a without b.
Shape cut(Shape a, Shape b) {
    return [=](glm::vec2 p) { return std::max(a(p), -b(p)); };
}

// The band reaches `thickness` to both sides of the edge: a circle of radius 0.6 with 0.045 covers
// radii 0.555 to 0.645.
Shape ring(Shape s, float thickness) {
    return [=](glm::vec2 p) { return std::abs(s(p)) - thickness; };
}

// Rotates the point backwards, which turns the shape counterclockwise about the icon's centre, not
// its own, for positive degrees.
Shape turned(Shape s, float degrees) {
    const float a = glm::radians(degrees), c = std::cos(a), sn = std::sin(a);
    return [=](glm::vec2 p) { return s({c * p.x + sn * p.y, -sn * p.x + c * p.y}); };
}

Shape star_shape(float outer, float inner, glm::vec2 centre) {
    std::vector<glm::vec2> points;
    // Ten points 36 degrees apart, starting straight up; even ones are the five tips, odd ones the
    // notches.
    for (int i = 0; i < 10; ++i) {
        float a = glm::radians(90.0f + 36.0f * float(i));
        float r = i % 2 == 0 ? outer : inner;
        points.push_back(centre + glm::vec2(std::cos(a), std::sin(a)) * r);
    }
    return polygon(std::move(points));
}

// ---- Painting -----------------------------------------------------------------------------

glm::vec3 hex(uint32_t rgb) {
    // Takes 0xRRGGBB: 0xffc83d gives 255, 200 and 61, each divided by 255.
    return glm::vec3(float(rgb >> 16 & 0xff), float(rgb >> 8 & 0xff), float(rgb & 0xff)) / 255.0f;
}

// Holds float colours with alpha kept apart, not multiplied in, and row 0 at the top.
struct Canvas {
    std::vector<glm::vec4> px = std::vector<glm::vec4>(size_t(icon_size * icon_size));

    template <class F>
    void each(F&& f) {
        for (int y = 0; y < icon_size; ++y)
            for (int x = 0; x < icon_size; ++x) {
                // Samples at the pixel's centre; y is flipped because rows run down while shape
                // coordinates run up.
                glm::vec2 p((float(x) + 0.5f) * pixel - 1, 1 - (float(y) + 0.5f) * pixel);
                f(px[size_t(y * icon_size + x)], p);
            }
    }
    // Colour over what is there, by coverage.
    static void over(glm::vec4& dst, glm::vec3 c, float a) {
        float out = a + dst.a * (1 - a);
        // Nothing there and nothing added: leaving early avoids dividing by zero.
        if (out <= 0) return;
        glm::vec3 rgb = (c * a + glm::vec3(dst) * dst.a * (1 - a)) / out;
        dst = glm::vec4(rgb, out);
    }
    // A filled shape lit from above, with a dark outline unless `edged` is false. Blocks of
    // pixels the shape cannot reach are skipped by the distance at their centre: the distances
    // here never overstate how far a shape is.
    void fill(const Shape& s, glm::vec3 colour, bool edged = true) {
        constexpr int block = 16;
        // Half the diagonal of a block is 16 * 0.7072, about 11.3 pixels; the rim and a margin for
        // the soft edge are added. A shape whose distance overstated would lose whole blocks here.
        // The loops below do not clamp to the canvas, so icon_size must be a multiple of the block
        // size.
        const float reach = float(block) * 0.7072f * pixel + outline + 2 * pixel;
        for (int by = 0; by < icon_size; by += block)
            for (int bx = 0; bx < icon_size; bx += block) {
                glm::vec2 centre(float(bx + block / 2) * pixel - 1,
                                 1 - float(by + block / 2) * pixel);
                if (s(centre) > reach) continue;
                for (int y = by; y < by + block; ++y)
                    for (int x = bx; x < bx + block; ++x) {
                        glm::vec2 p((float(x) + 0.5f) * pixel - 1, 1 - (float(y) + 0.5f) * pixel);
                        glm::vec4& dst = px[size_t(y * icon_size + x)];
                        float d = s(p);
                        if (d > outline + pixel) continue;  // nothing of it reaches this pixel
                        // The dark layer covers the whole shape grown by the outline; the colour
                        // painted next hides it except for the rim.
                        if (edged)
                            over(dst, colour * 0.42f,
                                 std::clamp(0.5f - (d - outline) / pixel, 0.f, 1.f));
                        // The light factor runs from about 1.18 at the top of the icon to 0.82 at
                        // the bottom, by position in the icon rather than in the shape. Coverage
                        // is one half on the edge, full half a pixel inside and zero half a pixel
                        // outside.
                        over(dst, colour * (1.0f + 0.18f * p.y),
                             std::clamp(0.5f - d / pixel, 0.0f, 1.0f));
                    }
            }
    }
    Pixels pixels() const {
        Pixels out;
        out.width = out.height = icon_size;
        out.rgba.reserve(px.size() * 4);
        // Lighting and brightened colours can exceed 1, so values are clamped before they are
        // rounded to bytes.
        for (const glm::vec4& c : px)
            for (float v : {c.r, c.g, c.b, c.a})
                out.rgba.push_back(uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)));
        return out;
    }
};

void paint_star(Canvas& c, bool lit) {
    Shape s = star_shape(0.92f, 0.40f, {0, -0.06f});
    c.fill(s, lit ? hex(0xffc83d) : hex(0x59606b));
    if (lit) c.fill(star_shape(0.42f, 0.18f, {-0.08f, 0.08f}), hex(0xffe9a0), false);
}

void paint_gem(Canvas& c) {
    const glm::vec2 l{-0.85f, 0.3f}, tl{-0.45f, 0.72f}, tr{0.45f, 0.72f}, r{0.85f, 0.3f},
        b{0, -0.85f};
    c.fill(polygon({l, tl, tr, r, b}), hex(0x4fd4f0));
    const glm::vec3 facet = hex(0xc8f4fd);
    for (auto [from, to] : {std::pair{l, r},
                            {tl, glm::vec2(-0.2f, 0.3f)},
                            {glm::vec2(-0.2f, 0.3f), b},
                            {tr, glm::vec2(0.2f, 0.3f)},
                            {glm::vec2(0.2f, 0.3f), b}})
        c.fill(segment(from, to, 0.025f), facet, false);
}

void paint_case(Canvas& c, glm::vec3 colour) {
    c.fill(box({0, -0.25f}, {0.82f, 0.47f}, 0.08f), colour);
    c.fill(box({0, 0.4f}, {0.82f, 0.24f}, 0.1f), colour * 1.12f);
    // The lid's lower edge at 0.16 and its rim down to 0.10 lie under this strip, which spans 0.09
    // to 0.19, so it must be painted after both halves.
    c.fill(box({0, 0.14f}, {0.82f, 0.05f}), colour * 0.6f, false);
    c.fill(box({0, 0.05f}, {0.13f, 0.17f}, 0.03f), hex(0xe6e9ee));
}

void paint_tile(Canvas& c, glm::vec3 colour, bool locked) {
    c.fill(box({0, 0}, {0.86f, 0.86f}, 0.2f), colour);
    c.fill(ring(box({0, 0}, {0.7f, 0.7f}, 0.12f), 0.02f), colour * 1.25f, false);
    if (!locked) return;
    const glm::vec3 metal = hex(0xd7dbe0);
    // The box removes the ring below y = 0.12, leaving the upper half as the shackle.
    c.fill(cut(ring(circle({0, 0.12f}, 0.24f), 0.07f), box({0, -0.3f}, {0.5f, 0.42f})), metal);
    c.fill(box({0, -0.22f}, {0.4f, 0.3f}, 0.06f), metal);
    c.fill(join({circle({0, -0.16f}, 0.08f), box({0, -0.3f}, {0.035f, 0.1f})}), hex(0x3d434b),
           false);
}

void paint_tornado(Canvas& c) {
    std::vector<Shape> bands;
    // Five bars from y = 0.66 down to -0.66, their half length shrinking from 0.74 to 0.14 while
    // the sine sways them sideways.
    for (int i = 0; i < 5; ++i) {
        float y = 0.66f - 0.33f * float(i), w = 0.74f - 0.15f * float(i);
        float x = 0.1f * std::sin(float(i) * 1.7f);
        bands.push_back(segment({x - w, y}, {x + w, y}, 0.11f));
    }
    // Joined before filling, so the bars share one outline layer and no bar's rim is drawn over
    // another.
    c.fill(join(std::move(bands)), hex(0x8fa3b8));
}

void paint_snowflake(Canvas& c) {
    std::vector<Shape> arms;
    for (int k = 0; k < 6; ++k) {
        float a = glm::radians(90.0f + 60.0f * float(k));
        // `side` is `dir` turned by 90 degrees, so dir + side and dir - side lean 45 degrees
        // outward to either side of the arm.
        glm::vec2 dir(std::cos(a), std::sin(a)), side(-dir.y, dir.x);
        arms.push_back(segment({0, 0}, dir * 0.86f, 0.075f));
        glm::vec2 at = dir * 0.5f;
        arms.push_back(segment(at, at + (dir + side) * 0.2f, 0.06f));
        arms.push_back(segment(at, at + (dir - side) * 0.2f, 0.06f));
    }
    c.fill(join(std::move(arms)), hex(0x9bddf5));
}

void paint_coin(Canvas& c) {
    c.fill(circle({0, 0}, 0.82f), hex(0xf2c230));
    c.fill(ring(circle({0, 0}, 0.6f), 0.045f), hex(0xb8860b), false);
    c.fill(box({0, 0}, {0.1f, 0.34f}, 0.05f), hex(0xb8860b), false);
}

void paint_person(Canvas& c) {
    c.fill(join({circle({0, 0.46f}, 0.3f), box({0, -0.4f}, {0.52f, 0.44f}, 0.26f)}), hex(0xd9463b));
}

void paint_sword(Canvas& c) {
    // The sword is described upright and each part turned 40 degrees clockwise about the same
    // centre, which keeps them aligned.
    auto tilt = [](Shape s) { return turned(std::move(s), -40); };
    c.fill(tilt(polygon(
               {{-0.12f, -0.2f}, {0.12f, -0.2f}, {0.12f, 0.68f}, {0, 0.9f}, {-0.12f, 0.68f}})),
           hex(0xd5dce3));
    c.fill(tilt(box({0, -0.55f}, {0.08f, 0.26f}, 0.03f)), hex(0x7a4a25));
    // Painted after blade and grip, the guard spans -0.33 to -0.19 and hides their ends at -0.2
    // and -0.29.
    c.fill(tilt(box({0, -0.26f}, {0.42f, 0.07f}, 0.04f)), hex(0xe0b020));
    c.fill(tilt(circle({0, -0.86f}, 0.1f)), hex(0xe0b020));
}

void paint_check(Canvas& c) {
    c.fill(join({segment({-0.62f, 0.02f}, {-0.16f, -0.46f}, 0.14f),
                 segment({-0.16f, -0.46f}, {0.7f, 0.56f}, 0.14f)}),
           hex(0x34c759));
}

void paint_pointer(Canvas& c) {
    c.fill(polygon({{-0.5f, 0.86f},
                    {-0.5f, -0.45f},
                    {-0.18f, -0.15f},
                    {0.05f, -0.72f},
                    {0.27f, -0.62f},
                    {0.04f, -0.08f},
                    {0.46f, -0.08f}}),
           hex(0xffffff));
}

// Opaque, so the closed halves hide the scene change: a pale sky under rows of puffs.
void paint_clouds(Canvas& c) {
    c.each([](glm::vec4& dst, glm::vec2 p) {
        dst = glm::vec4(glm::mix(hex(0xdfe9f5), hex(0xf4f8fc), p.y * 0.5f + 0.5f), 1);
    });
    for (int row = 0; row < 3; ++row)
        for (int k = 0; k < 4; ++k) {
            // Odd rows shift by 0.3, half the spacing of 0.6, so puffs sit between those of the
            // next row.
            glm::vec2 at(-0.9f + 0.6f * float(k) + 0.3f * float(row % 2), 0.6f - 0.6f * float(row));
            c.fill(join({circle(at, 0.28f), circle(at + glm::vec2(0.22f, 0.08f), 0.22f),
                         circle(at - glm::vec2(0.22f, -0.04f), 0.2f)}),
                   hex(0xffffff), false);
        }
}

// Lower-cased runs of letters and digits: "Level_3-Open" gives "level", "3" and "open", while
// "case2" stays one word and does not match "case".
std::set<std::string> words_of(std::string_view name) {
    std::set<std::string> words;
    std::string word;
    for (char ch : name) {
        // The cast matters because isalnum is undefined for negative char values.
        if (std::isalnum(static_cast<unsigned char>(ch))) {
            word += char(std::tolower(static_cast<unsigned char>(ch)));
        } else if (!word.empty()) {
            words.insert(word);
            word.clear();
        }
    }
    // The last word has no separator after it to store it.
    if (!word.empty()) words.insert(word);
    return words;
}

}  // namespace

// The order of the tests decides when several match: "case_diamond" is a case in the diamond
// colour, not a gem, because cases are tested first.
std::optional<Pixels> make_icon(std::string_view name) {
    const std::set<std::string> w = words_of(name);
    auto has = [&](std::initializer_list<const char*> any) {
        return std::any_of(any.begin(), any.end(), [&](const char* s) { return w.count(s) > 0; });
    };
    Canvas c;
    if (has({"cloud", "clouds"})) {
        paint_clouds(c);
    } else if (has({"cursor", "pointer"})) {
        paint_pointer(c);
    } else if (has({"star"})) {
        paint_star(c, !has({"empty"}));
    } else if (has({"case", "box", "chest"})) {
        glm::vec3 colour = has({"iron", "2"})      ? hex(0x8a939e)
                           : has({"gold", "3"})    ? hex(0xe8b923)
                           : has({"diamond", "4"}) ? hex(0x5ad3ee)
                                                   : hex(0xa0672d);
        paint_case(c, colour);
    } else if (has({"diamond", "almaz", "gem"})) {
        paint_gem(c);
    } else if (has({"check"})) {
        paint_check(c);
    } else if (has({"level"}) && has({"locked", "open", "won"})) {
        // Won takes precedence over open for the colour, but the padlock depends on "locked"
        // alone.
        paint_tile(c,
                   has({"won"})    ? hex(0x34a853)
                   : has({"open"}) ? hex(0x3b7be0)
                                   : hex(0x6b7280),
                   has({"locked"}));
    } else if (has({"tornado"})) {
        paint_tornado(c);
    } else if (has({"ice"})) {
        paint_snowflake(c);
    } else if (has({"coin", "coins"})) {
        paint_coin(c);
    } else if (has({"skin"})) {
        paint_person(c);
    } else if (has({"weapon"})) {
        paint_sword(c);
    } else {
        // Also reached by "level" without a state, if no other word matches; the caller must
        // handle having no icon.
        return std::nullopt;
    }
    return c.pixels();
}

}  // namespace sky
