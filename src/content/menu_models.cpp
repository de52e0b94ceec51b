// The skin and weapon models, built from the shared meshes by code.
#include "content/menu_models.h"

#include <array>
#include <cmath>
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
    glm::vec3 turn{0.0f};  // degrees, as euler() takes them
};

Object& part(Scene& s, Object& parent, const part_spec& p) {
    Object& o = s.create(p.name, &parent);
    o.local_position = p.position;
    o.local_scale = p.scale;
    o.local_rotation = euler(p.turn);
    auto& r = o.add<MeshRenderer>();
    r.mesh = p.mesh;
    r.color = p.color;
    return o;
}

// A capsule `thick` round from `from` to `to`, which differ in x and y only: it leans sideways.
part_spec limb(const char* name, glm::vec3 color, glm::vec3 from, glm::vec3 to, float thick) {
    const glm::vec3 d = from - to;
    const float length = glm::length(d) + thick;  // the round ends overlap the joints
    return {name,
            "limb",
            color,
            (from + to) * 0.5f,
            {2 * thick, length, 2 * thick},
            {0, 0, glm::degrees(std::atan2(-d.x, d.y))}};
}

// Skins: twelve colour schemes, each worn with five kinds of headgear; the build, the skin tone
// and the hair vary alongside, so no two skins look alike.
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
constexpr std::array<glm::vec3, 5> hair_colours{{{0.25f, 0.15f, 0.08f},
                                                 {0.08f, 0.07f, 0.07f},
                                                 {0.92f, 0.76f, 0.36f},
                                                 {0.75f, 0.30f, 0.10f},
                                                 {0.55f, 0.55f, 0.58f}}};
constexpr glm::vec3 gold_colour{0.95f, 0.80f, 0.20f}, mouth_colour{0.45f, 0.12f, 0.12f};
// Builds: slim, round, stout; how wide and deep the body is.
constexpr std::array<glm::vec2, 3> builds{{{0.58f, 0.46f}, {0.68f, 0.52f}, {0.78f, 0.58f}}};

// The figure, from the feet up (in skin units; the menu and the match scale it): boots, body
// and belt, arms hanging out to the hands, and a big head with a face. The hands stand where
// the holders put the weapon, at either side, so it is in a hand whichever way the model faces.
constexpr float head_y = 1.45f, head_size = 0.86f;

void add_figure(Scene& s, Object& model, const scheme& c, glm::vec3 tone, glm::vec2 build) {
    const glm::vec3 boots = glm::mix(c.trim, glm::vec3(0.05f), 0.55f);
    for (float side : {-1.0f, 1.0f})
        part(s, model,
             {side < 0 ? "boot_left" : "boot_right",
              "limb",
              boots,
              {0.15f * side, 0.2f, 0.04f},
              {0.44f, 0.42f, 0.56f}});
    part(s, model, {"body", "torso", c.body, {0, 0.7f, 0}, {build.x, 0.72f, build.y}});
    part(s, model,
         {"belt", "cylinder", c.trim, {0, 0.57f, 0}, {build.x + 0.03f, 0.07f, build.y + 0.03f}});
    for (float side : {-1.0f, 1.0f}) {
        const glm::vec3 shoulder{(build.x * 0.5f - 0.04f) * side, 0.98f, 0},
            hand{skin_hand.x * side, skin_hand.y, skin_hand.z};
        part(s, model, limb(side < 0 ? "arm_left" : "arm_right", c.body, shoulder, hand, 0.085f));
        part(s, model,
             {side < 0 ? "hand_left" : "hand_right", "ball", tone, hand, glm::vec3(0.21f)});
    }
    part(s, model, {"head", "sphere", tone, {0, head_y, 0}, glm::vec3(head_size)});
    for (float side : {-1.0f, 1.0f})
        part(s, model,
             {side < 0 ? "eye_left" : "eye_right",
              "eye",
              glm::vec3(1.0f),
              {0.15f * side, head_y + 0.05f, 0.36f},
              {0.17f, 0.21f, 0.12f}});
    part(s, model,
         {"mouth", "ball", mouth_colour, {0, head_y - 0.16f, 0.385f}, {0.14f, 0.045f, 0.06f}});
}

// The five kinds of headgear, a skin's id / 12: up to three parts each, painted in the skin's
// colours. Hair is a cap tipped back off the face.
enum class paint { body, trim, hair, gold };
struct gear_part {
    const char* name;
    const char* mesh;
    paint colour;
    glm::vec3 position, scale, turn;
};
struct headgear {
    std::array<gear_part, 3> parts;  // unused entries have no name
};
constexpr float hair_size = head_size + 0.08f;
constexpr gear_part hair_cap{
    "hair",     "cap", paint::hair, {0, head_y + 0.03f, -0.03f}, {hair_size, hair_size, hair_size},
    {-28, 0, 0}};
constexpr std::array<headgear, 5> headgears{{
    // a band round the hair, a tuft sticking up through it
    {{{hair_cap,
       {"band", "cylinder", paint::trim, {0, 1.65f, -0.04f}, {0.86f, 0.08f, 0.86f}, {-28, 0, 0}},
       {"tuft", "cone", paint::hair, {0, 1.95f, -0.12f}, {0.22f, 0.3f, 0.22f}, {-30, 0, 0}}}}},
    // a pointed hat, leaning back
    {{{{"hat", "cone", paint::body, {0, 2.05f, -0.06f}, {0.7f, 0.58f, 0.7f}, {-12, 0, 0}},
       {"hat_brim", "cylinder", paint::trim, {0, 1.76f, 0}, {0.96f, 0.04f, 0.96f}, {}}}}},
    // a helmet with a visor and a crest
    {{{{"helmet", "cap", paint::trim, {0, 1.47f, -0.02f}, glm::vec3(0.96f), {-35, 0, 0}},
       {"visor", "box", paint::body, {0, 1.68f, 0.36f}, {0.62f, 0.07f, 0.16f}, {-10, 0, 0}},
       {"crest", "box", paint::body, {0, 1.97f, -0.08f}, {0.09f, 0.2f, 0.6f}, {-10, 0, 0}}}}},
    // a top hat
    {{{{"hat", "cylinder", paint::trim, {0, 2.0f, 0}, {0.56f, 0.42f, 0.56f}, {}},
       {"hat_brim", "cylinder", paint::trim, {0, 1.8f, 0}, {0.84f, 0.04f, 0.84f}, {}},
       {"hat_ribbon", "cylinder", paint::body, {0, 1.86f, 0}, {0.57f, 0.07f, 0.57f}, {}}}}},
    // a crown on the hair
    {{{hair_cap,
       {"crown", "crown", paint::gold, {0, 1.93f, -0.04f}, {0.56f, 0.26f, 0.56f}, {-8, 0, 0}}}}},
}};

void add_headgear(Scene& s, Object& model, const headgear& gear, const scheme& c, glm::vec3 hair) {
    for (const gear_part& g : gear.parts) {
        if (!g.name) continue;
        const glm::vec3 colour = g.colour == paint::body   ? c.body
                                 : g.colour == paint::trim ? c.trim
                                 : g.colour == paint::hair ? hair
                                                           : gold_colour;
        part(s, model, {g.name, g.mesh, colour, g.position, g.scale, g.turn});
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
    {wood,
     0.9f,
     {{{"head", "cylinder", dark_steel, {0, 0.95f, 0}, {0.22f, 0.22f, 0.22f}, {0, 0, 90}}}},
     1},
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
       {"claw", "cone", gold, {0, 1.45f, 0}, {0.12f, 0.12f, 0.12f}, {0, 0, 180}}}},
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
     {{{"blade", "box", dark_steel, {0.3f, 1.45f, 0}, {0.7f, 0.08f, 0.03f}, {0, 0, -15}}}},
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
     {{{"pick", "cone", ruby, {0.22f, 0.95f, 0}, {0.08f, 0.45f, 0.08f}, {0, 0, -90}},
       {"back", "box", dark_steel, {-0.08f, 0.95f, 0}, {0.15f, 0.12f, 0.12f}}}},
     2},
    // katana
    {ruby,
     0.4f,
     {{{"blade", "box", ice, {0.03f, 1.1f, 0}, {0.07f, 1.3f, 0.02f}, {0, 0, -4}},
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
    add_figure(s, model, c, skin_tones[size_t(id / 3) % skin_tones.size()],
               builds[size_t(id) % builds.size()]);
    add_headgear(s, model, headgears[size_t(id) / schemes.size() % headgears.size()], c,
                 hair_colours[size_t(id) % hair_colours.size()]);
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
