#include "platform/gl/mesh_data.h"

#include <algorithm>
#include <cmath>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <utility>

#include "platform/gl/texture_gen.h"

namespace sky {
namespace {

constexpr float pi = 3.14159265358979f;
constexpr int segments = 24;  // around Y; smooth enough at board distances

struct Builder {
    MeshData m;
    uint16_t vertex(glm::vec3 p, glm::vec3 n, glm::vec2 uv) {
        m.vertices.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}, {uv.x, uv.y}});
        return uint16_t(m.vertices.size() - 1);
    }
    void triangle(uint16_t a, uint16_t b, uint16_t c) {
        m.indices.insert(m.indices.end(), {a, b, c});
    }
    void quad(uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
        triangle(a, b, c);
        triangle(a, c, d);
    }
    // A flat face from its centre, two half-extent axes and its normal; uv 0..1 over the face,
    // in cells x cells quads.
    void face(glm::vec3 centre, glm::vec3 u, glm::vec3 v, glm::vec3 n, int cells = 1) {
        uint16_t first = uint16_t(m.vertices.size());
        for (int j = 0; j <= cells; ++j)
            for (int i = 0; i <= cells; ++i) {
                glm::vec2 uv(float(i) / float(cells), float(j) / float(cells));
                vertex(centre + u * (uv.x * 2 - 1) + v * (uv.y * 2 - 1), n, uv);
            }
        auto at = [&](int i, int j) { return uint16_t(first + j * (cells + 1) + i); };
        for (int j = 0; j < cells; ++j)
            for (int i = 0; i < cells; ++i)
                quad(at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
    }
    // A flat four-cornered face, turned counter-clockwise as seen from where n points.
    void quad4(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 n,
               const glm::vec2 (&uv)[4]) {
        if (glm::dot(glm::cross(b - a, c - a), n) < 0) {
            std::swap(b, d);
            quad4(a, b, c, d, n, {uv[0], uv[3], uv[2], uv[1]});
            return;
        }
        quad(vertex(a, n, uv[0]), vertex(b, n, uv[1]), vertex(c, n, uv[2]), vertex(d, n, uv[3]));
    }
    // A flat disc at height y facing up (+1) or down (-1).
    void disc(float y, float radius, float facing) {
        uint16_t centre = vertex({0, y, 0}, {0, facing, 0}, {0.5f, 0.5f});
        uint16_t first = uint16_t(m.vertices.size());
        for (int i = 0; i <= segments; ++i) {
            float a = 2 * pi * float(i) / segments;
            glm::vec3 p(std::cos(a) * radius, y, std::sin(a) * radius);
            vertex(p, {0, facing, 0}, {0.5f + p.x / (2 * radius), 0.5f + p.z / (2 * radius)});
        }
        // Counter-clockwise seen from the side it faces, like every other face.
        for (int i = 0; i < segments; ++i) {
            uint16_t a = uint16_t(first + i), b = uint16_t(first + i + 1);
            facing > 0 ? triangle(centre, b, a) : triangle(centre, a, b);
        }
    }
    // A surface of revolution about Y through the profile points (radius, height), with the
    // normals of the profile given per point, in `around` steps round.
    void lathe(const std::vector<glm::vec2>& profile, const std::vector<glm::vec2>& normals,
               int around = segments) {
        uint16_t first = uint16_t(m.vertices.size());
        int rows = int(profile.size());
        for (int r = 0; r < rows; ++r) {
            for (int i = 0; i <= around; ++i) {
                float a = 2 * pi * float(i) / float(around);
                float c = std::cos(a), s = std::sin(a);
                glm::vec3 p(profile[r].x * c, profile[r].y, profile[r].x * s);
                glm::vec3 n(normals[r].x * c, normals[r].y, normals[r].x * s);
                vertex(p, glm::normalize(n),
                       {float(i) / float(around), float(r) / float(rows - 1)});
            }
        }
        for (int r = 0; r + 1 < rows; ++r)
            for (int i = 0; i < around; ++i) {
                auto at = [&](int row, int col) {
                    return uint16_t(first + row * (around + 1) + col);
                };
                quad(at(r, i), at(r + 1, i), at(r + 1, i + 1), at(r, i + 1));
            }
    }
};

MeshData box() {
    Builder b;
    const float h = 0.5f;
    b.face({0, 0, h}, {h, 0, 0}, {0, h, 0}, {0, 0, 1});
    b.face({0, 0, -h}, {-h, 0, 0}, {0, h, 0}, {0, 0, -1});
    b.face({h, 0, 0}, {0, 0, -h}, {0, h, 0}, {1, 0, 0});
    b.face({-h, 0, 0}, {0, 0, h}, {0, h, 0}, {-1, 0, 0});
    b.face({0, h, 0}, {h, 0, 0}, {0, 0, -h}, {0, 1, 0});
    b.face({0, -h, 0}, {h, 0, 0}, {0, 0, h}, {0, -1, 0});
    return b.m;
}

MeshData plane() {
    Builder b;
    b.face({0, 0, 0}, {0.5f, 0, 0}, {0, 0, -0.5f}, {0, 1, 0}, 8);
    return b.m;
}

MeshData cylinder() {
    Builder b;
    b.lathe({{0.5f, -0.5f}, {0.5f, 0.5f}}, {{1, 0}, {1, 0}});
    b.disc(0.5f, 0.5f, 1);
    b.disc(-0.5f, 0.5f, -1);
    return b.m;
}

MeshData cone() {
    Builder b;
    // The side's normal leans up by the slope: radius 0.5 over height 1.
    glm::vec2 n = glm::normalize(glm::vec2(1.0f, 0.5f));
    b.lathe({{0.5f, -0.5f}, {0.0f, 0.5f}}, {n, n});
    b.disc(-0.5f, 0.5f, -1);
    return b.m;
}

// A sphere of radius r whose upper and lower halves sit `stretch` apart: a sphere at 0, a
// capsule otherwise.
// Rings per half: 8 for a smooth ball, fewer for a small one.
MeshData rounded(float r, float stretch, int rings = 8, int around = segments) {
    std::vector<glm::vec2> profile, normals;
    for (int i = 0; i <= rings; ++i) {
        float a = -pi / 2 + pi / 2 * float(i) / rings;
        normals.push_back({std::cos(a), std::sin(a)});
        profile.push_back({std::cos(a) * r, std::sin(a) * r - stretch / 2});
    }
    for (int i = 0; i <= rings; ++i) {
        float a = pi / 2 * float(i) / rings;
        normals.push_back({std::cos(a), std::sin(a)});
        profile.push_back({std::cos(a) * r, std::sin(a) * r + stretch / 2});
    }
    Builder b;
    b.lathe(profile, normals, around);
    return b.m;
}

// A grid 1 unit fine over the middle 30 units of a ground 400 across (its scale in the
// scene), coarse beyond, each vertex shaded by the theme's mottle; it fades to plain towards
// the far edge, where no one can tell.
MeshData ground(std::string_view theme) {
    constexpr float size = 400, inner = 15.0f / size;
    constexpr int cells = 30;
    std::vector<float> at = {-0.5f, -0.2f, -0.1f, -0.07f};
    for (int i = 0; i <= cells; ++i) at.push_back(-inner + 2 * inner * float(i) / cells);
    for (float a : {0.07f, 0.1f, 0.2f, 0.5f}) at.push_back(a);
    const int n = int(at.size());
    Builder b;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const float x = at[size_t(i)], z = -at[size_t(j)];
            const float out = std::max(std::abs(x), std::abs(z));
            const float keep = out <= inner ? 1 : std::max(0.0f, 1 - (out - inner) / 0.05f);
            const uint16_t k = b.vertex({x, 0, z}, {0, 1, 0}, {x + 0.5f, 0.5f - z});
            b.m.vertices[k].shade = glm::mix(0.92f, ground_shade(theme, x * size, z * size), keep);
        }
    for (int j = 0; j + 1 < n; ++j)
        for (int i = 0; i + 1 < n; ++i) {
            auto v = [&](int a, int c) { return uint16_t(c * n + a); };
            b.quad(v(i, j), v(i + 1, j), v(i + 1, j + 1), v(i, j + 1));
        }
    return b.m;
}

MeshData die() {
    MeshData m = box();
    const int value[6] = {2, 5, 3, 4, 1, 6};  // box's faces: +Z, -Z, +X, -X, +Y, -Y
    for (size_t f = 0; f < 6; ++f) {
        const float col = float((value[f] - 1) % 3), row = float((value[f] - 1) / 3);
        for (size_t k = 0; k < 4; ++k) {
            MeshVertex& v = m.vertices[f * 4 + k];
            v.uv[0] = (col + v.uv[0]) / 3;
            v.uv[1] = (row + v.uv[1]) / 2;
        }
    }
    return m;
}

// The top, four bevels round it and four sides down from them; the bottom is never seen.
MeshData slab() {
    constexpr float half = 0.46f, bevel = 0.05f, depth = 0.22f, in = half - bevel;
    Builder b;
    b.face({0, 0, 0}, {in, 0, 0}, {0, 0, -in}, {0, 1, 0});
    const glm::vec2 edge_uv[4] = {{0, 1}, {1, 1}, {1, 1}, {0, 1}};  // the texture's edge
    for (int side = 0; side < 4; ++side) {
        // Along the side from one corner to the other, and outwards.
        const float a = pi / 2 * float(side);
        const glm::vec3 out(std::cos(a), 0, std::sin(a)), along(-out.z, 0, out.x);
        const glm::vec3 top0 = out * in - along * in, top1 = out * in + along * in;
        const glm::vec3 rim0 = out * half - along * half + glm::vec3(0, -bevel, 0),
                        rim1 = out * half + along * half + glm::vec3(0, -bevel, 0);
        b.quad4(top0, top1, rim1, rim0, glm::normalize(out + glm::vec3(0, 1, 0)), edge_uv);
        const glm::vec3 drop(0, bevel - depth, 0);
        b.quad4(rim0, rim1, rim1 + drop, rim0 + drop, out, edge_uv);
    }
    return b.m;
}

// The normals of a profile of (radius, height) points running up a surface of revolution: each
// at right angles to the chord through its neighbours, pointing out.
std::vector<glm::vec2> profile_normals(const std::vector<glm::vec2>& profile) {
    std::vector<glm::vec2> normals;
    for (size_t i = 0; i < profile.size(); ++i) {
        const glm::vec2 d = profile[std::min(i + 1, profile.size() - 1)] - profile[i ? i - 1 : 0];
        normals.push_back(glm::normalize(glm::vec2(d.y, -d.x)));
    }
    return normals;
}

// The same mesh with its +Y turned to +Z: for shapes that face forward.
MeshData facing_forward(MeshData m) {
    for (MeshVertex& v : m.vertices) {
        for (float* a : {v.position, v.normal}) {
            const float y = a[1];
            a[1] = -a[2];
            a[2] = y;
        }
    }
    return m;
}

// A character's body: a rounded pear, fuller at the hips than at the shoulders.
MeshData torso() {
    const std::vector<glm::vec2> profile = {
        {0.0f, -0.5f},  {0.28f, -0.48f}, {0.42f, -0.40f}, {0.49f, -0.24f}, {0.5f, -0.05f},
        {0.47f, 0.14f}, {0.42f, 0.28f},  {0.35f, 0.39f},  {0.22f, 0.47f},  {0.0f, 0.5f}};
    Builder b;
    b.lathe(profile, profile_normals(profile));
    return b.m;
}

// An eye looking along +Z: a white ball whose front is a dark pupil with a hard edge (the ring
// at its rim is doubled, one copy of each shade).
MeshData eye() {
    constexpr int rings = 8, around = 12;  // small on any screen
    constexpr float pupil = 0.62f;         // radians from the front, from where the pupil starts
    std::vector<glm::vec2> profile, normals;
    std::vector<float> shades;
    auto ring = [&](float a, float shade) {
        normals.push_back({std::cos(a), std::sin(a)});
        profile.push_back({0.5f * std::cos(a), 0.5f * std::sin(a)});
        shades.push_back(shade);
    };
    const float rim = pi / 2 - pupil;
    bool rimmed = false;
    for (int i = 0; i <= rings; ++i) {
        const float a = -pi / 2 + pi * float(i) / rings;
        if (a > rim && !rimmed) {
            ring(rim, 1);
            ring(rim, 0.08f);
            rimmed = true;
        }
        ring(a, a > rim ? 0.08f : 1);
    }
    Builder b;
    b.lathe(profile, normals, around);
    for (size_t k = 0; k < b.m.vertices.size(); ++k)
        b.m.vertices[k].shade = shades[k / (around + 1)];
    return facing_forward(b.m);
}

// A dome over the top of a sphere 1 across, down to 15 degrees under its middle, open below:
// hair, or a helmet, on a head.
MeshData cap() {
    std::vector<glm::vec2> profile, normals;
    for (int i = 0; i <= 7; ++i) {  // every 15 degrees
        const float a = -pi / 12 + pi / 12 * float(i);
        normals.push_back({std::cos(a), std::sin(a)});
        profile.push_back({0.5f * std::cos(a), 0.5f * std::sin(a)});
    }
    Builder b;
    b.lathe(profile, normals);
    return b.m;
}

// A crown: a band 1 across whose top rises to five points, walls inside and out.
MeshData crown() {
    constexpr int points = 5, steps = 4, columns = points * steps;
    constexpr float outer = 0.5f, inner = 0.44f;
    Builder b;
    auto top = [](int i) {
        const float t = float(i % steps) / steps;  // 0 at a point, 0.5 in the valley
        return 0.5f - std::min(t, 1 - t) * 1.2f;
    };
    for (float r : {outer, inner}) {
        const float facing = r == outer ? 1.0f : -1.0f;
        const uint16_t first = uint16_t(b.m.vertices.size());
        for (int i = 0; i <= columns; ++i) {
            const float a = 2 * pi * float(i) / columns, c = std::cos(a), s = std::sin(a);
            const glm::vec3 n(c * facing, 0, s * facing);
            const glm::vec2 u(float(i) / columns, 0);
            b.vertex({r * c, -0.5f, r * s}, n, u);
            b.vertex({r * c, top(i), r * s}, n, {u.x, 1});
        }
        for (int i = 0; i < columns; ++i) {
            const auto at = [&](int col, int up) { return uint16_t(first + col * 2 + up); };
            if (facing > 0)
                b.quad(at(i, 0), at(i, 1), at(i + 1, 1), at(i + 1, 0));
            else
                b.quad(at(i, 0), at(i + 1, 0), at(i + 1, 1), at(i, 1));
        }
    }
    return b.m;
}

}  // namespace

const std::vector<std::string_view>& mesh_names() {
    static const std::vector<std::string_view> names = {
        "box",         "cylinder",     "sphere",        "puff",          "capsule",
        "cone",        "plane",        "ground_meadow", "ground_desert", "ground_ocean",
        "ground_snow", "ground_night", "ground_lava",   "die",           "slab",
        "torso",       "eye",          "cap",           "crown",         "ball",
        "limb"};
    return names;
}

std::optional<MeshData> make_mesh(std::string_view name) {
    if (name == "box") return box();
    if (name == "plane") return plane();
    if (name == "cylinder") return cylinder();
    if (name == "cone") return cone();
    if (name == "sphere") return rounded(0.5f, 0);
    if (name == "puff") return rounded(0.5f, 0, 2);
    if (name == "capsule") return rounded(0.25f, 0.5f);
    if (name.starts_with("ground_")) return ground(name.substr(7));
    if (name == "die") return die();
    if (name == "slab") return slab();
    if (name == "torso") return torso();
    if (name == "eye") return eye();
    if (name == "cap") return cap();
    if (name == "crown") return crown();
    // A character's small parts, coarser: hands, boots, arms, a mouth.
    if (name == "ball") return rounded(0.5f, 0, 4, 12);
    if (name == "limb") return rounded(0.25f, 0.5f, 4, 12);
    return std::nullopt;
}

}  // namespace sky
