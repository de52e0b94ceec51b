#include "platform/gl/texture_gen.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <glm/common.hpp>
#include <glm/vec3.hpp>
#include <string>

namespace sky {
namespace {

enum class Pattern { plain, stripes, dots, checks };

struct NamedColour {
    std::string_view word;
    glm::vec3 colour;
};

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
    for (char c : s) h = (h ^ uint8_t(c)) * 16777619u;
    return h;
}

bool has_word(const std::string& lower, std::string_view word) {
    return lower.find(word) != std::string::npos;
}

// A well-lit colour from a hash: a hue around the wheel at fixed saturation and value.
glm::vec3 hashed_colour(uint32_t h) {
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
            const int cell = n / 4;
            float dx = float(x % cell) - cell / 2.0f + 0.5f;
            float dy = float(y % cell) - cell / 2.0f + 0.5f;
            return dx * dx + dy * dy < float(cell * cell) * 0.09f;
        }
    }
    return false;
}

}  // namespace

Pixels make_texture(std::string_view name) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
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

}  // namespace sky
