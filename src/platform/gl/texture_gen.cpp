/*
 * Computes pixels in code instead of loading images. A texture's name decides everything: two
 * exact names give special pictures, and any other name is searched for a colour word and a
 * pattern word, with a hash of the name supplying the colour when no word fits. The same name
 * therefore always gives the same pixels. A separate function returns a brightness for a ground
 * position, built from repeating noise that uses the same hash.
 */
#include "platform/gl/texture_gen.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <glm/common.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

namespace sky {
namespace {

enum class Pattern { plain, stripes, dots, checks };

struct NamedColour {
    std::string_view word;
    glm::vec3 colour;
};

// Searched in order as substrings, and the first hit wins: a name holding both "red" and "blue" is
// red.
constexpr std::array<NamedColour, 12> colours = {{
    {"red", {0.86f, 0.22f, 0.20f}},
    {"blue", {0.20f, 0.42f, 0.90f}},
    {"green", {0.25f, 0.72f, 0.30f}},
    {"yellow", {0.96f, 0.82f, 0.20f}},
    {"neutral", {0.78f, 0.78f, 0.74f}},
    {"orange", {0.95f, 0.55f, 0.15f}},
    {"purple", {0.58f, 0.32f, 0.80f}},
    {"white", {0.96f, 0.96f, 0.96f}},
    {"black", {0.12f, 0.12f, 0.14f}},
    {"grey", {0.55f, 0.55f, 0.55f}},
    {"gray", {0.55f, 0.55f, 0.55f}},
    {"brown", {0.55f, 0.36f, 0.20f}},
}};

uint32_t fnv1a(std::string_view s) {
    uint32_t h = 2166136261u;
    // The cast keeps bytes above 127 from sign-extending into the hash, and the unsigned product
    // wraps by design.
    for (char c : s) h = (h ^ uint8_t(c)) * 16777619u;
    return h;
}

bool has_word(const std::string& lower, std::string_view word) {
    return lower.find(word) != std::string::npos;
}

// A well-lit colour from a hash: a hue around the wheel at fixed saturation and value.
glm::vec3 hashed_colour(uint32_t h) {
    // Hue runs from 0 up to 6, one unit per sixth of the wheel. For h % 360 = 90 it is 1.5, x is
    // 0.5, and the result is (0.575, 0.9, 0.25).
    float hue = float(h % 360) / 60.0f;
    float x = 1.0f - std::abs(std::fmod(hue, 2.0f) - 1.0f);
    glm::vec3 c = hue < 1   ? glm::vec3(1, x, 0)
                  : hue < 2 ? glm::vec3(x, 1, 0)
                  : hue < 3 ? glm::vec3(0, 1, x)
                  : hue < 4 ? glm::vec3(0, x, 1)
                  : hue < 5 ? glm::vec3(x, 0, 1)
                            : glm::vec3(1, 0, x);
    return glm::vec3(0.25f) + c * 0.65f;
}

// Whether pixel (x, y) shows the pattern's second tone.
bool marked(Pattern p, int x, int y) {
    const int n = texture_size;
    switch (p) {
        case Pattern::plain:
            return false;
        case Pattern::stripes:
            return ((x + y) / (n / 8)) % 2 == 1;  // diagonal bands
        case Pattern::checks:
            return ((x / (n / 4)) + (y / (n / 4))) % 2 == 1;
        case Pattern::dots: {
            // Four dots across and down, each with a radius of 0.3 cells (the square root of
            // 0.09). The half added to each offset measures from pixel centres, which keeps the
            // dot symmetric in its cell.
            const int cell = n / 4;
            float dx = float(x % cell) - cell / 2.0f + 0.5f;
            float dy = float(y % cell) - cell / 2.0f + 0.5f;
            return dx * dx + dy * dy < float(cell * cell) * 0.09f;
        }
    }
    return false;
}

// The caller must keep x and y inside the image, as nothing is checked here. Channels are clamped
// before rounding because a value above 255 would wrap in the byte.
void put(Pixels& px, int x, int y, glm::vec3 c, float alpha = 1) {
    uint8_t* p = &px.rgba[size_t((y * px.width + x) * 4)];
    p[0] = uint8_t(std::lround(std::clamp(c.r, 0.0f, 1.0f) * 255));
    p[1] = uint8_t(std::lround(std::clamp(c.g, 0.0f, 1.0f) * 255));
    p[2] = uint8_t(std::lround(std::clamp(c.b, 0.0f, 1.0f) * 255));
    p[3] = uint8_t(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255));
}

Pixels blank(int width, int height) {
    Pixels px;
    px.width = width;
    px.height = height;
    px.rgba.resize(size_t(width * height * 4));
    return px;
}

Pixels blob() {
    Pixels px = blank(texture_size, texture_size);
    for (int y = 0; y < texture_size; ++y)
        for (int x = 0; x < texture_size; ++x) {
            const float dx = (float(x) + 0.5f) / texture_size * 2 - 1,
                        dy = (float(y) + 0.5f) / texture_size * 2 - 1;
            // Without the limit of 1 the alpha would rise again outside the circle: at a corner r
            // is nearly 1.41, and (1 - 2) squared is 1. Inside, it falls smoothly, to 0.5625 at r
            // = 0.5 and 0 at the rim.
            const float r = std::min(std::sqrt(dx * dx + dy * dy), 1.0f);
            put(px, x, y, glm::vec3(1.0f), (1 - r * r) * (1 - r * r));
        }
    return px;
}

// Pips on white, each face 32 pixels with a darker rim, the one in red.
Pixels die_faces() {
    constexpr int face = 32;
    Pixels px = blank(face * 3, face * 2);
    // Pip places on a 3x3 grid (0..8, row by row) for each value.
    const std::vector<std::vector<int>> pips = {{4},          {0, 8},          {0, 4, 8},
                                                {0, 2, 6, 8}, {0, 2, 4, 6, 8}, {0, 2, 3, 5, 6, 8}};
    for (int v = 1; v <= 6; ++v) {
        // Three faces to a row, 1 to 3 and then 4 to 6; face 5 starts at (32, 32).
        const int ox = face * ((v - 1) % 3), oy = face * ((v - 1) / 3);
        for (int y = 0; y < face; ++y)
            for (int x = 0; x < face; ++x) {
                const float edge = float(std::min({x, y, face - 1 - x, face - 1 - y}));
                glm::vec3 c = glm::vec3(0.97f, 0.96f, 0.92f) * (edge < 2 ? 0.8f : 1.0f);
                for (int k : pips[size_t(v - 1)]) {
                    // The grid's columns and rows lie at 0.22, 0.5 and 0.78 of the face; k = 5 is
                    // column 2, row 1, centred at about (25, 16).
                    const float cx = face * (0.22f + 0.28f * float(k % 3)),
                                cy = face * (0.22f + 0.28f * float(k / 3));
                    const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
                    const float r = v == 1 ? face * 0.16f : face * 0.1f;
                    if (dx * dx + dy * dy < r * r)
                        c = v == 1 ? glm::vec3(0.85f, 0.15f, 0.15f) : glm::vec3(0.12f);
                }
                put(px, ox + x, oy + y, c);
            }
    }
    return px;
}

// Smooth noise that repeats every `cells` lattice cells across the texture.
float noise(uint32_t seed, float x, float y, int cells) {
    auto at = [&](int i, int j) {
        // The second remainder brings negative indices into range, so -1 with 16 cells becomes 15.
        // This wrap is what makes the noise repeat without a seam.
        i = ((i % cells) + cells) % cells, j = ((j % cells) + cells) % cells;
        // A lattice point's value from 0 to 1 depends only on the seed and the wrapped indices, so
        // neighbouring cells agree on their shared corners.
        return float(fnv1a(std::to_string(seed * 7919u + uint32_t(i * 131 + j))) % 1000) / 999;
    };
    const float fx = x * float(cells), fy = y * float(cells);
    const int i = int(std::floor(fx)), j = int(std::floor(fy));
    const float u = fx - float(i), v = fy - float(j);
    // Smoothed weights have zero slope at both ends of a cell, which avoids visible creases along
    // the lattice lines.
    const float su = u * u * (3 - 2 * u), sv = v * v * (3 - 2 * v);
    return glm::mix(glm::mix(at(i, j), at(i + 1, j), su),
                    glm::mix(at(i, j + 1), at(i + 1, j + 1), su), sv);
}

}  // namespace

// Letter case does not matter, since the name is lowered before both the word search and the hash.
// The special names must match whole; a longer name containing "blob" is treated as an ordinary
// one.
Pixels make_texture(std::string_view name) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (lower == "blob") return blob();
    if (lower == "die_faces") return die_faces();
    glm::vec3 base = hashed_colour(fnv1a(lower));
    for (const auto& c : colours)
        if (has_word(lower, c.word)) {
            base = c.colour;
            break;
        }
    Pattern pattern = has_word(lower, "stripe")  ? Pattern::stripes
                      : has_word(lower, "dot")   ? Pattern::dots
                      : has_word(lower, "check") ? Pattern::checks
                                                 : Pattern::plain;
    // The second tone is lighter on dark colours and darker on light ones.
    float lum = 0.3f * base.r + 0.59f * base.g + 0.11f * base.b;
    // Yellow has a luminance of about 0.79, so its mark is 0.62 times as bright; blue has about
    // 0.41, so its mark moves 55% of the way to white.
    glm::vec3 mark = lum > 0.6f ? base * 0.62f : glm::mix(base, glm::vec3(1.0f), 0.55f);

    Pixels px;
    px.width = px.height = texture_size;
    px.rgba.resize(size_t(texture_size * texture_size * 4));
    for (int y = 0; y < texture_size; ++y)
        for (int x = 0; x < texture_size; ++x) {
            glm::vec3 c = marked(pattern, x, y) ? mark : base;
            uint8_t* p = &px.rgba[size_t((y * texture_size + x) * 4)];
            p[0] = uint8_t(std::lround(std::clamp(c.r, 0.0f, 1.0f) * 255));
            p[1] = uint8_t(std::lround(std::clamp(c.g, 0.0f, 1.0f) * 255));
            p[2] = uint8_t(std::lround(std::clamp(c.b, 0.0f, 1.0f) * 255));
            p[3] = 255;
        }
    return px;
}

float ground_shade(std::string_view theme, float x, float z) {
    const std::string lower(theme);
    // The noise repeats every 16 units, far wider than the board looks at.
    const float u = x / 16, v = z / 16;
    // Both noises lie in 0 to 1, so t starts between 0.86 and 1. The first has lattice cells one
    // unit wide, the second half a unit.
    float t = 0.86f + 0.09f * noise(1, u, v, 16) + 0.05f * noise(2, u, v, 32);
    // The first theme word found decides. Desert darkens by up to 0.07 in bands bent by noise, and
    // ocean brightens narrow crests by up to 0.1, so its result can pass 1. Lava is full
    // brightness along thin veins where the noise is within 0.05 of 0.5, and 0.8 times t
    // elsewhere. Snow replaces t altogether, and any other theme gets scattered darker spots.
    if (has_word(lower, "desert"))
        t -= 0.07f *
             std::pow(std::abs(std::sin((x * 0.5f + z * 0.15f + noise(3, u, v, 8)) * 3.14159265f)),
                      2.0f);
    else if (has_word(lower, "ocean"))
        t += 0.1f *
             std::pow(std::abs(std::sin((z * 0.4f + 0.4f * std::sin(x * 0.8f)) * 3.14159265f)),
                      4.0f);
    else if (has_word(lower, "lava"))
        t = std::abs(noise(4, u, v, 12) - 0.5f) < 0.05f ? 1.0f : t * 0.8f;
    else if (has_word(lower, "snow"))
        t = 0.9f + 0.08f * noise(1, u, v, 16);  // soft drifts: white shows every step of a finer
                                                // mottle across the mesh's one-unit cells
    else if (noise(5, u, v, 32) > 0.78f)
        t -= 0.1f;  // tufts
    return t;
}

}  // namespace sky
