#pragma once
// Main textures made from their names, so any name a scene gives draws something. A name is
// read as words: a colour (red, blue, green, yellow, neutral, ...) and a pattern (stripes, dots,
// checks, plain). Owner colours differ in pattern as well as hue, for colour-blind players.
// Without a known colour the colour comes from a hash of the whole name; without a pattern the
// texture is plain. Two names are pictures of their own: "blob", white fading from opaque in
// the middle to clear at the rim (soft shadows); "die_faces", the six faces of a die in a 3x2
// atlas.
#include <cstdint>
#include <string_view>
#include <vector>

namespace sky {

struct Pixels {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // rows from the top
};

constexpr int texture_size = 64;

Pixels make_texture(std::string_view name);

// How light a theme's ground is at a point (world units across it), about 0.8 to 1: a mottle
// to multiply its colour by, with ripples for the desert, waves for the ocean, cracks for lava,
// soft drifts for snow and grass tufts elsewhere. The ground's mesh carries it in its vertices,
// so the ground costs no texture reads.
float ground_shade(std::string_view theme, float x, float z);

}  // namespace sky
