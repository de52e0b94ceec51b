#include "content/menu_models.h"

#include <array>
#include <string>

#include "platform/core/scene.h"
#include "platform/ui/widgets.h"

namespace sky {

namespace {

struct part_spec {
    const char* name;
    const char* mesh;
    glm::vec3 color;
    glm::vec3 position;
    glm::vec3 scale;
    float tilt = 0;  // degrees about z
};

Object& part(Scene& s, Object& parent, const part_spec& p) {
    Object& o = s.create(p.name, &parent);
    o.local_position = p.position;
    o.local_scale = p.scale;
    o.local_rotation = euler({0, 0, p.tilt});
    auto& r = o.add<MeshRenderer>();
    r.mesh = p.mesh;
    r.color = p.color;
    return o;
}

// Skins: twelve colour schemes, each worn with five kinds of headgear; the body shape and the
// skin tone vary alongside, so no two skins look alike.
struct scheme {
    glm::vec3 body, trim;
};
constexpr std::array<scheme, 12> schemes{{
    {{0.85f, 0.20f, 0.20f}, {0.95f, 0.85f, 0.30f}},  // red and gold
    {{0.20f, 0.40f, 0.85f}, {0.90f, 0.90f, 0.95f}},  // blue and white
    {{0.20f, 0.65f, 0.30f}, {0.40f, 0.25f, 0.10f}},  // green and brown
    {{0.95f, 0.60f, 0.10f}, {0.20f, 0.20f, 0.20f}},  // orange and black
    {{0.55f, 0.25f, 0.75f}, {0.95f, 0.75f, 0.95f}},  // purple and pink
    {{0.15f, 0.15f, 0.18f}, {0.85f, 0.10f, 0.10f}},  // black and red
    {{0.90f, 0.90f, 0.85f}, {0.30f, 0.55f, 0.90f}},  // white and blue
    {{0.10f, 0.65f, 0.70f}, {0.95f, 0.95f, 0.40f}},  // teal and yellow
    {{0.60f, 0.45f, 0.30f}, {0.25f, 0.50f, 0.20f}},  // leather and moss
    {{0.95f, 0.80f, 0.20f}, {0.55f, 0.10f, 0.55f}},  // gold and violet
    {{0.50f, 0.55f, 0.60f}, {0.20f, 0.80f, 0.90f}},  // steel and cyan
    {{0.95f, 0.45f, 0.60f}, {0.35f, 0.80f, 0.45f}},  // rose and mint
}};
constexpr std::array<glm::vec3, 4> skin_tones{
    {{0.98f, 0.84f, 0.70f}, {0.85f, 0.65f, 0.48f}, {0.62f, 0.43f, 0.30f}, {0.40f, 0.27f, 0.18f}}};
constexpr std::array<const char*, 3> body_meshes{"capsule", "cylinder", "box"};

void add_headgear(Scene& s, Object& model, int kind, const scheme& c) {
    switch (kind) {
        case 0:  // a band round the head
            part(s, model, {"band", "cylinder", c.trim, {0, 1.78f, 0}, {0.46f, 0.06f, 0.46f}});
            break;
        case 1:  // a pointed hat
            part(s, model, {"hat", "cone", c.body, {0, 2.05f, 0}, {0.5f, 0.6f, 0.5f}});
            part(s, model, {"hat_brim", "cylinder", c.trim, {0, 1.85f, 0}, {0.7f, 0.03f, 0.7f}});
            break;
        case 2:  // a square helmet with a visor
            part(s, model, {"helmet", "box", c.trim, {0, 1.85f, 0}, {0.5f, 0.35f, 0.5f}});
            part(s, model, {"visor", "box", c.body, {0, 1.72f, 0.24f}, {0.42f, 0.08f, 0.05f}});
            break;
        case 3:  // a top hat
            part(s, model, {"hat", "cylinder", c.trim, {0, 2.05f, 0}, {0.36f, 0.3f, 0.36f}});
            part(s, model, {"hat_brim", "cylinder", c.trim, {0, 1.86f, 0}, {0.6f, 0.03f, 0.6f}});
            part(s, model,
                 {"hat_ribbon", "cylinder", c.body, {0, 1.92f, 0}, {0.37f, 0.05f, 0.37f}});
            break;
        default:  // a crown of four points
            part(s, model,
                 {"crown", "cylinder", {0.95f, 0.8f, 0.2f}, {0, 1.9f, 0}, {0.42f, 0.1f, 0.42f}});
            for (int k = 0; k < 4; ++k) {
                glm::vec3 at = euler({0, 90.0f * float(k), 0}) * glm::vec3(0, 0, 0.18f);
                part(s, model,
                     {"crown_point",
                      "cone",
                      c.trim,
                      at + glm::vec3(0, 2.02f, 0),
                      {0.08f, 0.12f, 0.08f}});
            }
            break;
    }
}

// Weapons: a haft and a head, each of its own shape, size and metal.
constexpr glm::vec3 wood{0.55f, 0.35f, 0.18f}, dark_wood{0.35f, 0.22f, 0.12f},
    steel{0.78f, 0.80f, 0.84f}, dark_steel{0.40f, 0.42f, 0.48f}, gold{0.95f, 0.78f, 0.20f},
    ruby{0.80f, 0.10f, 0.20f}, jade{0.20f, 0.75f, 0.45f}, ice{0.60f, 0.85f, 0.95f};

struct weapon_spec {
    glm::vec3 haft_color;
    float haft_length;
    std::array<part_spec, 3> head;  // unused entries have no mesh
    int head_parts;
};

const std::array<weapon_spec, 16> weapon_specs{{
    // club
    {wood, 0.6f, {{{"head", "capsule", dark_wood, {0, 0.75f, 0}, {0.22f, 0.5f, 0.22f}}}}, 1},
    // short sword
    {dark_wood,
     0.3f,
     {{{"blade", "box", steel, {0, 0.75f, 0}, {0.12f, 0.8f, 0.03f}},
       {"guard", "box", dark_steel, {0, 0.33f, 0}, {0.4f, 0.05f, 0.06f}}}},
     2},
    // long sword
    {dark_wood,
     0.35f,
     {{{"blade", "box", steel, {0, 1.05f, 0}, {0.1f, 1.3f, 0.03f}},
       {"guard", "box", gold, {0, 0.38f, 0}, {0.5f, 0.06f, 0.06f}},
       {"pommel", "sphere", gold, {0, -0.02f, 0}, {0.09f, 0.09f, 0.09f}}}},
     3},
    // axe
    {wood, 1.0f, {{{"head", "box", steel, {0.18f, 0.9f, 0}, {0.35f, 0.3f, 0.04f}}}}, 1},
    // double axe
    {dark_wood,
     1.1f,
     {{{"head_left", "box", dark_steel, {-0.2f, 1.0f, 0}, {0.35f, 0.4f, 0.04f}},
       {"head_right", "box", dark_steel, {0.2f, 1.0f, 0}, {0.35f, 0.4f, 0.04f}}}},
     2},
    // hammer
    {wood, 0.9f, {{{"head", "cylinder", dark_steel, {0, 0.95f, 0}, {0.22f, 0.22f, 0.22f}, 90}}}, 1},
    // spear
    {wood, 1.6f, {{{"tip", "cone", steel, {0, 1.75f, 0}, {0.1f, 0.3f, 0.1f}}}}, 1},
    // mace
    {dark_steel,
     0.8f,
     {{{"head", "sphere", steel, {0, 0.9f, 0}, {0.28f, 0.28f, 0.28f}},
       {"spike", "cone", dark_steel, {0, 1.08f, 0}, {0.06f, 0.12f, 0.06f}}}},
     2},
    // staff
    {dark_wood,
     1.5f,
     {{{"orb", "sphere", jade, {0, 1.6f, 0}, {0.2f, 0.2f, 0.2f}},
       {"claw", "cone", gold, {0, 1.45f, 0}, {0.12f, 0.12f, 0.12f}, 180}}},
     2},
    // dagger
    {dark_steel,
     0.2f,
     {{{"blade", "cone", steel, {0, 0.45f, 0}, {0.08f, 0.45f, 0.03f}},
       {"guard", "box", ruby, {0, 0.22f, 0}, {0.22f, 0.04f, 0.05f}}}},
     2},
    // trident
    {gold,
     1.5f,
     {{{"bar", "box", gold, {0, 1.55f, 0}, {0.4f, 0.05f, 0.05f}},
       {"prong_left", "cone", gold, {-0.18f, 1.72f, 0}, {0.05f, 0.3f, 0.05f}},
       {"prong_right", "cone", gold, {0.18f, 1.72f, 0}, {0.05f, 0.3f, 0.05f}}}},
     3},
    // scythe
    {dark_wood,
     1.5f,
     {{{"blade", "box", dark_steel, {0.3f, 1.45f, 0}, {0.7f, 0.08f, 0.03f}, -15}}},
     1},
    // halberd
    {wood,
     1.7f,
     {{{"tip", "cone", steel, {0, 1.85f, 0}, {0.07f, 0.25f, 0.07f}},
       {"blade", "box", steel, {0.15f, 1.55f, 0}, {0.3f, 0.35f, 0.03f}}}},
     2},
    // war pick
    {dark_steel,
     0.9f,
     {{{"pick", "cone", ruby, {0.22f, 0.95f, 0}, {0.08f, 0.45f, 0.08f}, -90},
       {"back", "box", dark_steel, {-0.08f, 0.95f, 0}, {0.15f, 0.12f, 0.12f}}}},
     2},
    // katana
    {ruby,
     0.4f,
     {{{"blade", "box", ice, {0.03f, 1.1f, 0}, {0.07f, 1.3f, 0.02f}, -4},
       {"guard", "cylinder", gold, {0, 0.42f, 0}, {0.18f, 0.02f, 0.18f}}}},
     2},
    // greatsword
    {gold,
     0.5f,
     {{{"blade", "box", gold, {0, 1.35f, 0}, {0.2f, 1.7f, 0.04f}},
       {"guard", "box", ruby, {0, 0.52f, 0}, {0.7f, 0.08f, 0.08f}},
       {"gem", "sphere", ruby, {0, 0.52f, 0.05f}, {0.1f, 0.1f, 0.05f}}}},
     3},
}};

}  // namespace

Object& build_skin_model(Scene& s, int id, Object* parent) {
    Object& model = s.create("skin_" + std::to_string(id), parent);
    const scheme& c = schemes[size_t(id) % schemes.size()];
    glm::vec3 tone = skin_tones[size_t(id / 3) % skin_tones.size()];
    part(s, model,
         {"body",
          body_meshes[size_t(id) % body_meshes.size()],
          c.body,
          {0, 0.75f, 0},
          {0.6f, 1.3f, 0.45f}});  // from the feet up under the chin
    part(s, model, {"belt", "cylinder", c.trim, {0, 0.75f, 0}, {0.62f, 0.06f, 0.47f}});
    part(s, model, {"head", "sphere", tone, {0, 1.6f, 0}, {0.45f, 0.45f, 0.45f}});
    part(s, model,
         {"eye_left", "sphere", {0.1f, 0.1f, 0.1f}, {-0.1f, 1.65f, 0.2f}, {0.06f, 0.06f, 0.06f}});
    part(s, model,
         {"eye_right", "sphere", {0.1f, 0.1f, 0.1f}, {0.1f, 1.65f, 0.2f}, {0.06f, 0.06f, 0.06f}});
    add_headgear(s, model, id / int(schemes.size()), c);
    return model;
}

Object& build_weapon_model(Scene& s, int id, Object* parent) {
    const weapon_spec& w = weapon_specs[size_t(id) % weapon_specs.size()];
    Object& model = s.create("weapon_" + std::to_string(id), parent);
    part(s, model,
         {"haft",
          "cylinder",
          w.haft_color,
          {0, w.haft_length / 2, 0},
          {0.06f, w.haft_length, 0.06f}});  // a mesh's scale is its size: the whole haft
    for (int k = 0; k < w.head_parts; ++k) part(s, model, w.head[size_t(k)]);
    return model;
}

}  // namespace sky
