// The match scene: a board from its level data, and everything else from the templates every
// match shares (tiles, pawns, floating numbers, sounds, buttons, the die and the HUD).
#include "content/match_scene.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>

#include "content/board_view.h"
#include "content/boost_wait.h"
#include "content/clouds.h"
#include "content/die_view.h"
#include "content/match_effects.h"
#include "content/match_save.h"
#include "content/menu_models.h"
#include "content/wide_layout.h"
#include "match/AI.h"
#include "match/board.h"
#include "match/main.h"
#include "match/stats.h"
#include "match/tornado.h"
#include "platform/core/assert.h"
#include "platform/ui/widgets.h"
#include "scene_utils/burst.h"
#include "scene_utils/coin_flight.h"
#include "scene_utils/ghost_bar.h"
#include "scene_utils/lung.h"
#include "scene_utils/music_sound.h"
#include "scene_utils/press_look.h"
#include "scene_utils/remove_time.h"
#include "scene_utils/rise_fade.h"
#include "scene_utils/rotate_sc.h"
#include "scene_utils/scene_parts.h"
#include "scene_utils/stack_apart.h"
#include "scene_utils/swirl.h"

namespace sky {

namespace {

constexpr int slot_count = 4;
// The objects that only dress the match: switched off, the match plays the same.
constexpr const char* effect_tag = "effect";
constexpr int weapon_children = 18;  // weapon w is child 17 - w
constexpr float pawn_size = 0.42f;   // world units per skin unit: four stand on a tile

// Each opponent wears the skin of its player's colour under a headgear of its own, and a weapon.
constexpr int opponent_skin[4] = {0, 13, 26, 45};
constexpr int opponent_weapon[4] = {1, 8, 3, 6};

// Player colours; the owner textures add a pattern so that owners differ without colour too.
constexpr glm::vec3 player_color[4] = {
    {0.86f, 0.20f, 0.18f}, {0.20f, 0.42f, 0.90f}, {0.22f, 0.70f, 0.30f}, {0.95f, 0.78f, 0.15f}};
const char* const owner_texture[5] = {"owner_red_stripes", "owner_blue_dots", "owner_green_checks",
                                      "owner_yellow_waves", "owner_neutral"};

// The colours of a level's theme: its ground and its sky from the top down to the horizon.
struct Theme {
    glm::vec3 ground, sky_top, horizon;
    const char* ground_mesh = "ground_meadow";
};

Theme theme_of(const std::string& theme) {
    if (theme == "desert")
        return {
            {0.85f, 0.72f, 0.46f}, {0.42f, 0.62f, 0.88f}, {0.98f, 0.88f, 0.70f}, "ground_desert"};
    if (theme == "ocean")
        return {
            {0.16f, 0.45f, 0.70f}, {0.12f, 0.42f, 0.82f}, {0.70f, 0.88f, 0.95f}, "ground_ocean"};
    if (theme == "snow")
        return {{0.90f, 0.94f, 0.98f}, {0.50f, 0.64f, 0.84f}, {0.90f, 0.93f, 0.97f}, "ground_snow"};
    if (theme == "night")
        return {
            {0.12f, 0.14f, 0.26f}, {0.02f, 0.03f, 0.10f}, {0.22f, 0.24f, 0.44f}, "ground_night"};
    if (theme == "lava")
        return {{0.40f, 0.12f, 0.07f}, {0.16f, 0.05f, 0.05f}, {0.88f, 0.38f, 0.14f}, "ground_lava"};
    return {{0.40f, 0.70f, 0.32f}, {0.30f, 0.56f, 0.92f}, {0.80f, 0.90f, 0.97f}};  // meadow
}

Object& model(Scene& s, std::string name, Object* parent, const char* mesh, glm::vec3 color,
              glm::vec3 at = glm::vec3(0.0f)) {
    Object& o = s.create(std::move(name), parent);
    o.local_position = at;
    auto& r = o.add<MeshRenderer>();
    r.mesh = mesh;
    r.color = color;
    return o;
}

std::string two_digits(int i) { return (i < 10 ? "0" : "") + std::to_string(i); }

// ---- Shared templates ----

// The models of tile levels 1 to 3, taller with each level so a level reads from across the
// board: a flag, a hut, a tower with a flag on top. Each stands on its own holder at y = 0.
void flag(Scene& s, Object& at, float height) {
    model(s, "pole", &at, "cylinder", glm::vec3(0.92f), {0, height / 2, 0}).local_scale = {
        0.035f, height, 0.035f};
    model(s, "cloth", &at, "box", {0.95f, 0.78f, 0.18f}, {0.1f, height * 0.82f, 0}).local_scale = {
        0.18f, 0.12f, 0.02f};
}

Object& level_marker(Scene& s, Object& tile, int level) {
    Object& m = s.create("level_" + std::to_string(level), &tile);
    m.local_position = {-0.3f, 0, 0.3f};
    if (level == 1) flag(s, m, 0.42f);
    if (level == 2) {
        model(s, "walls", &m, "box", {0.93f, 0.86f, 0.7f}, {0, 0.11f, 0}).local_scale = {
            0.3f, 0.22f, 0.26f};
        model(s, "roof", &m, "cone", {0.75f, 0.28f, 0.2f}, {0, 0.3f, 0}).local_scale = {0.4f, 0.18f,
                                                                                        0.36f};
    }
    if (level == 3) {
        model(s, "keep", &m, "cylinder", {0.72f, 0.72f, 0.76f}, {0, 0.25f, 0}).local_scale = {
            0.26f, 0.5f, 0.26f};
        model(s, "roof", &m, "cone", {0.25f, 0.38f, 0.78f}, {0, 0.62f, 0}).local_scale = {
            0.34f, 0.24f, 0.34f};
        Object& top = s.create("top", &m);
        top.local_position = {0, 0.72f, 0};
        flag(s, top, 0.22f);
    }
    m.set_active(false);
    return m;
}

// A board tile with its eight children and a collider tagged "stand".
Object& make_tile(Scene& s, Object& board, std::string name, glm::vec3 at, bool closing) {
    Object& tile = s.create(std::move(name), &board);
    tile.local_position = at;
    // The closing element stands where tile 0 stands: it neither shows nor takes taps, so tile 0
    // is what the player sees and picks there.
    if (!closing) {
        tile.tag = "stand";
        auto& r = tile.add<MeshRenderer>();
        r.mesh = "slab";
        r.color = glm::vec3(0.95f);
        r.texture = {owner_texture[4]};
        auto& box = tile.add<BoxCollider>();
        box.center = {0, -0.1f, 0};
        box.size = {0.9f, 0.2f, 0.9f};
    }
    for (int i = 1; i <= 3; ++i) level_marker(s, tile, i);
    Object& slots = s.create("slots", &tile);
    const glm::vec3 spot[slot_count] = {
        {-0.22f, 0, -0.22f}, {0.22f, 0, 0.22f}, {0.22f, 0, -0.22f}, {-0.22f, 0, 0.22f}};
    for (int k = 0; k < slot_count; ++k)
        s.create("slot_" + std::to_string(k), &slots).local_position = spot[k];
    s.create("occupants", &tile);
    Object& ice = model(s, "ice_hit", &tile, "sphere", {0.6f, 0.85f, 1.0f}, {0, 0.4f, 0});
    ice.local_scale = glm::vec3(0.8f);
    ice.add<remove_time>().remove_t = 1;  // the strike's flash switches itself off
    // Shards thrown up and out round the strike while it shows.
    Object& shards = s.create("shards", &ice);
    auto& throw_ = shards.add<swirl>();
    throw_.height = 1.2f;
    throw_.radius_foot = 0.3f;
    throw_.radius_top = 0.9f;
    throw_.climb = 1.1f;
    for (int k = 0; k < 8; ++k)
        model(s, "shard_" + std::to_string(k), &shards, "cone", {0.75f, 0.92f, 1.0f})
            .local_scale = {0.08f, 0.28f, 0.08f};
    ice.set_active(false);
    Object& aim = model(s, "ice_target", &tile, "plane", {0.5f, 0.8f, 1.0f}, {0, 0.02f, 0});
    aim.local_scale = glm::vec3(1.05f);
    aim.set_active(false);
    Object& dest = model(s, "destination", &tile, "cylinder", {1.0f, 1.0f, 1.0f}, {0, 0.03f, 0});
    dest.local_scale = {0.8f, 0.02f, 0.8f};
    dest.set_active(false);
    // On the ground under the slab, a little away from the sun.
    if (!closing)
        model(s, "shadow", &tile, "blob", {0.05f, 0.06f, 0.1f}, {0.06f, -0.235f, 0.05f})
            .local_scale = glm::vec3(1.3f);
    return tile;
}

// A pawn: body with the animated model, a shadow, the turn marker, the floating-number anchor
// and the elimination effect. The model's foot is the pawn's origin: it is the point the
// renderer's poses turn about. What the model holds stands on that foot, a skin unit being
// pawn_size, so the poses move and tint the whole character.
Object& make_pawn(Scene& s, std::string name, Object* parent, glm::vec3 at) {
    Object& pawn = s.create(std::move(name), parent);
    pawn.local_position = at;
    Object& body = s.create("body", &pawn);
    Object& figure = s.create("model", &body);
    figure.local_position = {0, pawn_size / 2, 0};
    figure.local_scale = glm::vec3(pawn_size);
    figure.add<Animator>();
    Object& shadow = model(s, "shadow", &pawn, "blob", {0.05f, 0.06f, 0.1f}, {0, 0.01f, 0});
    shadow.local_scale = glm::vec3(0.55f);
    Object& marker = model(s, "turn_marker", &pawn, "cone", glm::vec3(1.0f), {0, 1.25f, 0});
    marker.local_scale = glm::vec3(0.2f);
    marker.local_rotation = euler({180, 0, 0});
    marker.set_active(false);
    s.create("numbers", &pawn).local_position = {0, 1.5f, 0};
    // Where the pawn fell: the model itself greys and lies down, so this shows nothing.
    s.create("elimination", &pawn).set_active(false);
    return pawn;
}

// Under a pawn's animated model: a holder whose models stand on the pawn's foot, in skin units.
Object& figure_holder(Scene& s, Object& pawn, const char* name) {
    Object& holder = s.create(name, animated_model(pawn));
    holder.local_position = {0, -0.5f, 0};  // the bottom of the model's unit box
    return holder;
}

// The weapon's grip in the right hand, leaning a little out from the body.
Object& weapon_grip(Scene& s, Object& pawn) {
    Object& grip = figure_holder(s, pawn, "weapon");
    grip.local_position += skin_hand;
    grip.local_scale = glm::vec3(0.9f);
    grip.local_rotation = euler({0, 0, -12});
    return grip;
}

// An opponent: the skin and the weapon of its player, in its player's colours.
void dress_opponent(Scene& s, Object& pawn, int player) {
    build_skin_model(s, opponent_skin[player], &figure_holder(s, pawn, "skin"));
    build_weapon_model(s, opponent_weapon[player], &weapon_grip(s, pawn));
}

// The human's model holders: every skin at child id, every weapon at child 17 - id (children 0
// and 1 hold none), all inactive until the match shows the chosen ones.
Object& make_skin_holder(Scene& s, Object& pawn) {
    Object& holder = figure_holder(s, pawn, "skin");
    for (int id = 0; id < skin_models; ++id) build_skin_model(s, id, &holder).set_active(false);
    return holder;
}

Object& make_weapon_holder(Scene& s, Object& pawn) {
    Object& holder = weapon_grip(s, pawn);
    for (int i = 0; i < weapon_children; ++i) {
        int id = weapon_children - 1 - i;
        Object& m = id < weapon_models ? build_weapon_model(s, id, &holder)
                                       : s.create("no_weapon_" + std::to_string(i), &holder);
        m.set_active(false);
    }
    return holder;
}

// The tornado: a funnel of whirling dust and debris round a thin spinning core, walking one lap
// of the board.
Object& make_tornado(Scene& s) {
    Object& o = s.create_template("tornado");
    auto& t = o.add<tornado>();
    t._speed = 0.12f;
    Object& funnel = model(s, "funnel", &o, "cone", {0.78f, 0.82f, 0.88f}, {0, 0.7f, 0});
    funnel.local_scale = {0.3f, 1.4f, 0.3f};
    funnel.local_rotation = euler({180, 0, 0});
    auto& spin = funnel.add<rotate_sc>();
    spin._speed_rotate = 8;
    spin.y = true;
    Object& whirl = s.create("whirl", &o);
    whirl.add<swirl>();
    for (int k = 0; k < 30; ++k) {
        const bool debris = k % 3 == 0;
        Object& bit =
            model(s, "bit_" + std::to_string(k), &whirl, debris ? "box" : "puff",
                  debris ? glm::vec3(0.55f, 0.45f, 0.35f) : glm::vec3(0.85f, 0.88f, 0.92f));
        bit.local_scale =
            debris ? glm::vec3(0.07f, 0.05f, 0.09f) : glm::vec3(0.13f + 0.01f * float(k % 4));
    }
    auto& a = o.add<AudioSource>();
    a.clip = "tornado";
    a.loop = true;
    return o;
}

// A floating number: a 3D text that faces the camera, rises, fades and removes itself after a
// second.
Object& make_floating_number(Scene& s, const char* name, const char* text) {
    Object& o = s.create_template(name);
    o.tag = "floating_number";
    auto& t = o.add<Text3D>();
    t.text = text;
    t.font_size = 0.5f;
    o.add<rotate_sc>().rotate = false;
    o.add<stack_apart>();
    auto& gone = o.add<remove_time>();
    gone.remove_t = 1;
    gone.dest = true;
    o.add<rise_fade>().life = float(gone.remove_t);
    return o;
}

// ---- UI (offsets from the anchor, y down) ----

constexpr glm::vec2 top_left{0, 0}, top{0.5f, 0}, top_right{1, 0}, bottom{0.5f, 1};
constexpr glm::vec4 roll_color{0.22f, 0.47f, 0.88f, 1.0f}, go_color{0.85f, 0.45f, 0.15f, 1.0f},
    buy_color{0.20f, 0.68f, 0.32f, 1.0f}, shade{0, 0, 0, 0.6f};
constexpr float button_w = 420, button_h = 150;

// The match's buttons: large labels, kept clear of the face's edges.
button_look look(glm::vec4 color) { return {color, 48, 10}; }

const char* const who_eng[4] = {"PLAYER 1", "PLAYER 2", "PLAYER 3", "PLAYER 4"};
const char* const who_rus[4] = {"ИГРОК 1", "ИГРОК 2", "ИГРОК 3", "ИГРОК 4"};

// A player's name as the human reads it: his own is "YOU".
Text& player_name(Scene& s, Object& parent, std::string name, box b, int p, int human, float font) {
    return p == human ? label(s, parent, std::move(name), b, "YOU", "ВЫ", font)
                      : label(s, parent, std::move(name), b, who_eng[p], who_rus[p], font);
}

// Two texts on top of each other (a shadow under the face), as the die and boost counts use.
Text& doubled_text(Scene& s, Object& parent, std::string name, box b, float font) {
    Text& shadow = value_text(s, parent, std::move(name), b, font);
    shadow.color = shade;
    value_text(s, shadow.object(), "face", {-4, -4, b.w, b.h}, font);
    return shadow;
}

// A boost button in the row above the roll and continue buttons, clear of the board.
Object& boost_widget(Scene& s, Object& parent, const char* name, float x, Component& target,
                     const char* method, const char* eng, const char* rus, const char* picture) {
    Object& w = ui_box(s, parent, name, {x, -430, 180, 180, bottom}, {0.15f, 0.2f, 0.35f, 0.9f});
    bind(w, target, method);
    // The picture hangs under the name; the children are in the order of boost_part.
    Text& name_text = label(s, w, "icon", {0, 50, 176, 50}, eng, rus, 34);
    image(s, name_text.object(), "picture", {0, -75, 90, 90}, picture);
    Object& cooldown = s.create("cooldown", &w);
    add_fill(cooldown, shade);
    hidden(cooldown);
    Object& count = ui_box(s, w, "count", {-25, 25, 60, 60, top_right}, {0.9f, 0.3f, 0.2f, 1.0f});
    doubled_text(s, count, "text", {0, 0, 60, 60}, 34);
    return hidden(w);
}

// The exits at the foot of a panel, left to right, spread as `exit_slot` says.
enum class Exit { restart, home, next };

void exit_buttons(Scene& s, Object& panel, stats& st, std::initializer_list<Exit> exits) {
    int i = 0;
    for (Exit e : exits) {
        const ExitSlot at = exit_slot(i++, int(exits.size()));
        const box b{at.x, -250, at.w, button_h, bottom};
        if (e == Exit::restart)
            button(s, panel, "restart", b, st, "restart_lvl", "RESTART", "ЗАНОВО",
                   look(roll_color));
        else if (e == Exit::home)
            button(s, panel, "home", b, st, "return_home", "MENU", "МЕНЮ", look(roll_color));
        else
            button(s, panel, "next", b, st, "next_lvl", "NEXT", "ДАЛЕЕ", look(buy_color));
    }
}

// ---- The scene's pieces, in the order they are built ----

// The camera and the two components on it: the match controller and the board framing.
struct Eye {
    Object& object;
    Camera& camera;
    stats& st;
};

struct Board {
    std::vector<Object*> tiles;  // the destination tiles, then the closing element
    std::vector<Texture> textures;
    std::vector<int> owners, levels;
};

struct Templates {
    Object &plus, &minus, &hit_1, &hit_2, &damage, &health, &ship, &money, &chest, &tornado;
};

struct Pawns {
    Object& fallen;  // eliminated pawns are moved under it
    std::vector<Object*> all;
    Object& human;
    Object& weapons;
    Object& skins;
};

// The corners of the box round the tiles.
struct Extent {
    glm::vec3 lo, hi;
    glm::vec3 centre() const { return (lo + hi) * 0.5f; }
};

Extent extent(const LevelData& level) {
    Extent e{level.tiles[0], level.tiles[0]};
    for (glm::vec3 p : level.tiles) e.lo = glm::min(e.lo, p), e.hi = glm::max(e.hi, p);
    return e;
}

// Above and behind the board, looking at its middle; the camera then frames the tiles with the
// pawns standing on them, on whatever screen.
Eye build_camera(Scene& s, const LevelData& level) {
    const Extent e = extent(level);
    const auto [lo, hi] = e;
    const glm::vec3 centre = e.centre();
    float reach = std::max(glm::length(hi - lo) * 0.5f, 3.0f);
    Object& eye = s.create("Main Camera");
    eye.tag = "MainCamera";
    eye.local_position = centre + glm::vec3(0, reach * 1.5f + 2, -reach * 1.3f - 2);
    eye.look_at(centre);
    auto& camera = eye.add<Camera>();
    auto& sky = eye.add<Sky>();
    sky.top = theme_of(level.theme).sky_top;
    sky.horizon = theme_of(level.theme).horizon;
    s.create("camera_fr", &eye).tag = "camera_fr";  // what floating numbers face
    auto& st = eye.add<stats>();
    auto& view = eye.add<board_view>();
    view.camera = &camera;
    for (int k = 0; k < 8; ++k)
        view.corners.push_back({k & 1 ? hi.x + 0.6f : lo.x - 0.6f, k & 2 ? hi.y + 1.4f : lo.y,
                                k & 4 ? hi.z + 0.6f : lo.z - 0.6f});
    if (level.lossons) {  // the lesson window sits above the boost row, or under the board
        view.bottom = 840;
        view.bottom_wide = 330;
    }
    return {eye, camera, st};
}

// Ground to the horizon, so no edge of it shows on a wide screen, just under the tiles' slabs.
void build_ground(Scene& s, const LevelData& level) {
    const Extent e = extent(level);
    Object& ground =
        model(s, "ground", nullptr, theme_of(level.theme).ground_mesh, theme_of(level.theme).ground,
              {e.centre().x, e.lo.y - 0.24f, e.centre().z});
    ground.local_scale = glm::vec3(400.0f);
}

// A few props of the level's theme on the ground around the board, so each theme reads as a
// place: trees and bushes on the meadow, cacti and rocks in the desert, rocks and buoys in the
// ocean, pines and snowmen in the snow, lanterns at night, rocks and glowing pools on lava.
// They stand outside the tiles' extent, where no tile or pawn goes, placed by a hash of their
// number (never the match's generator, whose draws decide the game).
struct Prop {
    const char* mesh;
    glm::vec3 color, at, size;  // `at` of the part's middle above the ground
};

// Two kinds of prop a theme, one to three parts each: every part is a draw of its own.
struct ThemeProps {
    const char* theme;
    std::vector<Prop> kinds[2];
};

const std::vector<Prop>& prop_of(const std::string& theme, int kind) {
    constexpr glm::vec3 bark{0.45f, 0.30f, 0.18f}, snow{0.97f, 0.98f, 1.0f};
    static const ThemeProps themes[] = {
        {"meadow",
         {{{"puff", {0.28f, 0.58f, 0.24f}, {0, 0.15f, 0}, {0.7f, 0.45f, 0.6f}}},
          {{"cylinder", bark, {0, 0.3f, 0}, {0.16f, 0.6f, 0.16f}},
           {"sphere", {0.22f, 0.52f, 0.20f}, {0, 0.9f, 0}, {0.85f, 0.8f, 0.85f}}}}},
        {"desert",
         {{{"puff", {0.66f, 0.52f, 0.36f}, {0, 0.12f, 0}, {0.8f, 0.4f, 0.6f}}},
          {{"capsule", {0.36f, 0.56f, 0.26f}, {0, 0.55f, 0}, {0.5f, 1.1f, 0.5f}}}}},
        {"ocean",
         {{{"cylinder", {0.92f, 0.22f, 0.18f}, {0, 0.2f, 0}, {0.3f, 0.4f, 0.3f}}},
          {{"puff", {0.55f, 0.55f, 0.58f}, {0, 0.1f, 0}, {0.9f, 0.45f, 0.7f}}}}},
        {"snow",
         {{{"sphere", snow, {0, 0.25f, 0}, {0.5f, 0.5f, 0.5f}},
           {"sphere", snow, {0, 0.65f, 0}, {0.34f, 0.34f, 0.34f}}},
          {{"cylinder", bark, {0, 0.2f, 0}, {0.14f, 0.4f, 0.14f}},
           {"cone", {0.14f, 0.38f, 0.26f}, {0, 0.85f, 0}, {0.8f, 1.1f, 0.8f}}}}},
        {"night",
         {{{"cylinder", bark * 0.6f, {0, 0.25f, 0}, {0.14f, 0.5f, 0.14f}},
           {"sphere", {0.10f, 0.26f, 0.30f}, {0, 0.8f, 0}, {0.8f, 0.8f, 0.8f}}},
          {{"cylinder", {0.2f, 0.2f, 0.24f}, {0, 0.6f, 0}, {0.1f, 1.2f, 0.1f}},
           {"sphere", {1.0f, 0.9f, 0.5f}, {0, 1.3f, 0}, {0.45f, 0.45f, 0.45f}}}}},
        {"lava",
         {{{"sphere", {1.0f, 0.50f, 0.10f}, {0, 0.0f, 0}, {1.0f, 0.12f, 0.8f}}},
          {{"puff", {0.16f, 0.12f, 0.12f}, {0, 0.15f, 0}, {0.9f, 0.5f, 0.7f}}}}},
    };
    for (const ThemeProps& t : themes)
        if (theme == t.theme) return t.kinds[kind % 2];
    return themes[0].kinds[kind % 2];
}

void build_scenery(Scene& s, const LevelData& level) {
    const Extent e = extent(level);
    // Bigger boards are seen from further away: their props grow a little with them.
    const float grow = std::clamp(std::max(e.hi.x - e.lo.x, e.hi.z - e.lo.z) / 10, 1.0f, 1.7f);
    Object& scenery = s.create("scenery");
    constexpr int rows = 8, sides = 2;  // before and behind the board (a phone's screen shows
                                        // those), and left and right of it (a wide one's)
    for (int k = 0; k < rows + sides; ++k) {
        uint32_t h = uint32_t(k + 1) * 2654435761u;
        auto next = [&h] {
            h ^= h >> 15, h *= 2246822519u, h ^= h >> 13;
            return float(h % 10000) / 10000.0f;
        };
        const float gap = (1.3f + 2.4f * next()) * grow;
        glm::vec2 at;
        if (k < rows) {
            const float along = (float(k / 2) + next()) / float(rows / 2);
            at = {e.lo.x - 1.5f + (e.hi.x - e.lo.x + 3) * along,
                  k % 2 ? e.lo.z - gap : e.hi.z + gap};
        } else {
            at = {k % 2 ? e.hi.x + gap : e.lo.x - gap, e.lo.z + (e.hi.z - e.lo.z) * next()};
        }
        Object& prop = s.create("prop", &scenery);
        prop.local_position = {at.x, e.lo.y - 0.24f, at.y};
        prop.local_rotation = euler({0, 360 * next(), 0});
        prop.local_scale = glm::vec3((0.8f + 0.5f * next()) * grow);
        for (const Prop& part : prop_of(level.theme, k / 2 + k % 2))
            model(s, part.mesh, &prop, part.mesh, part.color, part.at).local_scale = part.size;
    }
}

// The die in the world, in the middle of the loop where no tile lies.
void build_die(Scene& s, const LevelData& level, stats& st) {
    const Extent e = extent(level);
    Object& die = model(s, "die", nullptr, "die", glm::vec3(1.0f),
                        {e.centre().x, e.lo.y + 0.12f, e.centre().z});
    die.get<MeshRenderer>()->texture = {"die_faces"};
    die.local_scale = glm::vec3(0.7f);
    die.add<die_view>().match = &st;
    model(s, "shadow", nullptr, "blob", {0.05f, 0.06f, 0.1f},
          {e.centre().x, e.lo.y - 0.23f, e.centre().z})
        .local_scale = glm::vec3(1.2f);
}

// The destination tiles, then the closing element where tile 0 stands, showing their owners and
// levels.
Board build_board(Scene& s, const LevelData& level) {
    const int tiles = int(level.tiles.size());
    Object& holder = s.create("board");
    Board board;
    for (int t = 0; t < tiles; ++t)
        board.tiles.push_back(
            &make_tile(s, holder, "tile_" + two_digits(t), level.tiles[size_t(t)], false));
    board.tiles.push_back(&make_tile(s, holder, "tile_end", level.tiles[0], true));
    for (const char* name : owner_texture) board.textures.push_back({name});
    board.owners = level.owners.empty() ? std::vector<int>(size_t(tiles)) : level.owners;
    board.levels = level.levels.empty() ? std::vector<int>(size_t(tiles)) : level.levels;
    for (int t = 0; t < tiles; ++t) {
        int o = board.owners[size_t(t)];
        set_owner_texture(board.tiles, t, board.textures[size_t(o == 0 ? 4 : o - 1)]);
        set_level_markers(board.tiles, t, board.levels[size_t(t)]);
    }
    return board;
}

Templates build_templates(Scene& s) {
    Object& plus = make_floating_number(s, "prefab_plus", "+0");
    Object& minus = make_floating_number(s, "prefab_minus", "-0");
    Object& hit_1 = sound_template(s, "audio_hit_1", "hit_1", 2);
    Object& hit_2 = sound_template(s, "audio_hit_2", "hit_2", 2);
    Object& damage = sound_template(s, "audio_dmg", "tile_damage", 2);
    Object& health = sound_template(s, "audio_health", "tile_heal", 2);
    Object& ship = sound_template(s, "audio_ship", "ice_strike", 2);
    Object& money = sound_template(s, "audio_money", "coin_bonus", 2);
    Object& chest = s.create_template("sunduk");
    model(s, "chest", &chest, "box", {0.6f, 0.4f, 0.15f}, {0, 0.15f, 0}).local_scale =
        glm::vec3(0.3f);
    chest.add<AudioSource>().clip = "chest";  // sounds as it appears
    return {plus, minus, hit_1, hit_2, damage, health, ship, money, chest, make_tornado(s)};
}

// Opponents stand under their tile's occupants in player order; the human's pawn is attached
// there by its own first fixed step, after them.
Pawns build_pawns(Scene& s, const LevelData& level, const Board& board) {
    Object& fallen = s.create("script_g");
    const std::vector<Object*>& obj = board.tiles;
    std::vector<Object*> pawns(4);
    std::vector<int> standing(level.tiles.size());
    for (int p = 0; p < 4; ++p) {
        if (p == level.id_pers) continue;
        int t = level.pawns[size_t(p)].tile;
        Object* node = obj[size_t(t)]->child(tile_part::occupants);
        glm::vec3 at = obj[size_t(t)]
                           ->child(tile_part::slots)
                           ->child(standing[size_t(t)]++ % 4)
                           ->local_position;
        pawns[size_t(p)] = &make_pawn(s, "pawn_" + std::to_string(p), node, at);
        dress_opponent(s, *pawns[size_t(p)], p);
    }
    int t = level.pawns[size_t(level.id_pers)].tile;
    glm::vec3 at =
        obj[size_t(t)]->child(tile_part::slots)->child(standing[size_t(t)]++ % 4)->position();
    Object& human = make_pawn(s, "pawn_" + std::to_string(level.id_pers), nullptr, at);
    pawns[size_t(level.id_pers)] = &human;
    Object& weapons = make_weapon_holder(s, human);
    return {fallen, pawns, human, weapons, make_skin_holder(s, human)};
}

// Two tracks, one of which the match switches on.
std::vector<Object*> build_music(Scene& s) {
    std::vector<Object*> music;
    for (int i = 0; i < 2; ++i) {
        Object& m = s.create("music_" + std::to_string(i + 1));
        auto& a = m.add<AudioSource>();
        a.clip = i == 0 ? "music_a" : "music_b";
        a.loop = true;
        m.add<music_sound>();
        music.push_back(&hidden(m));
    }
    return music;
}

main& add_human_controller(const LevelData& level, const Eye& eye, const Board& board,
                           const Templates& prefabs, const Pawns& pawns,
                           const std::vector<Object*>& music) {
    auto& m = pawns.human.add<main>();
    m.lossons = level.lossons;
    if (level.lossons) m.hod = level.hod;
    m.obj = board.tiles;
    m._speed = level.speed;
    m._speed_rotate = level.speed_rotate;
    const PawnStart& hs = level.pawns[size_t(level.id_pers)];
    m.number_moment = hs.number_moment;
    m.number = hs.number;
    m.krug_moment = hs.krug_moment;
    m.krug = hs.krug;
    m.weapon = &pawns.weapons;
    m.skin = &pawns.skins;
    m.type = level.id_pers;
    m.txtures = board.textures;
    m.cam = &eye.object;
    m.camer = &eye.camera;
    m.damage = {&prefabs.hit_1, &prefabs.hit_2};
    m.audio_dmg = &prefabs.damage;
    m.audio_ship = &prefabs.ship;
    m.audio_health = &prefabs.health;
    m.audio_money = &prefabs.money;
    m.music = music;
    m.tornado_prefab = &prefabs.tornado;
    return m;
}

void add_opponent_controllers(const LevelData& level, const Eye& eye, const Templates& prefabs,
                              const Pawns& pawns) {
    for (int id : level.opponent_ids) {
        auto& ai = pawns.all[size_t(id)]->add<AI>();
        const PawnStart& w = level.pawns[size_t(id)];
        ai.cam = &eye.object;
        ai.number_moment = w.number_moment;
        ai.number = w.number;
        ai.krug_moment = w.krug_moment;
        ai.krug = w.krug;
        ai._speed_rotate = level.speed_rotate;
        ai._speed = level.speed;
        ai.main_pl = &pawns.human;
        ai.id_player = id;
        ai.damage = {&prefabs.hit_1, &prefabs.hit_2};
        ai.audio_dmg = &prefabs.damage;
        ai.audio_health = &prefabs.health;
    }
}

// Roll, continue, buy and the three upgrades share the foot of the screen; the die shows in the
// gap between the statistics and the pause button, over no pawn.
void build_turn_controls(Scene& s, Object& canvas, main& m, stats& st) {
    m.start_but = &hidden(button(s, canvas, "start", {0, -220, button_w, button_h, bottom}, m,
                                 "button_start", "ROLL", "БРОСОК", look(roll_color)));
    m.continue_but = &hidden(button(s, canvas, "continue", {250, -220, button_w, button_h, bottom},
                                    m, "button_continue", "CONTINUE", "КОНЕЦ ХОДА",
                                    look(go_color)));  // ДАЛЕЕ is the lessons' own
    m.butt_buy = &hidden(button(s, canvas, "buy", {-250, -220, button_w, button_h, bottom}, m,
                                "button_buy", "BUY 15", "КУПИТЬ 15", look(buy_color)));
    const char* upgrade_eng[3] = {"UPGRADE 30", "UPGRADE 50", "UPGRADE 70"};
    const char* upgrade_rus[3] = {"УЛУЧШИТЬ 30", "УЛУЧШИТЬ 50", "УЛУЧШИТЬ 70"};
    m.butt_upgrade.clear();
    for (int k = 0; k < 3; ++k)
        m.butt_upgrade.push_back(&hidden(button(
            s, canvas, "upgrade_" + std::to_string(k), {-250, -220, button_w, button_h, bottom}, m,
            "button_update", upgrade_eng[k], upgrade_rus[k], look(buy_color))));
    st.dice_ui = &doubled_text(s, canvas, "dice", {170, 345, 180, 180, top}, 130).object();
}

// Attack or armour on a player's card: a shadowed number.
Object& card_figure(Scene& s, Object& card, const char* name, float x) {
    Object& figure = ui_box(s, card, name, {x, 65, 60, 44});
    value_text(s, figure, "shadow", {0, 0, 60, 44}, 34).color = shade;
    value_text(s, figure, "face", {-2, -2, 60, 44}, 34);
    return figure;
}

// Over a hit-point bar, so a loss drains away rather than jumps.
void drain(Scene& s, Object& bar) {
    Object& over = ui_layer(s, &bar, "drain");
    over.tag = effect_tag;
    auto& g = over.add<ghost_bar>();
    g.slider = bar.get<Slider>();
    g.lost = &hidden(s.create("lost", &over));
    add_fill(*g.lost, ghost_bar::lost_color);
    g.fill = &hidden(s.create("fill", &over));
    add_fill(*g.fill, ghost_bar::fill_color);
}

// One card per player along the top: bar, hit points, coins, attack and armour; the match's
// statistics under them.
void build_player_cards(Scene& s, Object& canvas, const LevelData& level, stats& st) {
    Object& hud = ui_layer(s, &canvas, "hud");
    for (int p = 0; p < 4; ++p) {
        Object& card = ui_box(s, hud, "player_" + std::to_string(p),
                              {0, 130, 255, 240, {0.125f + 0.25f * float(p), 0}},
                              glm::vec4(player_color[p] * 0.5f, 0.85f));
        player_name(s, card, "name", {0, -90, 240, 50}, p, level.id_pers, 36);
        Object& bar = ui_box(s, card, "hp_bar", {0, -40, 230, 36}, {0.1f, 0.1f, 0.1f, 1});
        st.UI_hp[size_t(p)] = &bar.add<Slider>();
        drain(s, bar);
        st.player_HP_UI[size_t(p)] = &value_text(s, card, "hp", {0, -40, 230, 36}, 34);
        // Coins, attack and armour, each with a sign of what it counts.
        image(s, card, "coin_icon", {-55, 10, 40, 40}, "icon_coins");
        st.UI_money[size_t(p)] = &value_text(s, card, "coins", {25, 10, 120, 44}, 36);
        label(s, card, "attack_caption", {-92, 65, 66, 44}, "ATK", "АТК", 34);
        st.UI_damage[size_t(p)] = &card_figure(s, card, "attack", -32);
        label(s, card, "armour_caption", {31, 65, 66, 44}, "DEF", "ЗАЩ", 34);
        st.UI_armour[size_t(p)] = &card_figure(s, card, "armour", 94);
    }
    // A veil under the statistics keeps white text readable on snow and sand.
    ui_box(s, hud, "info_veil", {330, 340, 420, 150, top_left}, {0, 0, 0, 0.28f});
    for (int i = 0; i < 3; ++i)
        st.info[size_t(i)] = &value_text(s, hud, "info_" + std::to_string(i),
                                         {330, 290 + 50.0f * float(i), 500, 44, top_left}, 34);
}

// The pieces of a capture's or an upgrade's burst, coloured by whoever plays it.
Object& make_burst(Scene& s) {
    Object& o = s.create_template("burst");
    o.add<burst>();
    for (int k = 0; k < 10; ++k)
        model(s, "piece_" + std::to_string(k), &o, k % 3 ? "box" : "puff", glm::vec3(1.0f))
            .local_scale = glm::vec3(0.0f);
    return o;
}

// Coins flying between the board and the players' cards, over the cards and under the
// buttons, and what sets them and the bursts off.
void build_effects(Scene& s, Object& canvas, const Eye& eye, stats& st) {
    Object& layer = ui_layer(s, &canvas, "coins_flying");
    layer.tag = effect_tag;
    auto& flights = layer.add<coin_flight>();
    for (Text* figure : st.UI_money)
        flights.figures.push_back(figure ? &figure->object() : nullptr);
    for (int k = 0; k < 12; ++k)
        hidden(image(s, layer, "coin_" + std::to_string(k), {0, 0, 64, 64, {0, 0}}, "icon_coins"));
    auto& fx = layer.add<match_effects>();
    fx.st = &st;
    fx.flights = &flights;
    fx.eye = &eye.camera;
    fx.burst_prefab = &make_burst(s);
    fx.colors.assign(std::begin(player_color), std::end(player_color));
}

void build_boosts(Scene& s, Object& canvas, main& m, stats& st) {
    st.UI_tornado = &boost_widget(s, canvas, "tornado", -200, m, "tornado_but", "TORNADO",
                                  "ТОРНАДО", "boost_tornado");
    st.UI_ice = &boost_widget(s, canvas, "ice", 0, m, "ice_but", "ICE", "ЛЁД", "boost_ice");
    st.UI_money_boost =
        &boost_widget(s, canvas, "coins", 200, m, "money_but", "COINS", "МОНЕТЫ", "boost_coins");
    // A boost with no stock, or cooling down, fades; its handler still hears the press.
    auto ready = [](Object& widget, const int& stock) {
        const Object& cooldown = *widget.child(boost_part::cooldown);
        look_of_press(widget, [&cooldown, &stock] { return !cooldown.active_self() && stock > 0; });
    };
    ready(*st.UI_tornado, st.tornado_count);
    ready(*st.UI_ice, st.ice_count);
    ready(*st.UI_money_boost, st.money_boost);
}

// What the match waits for while a boost holds the turn: the ice strike's prompt with its key
// hint and the tornado's hint in a strip over the boost row, which takes no taps, so the board
// under it still can; a shade over the roll and continue buttons; the keyboard's cursor.
void build_boost_wait(Scene& s, Object& canvas, main& m, stats& st) {
    auto& wait = canvas.add<boost_wait>();
    wait.human = &m;
    wait.match = &st;
    constexpr glm::vec4 strip{0.05f, 0.08f, 0.16f, 0.85f};
    Object& ice = hidden(ui_box(s, canvas, "ice_prompt", {0, -590, 1000, 110, bottom}, strip));
    label(s, ice, "text", {0, -17, 980, 60}, "Tap a highlighted tile",
          "Нажми на подсвеченную клетку", 48);
    label(s, ice, "keys", {0, 32, 980, 40}, "Keys: Tab or arrows to aim, Enter to strike",
          "Клавиши: Tab или стрелки — цель, Enter — удар", 34)
        .color = {0.75f, 0.85f, 1.0f, 1.0f};
    wait.ice_prompt = &ice;
    Object& hint = hidden(ui_box(s, canvas, "tornado_hint", {0, -590, 600, 90, bottom}, strip));
    label(s, hint, "text", {0, 0, 580, 70}, "Tornado!", "Торнадо!", 52);
    wait.tornado_hint = &hint;
    wait.waiting_looks.clear();
    for (Object* b : {m.start_but, m.continue_but}) {
        Object& look = hidden(s.create("waiting", b));
        add_fill(look, {0.05f, 0.05f, 0.08f, 0.6f});
        label(s, look, "text", {0, 45, 400, 44}, "WAIT...", "ЖДИТЕ...", 34).color = {1, 0.9f, 0.5f,
                                                                                     1};
        wait.waiting_looks.push_back(&look);
    }
    Object& aim = hidden(model(s, "ice_aim", nullptr, "cone", {1.0f, 0.85f, 0.2f}));
    aim.local_scale = {0.35f, 0.5f, 0.35f};
    aim.local_rotation = euler({180, 0, 0});
    wait.aim = &aim;
}

// A small face in the top right corner; its label keeps a full button's size.
void build_pause_button(Scene& s, Object& canvas, stats& st) {
    Object& pause = button(s, canvas, "pause", {-110, 330, button_w, button_h, top_right}, st,
                           "btn_pause", "II", "II", look({0.2f, 0.2f, 0.3f, 0.9f}));
    pause.get<UiRect>()->offset_min = {-190, 270};
    pause.get<UiRect>()->offset_max = {-40, 400};
}

// The tutorial's lesson window: five texts, two cursors and the next button. The window is a
// strip between the board and the boost row, so it hides neither the board (whose tiles the ice
// strike is aimed at) nor the buttons it talks about, and takes the pointer only over itself.
void build_lessons(Scene& s, Object& canvas, main& m, stats& st) {
    Object& window = ui_box(s, canvas, "windows_lessons", {0, -680, 1040, 290, bottom},
                            {0.98f, 0.95f, 0.85f, 0.96f});
    window.get<UiRect>()->blocks_pointer = true;
    hidden(window);
    const char* eng[5] = {
        "Welcome to Skyloop! Four players walk round a loop of tiles. Knock out all three rivals "
        "to win.",
        "These are your hit points, coins, attack (ATK) and defence (DEF). A player whose hit "
        "points reach 0 is out.",
        "Press ROLL to throw the die and walk. Buy a free tile for 15 coins or upgrade your own, "
        "then press CONTINUE. Buy or upgrade twice to go on.",
        "Your tiles pay you coins each time you end your turn. A rival's tile costs hit points, "
        "your own heals you. Land where rivals stand to fight them.",
        "Use your boosts, in this order:\nCOINS: 200 coins at once.\nTORNADO: one lap, 50 damage "
        "to every rival.\nICE: tap the last rival's tile, 30 damage to all on it."};
    const char* rus[5] = {
        "Добро пожаловать в Skyloop! Четыре игрока ходят по кругу из клеток. Выбей всех троих "
        "соперников, чтобы победить.",
        "Это твоё здоровье, монеты, атака (АТК) и защита (ЗАЩ). Игрок, у которого здоровье "
        "дошло до 0, выбывает.",
        "Нажми БРОСОК, чтобы бросить кубик и пойти. Купи свободную клетку за 15 монет или улучши "
        "свою, затем нажми КОНЕЦ ХОДА. Купи или улучши дважды, чтобы продолжить.",
        "Твои клетки приносят монеты каждый раз, когда ты заканчиваешь ход. Чужая клетка отнимает "
        "здоровье, своя лечит. Встань к соперникам, чтобы сразиться.",
        "Используй бусты по порядку:\nМОНЕТЫ: сразу 200 монет.\nТОРНАДО: круг по полю, 50 урона "
        "каждому сопернику.\nЛЁД: нажми на клетку последнего соперника, 30 урона всем на ней."};
    m.lessons_text.clear();
    for (int k = 0; k < 5; ++k) {
        // The last lesson has the window to itself: its stage shows no next button.
        const bool alone = k == 4;
        Text& t =
            label(s, window, "text_" + std::to_string(k),
                  {alone ? 0.0f : -140.0f, 0, alone ? 980.0f : 720.0f, 270}, eng[k], rus[k], 36);
        t.color = {0.1f, 0.1f, 0.15f, 1};
        m.lessons_text.push_back(&hidden(t.object()));
    }
    // Cursor 0 points at the human's card along the top, cursor 1 at the roll button. The
    // pointer's tip is its top left corner: cursor 1 hangs under the roll button with its tip on
    // it, clear of the buy and continue buttons beside it.
    m.lessons_kursor.clear();
    const box cursor_at[2] = {{0, 295, 90, 90, {0.125f, 0}}, {0, -115, 90, 90, bottom}};
    for (int k = 0; k < 2; ++k)
        m.lessons_kursor.push_back(
            &hidden(image(s, canvas, "kursor_" + std::to_string(k), cursor_at[k], "cursor")));
    m.windows_lessons = &window;
    m.button_lessons = &hidden(button(s, window, "button_lessons", {-150, 0, 260, 130, {1, 0.5f}},
                                      st, "button_lessons", "NEXT", "ДАЛЕЕ", look(go_color)));
}

void build_lose_panel(Scene& s, Object& canvas, stats& st) {
    Object& lose = panel(s, canvas, "lose_panel", {0.25f, 0.05f, 0.05f, 0.92f});
    label(s, lose, "title", {0, -300, 900, 120}, "DEFEAT", "ПОРАЖЕНИЕ", 96);
    exit_buttons(s, lose, st, {Exit::restart, Exit::home});
    st.lose_panel = &lose;
}

// Stars for how few steps the match took, the case a first win pays, the match's statistics.
// The tutorial's win pays every time, so its panel leads only home: a restart there would be a
// case and 25 diamonds a minute.
void build_win_panel(Scene& s, Object& canvas, const LevelData& level, stats& st) {
    Object& win = panel(s, canvas, "win_panel", {0.05f, 0.15f, 0.25f, 0.92f});
    label(s, win, "title", {0, -500, 900, 120}, "VICTORY", "ПОБЕДА", 96);
    st.win_stars.clear();
    for (int i = 0; i < 3; ++i)
        st.win_stars.push_back(&hidden(image(s, win, "star_" + std::to_string(i + 1),
                                             {-200 + 200.0f * float(i), -300, 160, 160}, "star")));
    Object& cases = ui_box(s, win, "cases", {0, 0, 600, 300});
    // win_cases_part::caption, hidden on a repeated win, which pays nothing.
    label(s, cases, "caption", {0, -120, 900, 60}, "+25 DIAMONDS AND A NEW CASE!",
          "+25 АЛМАЗОВ И НОВЫЙ КЕЙС!", 40);
    st.cases_UI_.clear();
    for (int n = 1; n <= 4; ++n)
        st.cases_UI_.push_back(&hidden(image(s, cases, "case_" + std::to_string(n),
                                             {0, 30, 220, 220}, "case_" + std::to_string(n))));
    for (int i = 0; i < 3; ++i)
        st.info2[size_t(i)] = &value_text(s, win, "info_" + std::to_string(i),
                                          {0, 250 + 60.0f * float(i), 800, 50}, 40);
    if (level.lossons)
        exit_buttons(s, win, st, {Exit::home});
    else
        exit_buttons(s, win, st, {Exit::restart, Exit::home, Exit::next});
    st.win_panel = &win;
}

// The pause window: resume, the exits, and everyone's coins, each named and marked as coins.
void build_pause_window(Scene& s, Object& canvas, const LevelData& level, stats& st) {
    Object& pause = panel(s, canvas, "pause_window", {0.05f, 0.05f, 0.1f, 0.85f});
    label(s, pause, "title", {0, -400, 900, 120}, "PAUSE", "ПАУЗА", 80);
    back(button(s, pause, "resume", {0, 300, button_w, button_h}, st, "btn_pause", "RESUME",
                "ПРОДОЛЖИТЬ", look(go_color)));
    exit_buttons(s, pause, st, {Exit::restart, Exit::home});
    for (int p = 0; p < 4; ++p) {
        const float y = -150 + 80.0f * float(p);
        player_name(s, pause, "who_" + std::to_string(p), {-120, y, 300, 60}, p, level.id_pers, 44);
        image(s, pause, "coin_" + std::to_string(p), {70, y, 50, 50}, "icon_coins");
        st.UI_money2[size_t(p)] =
            &value_text(s, pause, "coins_" + std::to_string(p), {170, y, 160, 60}, 44);
    }
    st.pause_windows = &pause;
}

// The sounds of the events the Parts leave to the scene: templates the match's code spawns, and
// the end panels' jingles, which play as the panel shows.
void build_event_sounds(Scene& s, stats& st) {
    st.audio_dice = &sound_template(s, "audio_dice", "dice", 1);
    st.audio_step = &sound_template(s, "audio_step", "step", 1);
    st.audio_capture = &sound_template(s, "audio_capture", "capture", 1);
    st.audio_upgrade = &sound_template(s, "audio_upgrade", "upgrade", 2);
    st.audio_income = &sound_template(s, "audio_income", "coins", 1);
    st.audio_knockout = &sound_template(s, "audio_knockout", "knockout", 2);
    SKY_ASSERT(st.win_panel && st.lose_panel, "match scene: the end panels come first");
    s.create("jingle", st.win_panel).add<AudioSource>().clip = "victory";
    s.create("jingle", st.lose_panel).add<AudioSource>().clip = "defeat";
}

// The match controller's starting state: the level's values, the pawns and the templates.
void wire_match(stats& st, const LevelData& level, const Board& board, const Templates& prefabs,
                const Pawns& pawns) {
    const size_t tiles = level.tiles.size();
    st.id_LVL = level.id_LVL;
    st.pers = &pawns.human;
    st.id_pers = level.id_pers;
    st.kolvo = level.kolvo;
    st.sunduk = std::vector<bool>(tiles);
    st.zahvat_lvl = board.levels;
    st.zahvat_type = board.owners;
    st.numbers_players = std::vector<int>(tiles);
    for (const PawnStart& w : level.pawns) ++st.numbers_players[size_t(w.tile)];
    st.step = level.step;
    st.sunduk_prefab = &prefabs.chest;
    for (size_t p = 0; p < 4; ++p) {
        st.players_hp[p] = level.hp[p];
        st.players_hp_max[p] = level.hp[p];
        st.players_money[p] = level.money[p];
        st.players_damage[p] = level.damage[p];
        st.players_armour[p] = level.armour[p];
    }
    st.all_players = pawns.all;
    st.prefab_plus = &prefabs.plus;
    st.prefab_minus = &prefabs.minus;
    st.script_g = &pawns.fallen;
    if (level.lossons) {
        st.tornado_count = level.boosts[0];
        st.ice_count = level.boosts[1];
        st.money_boost = level.boosts[2];
    }
    st.who_go = level.who_go;
}

}  // namespace

bool build_match_scene(Scene& s, const LevelData& level, std::string& why) {
    if (!check_level(level, why)) return false;
    const Eye eye = build_camera(s, level);
    build_ground(s, level);
    build_scenery(s, level);
    const Board board = build_board(s, level);
    build_die(s, level, eye.st);
    const Templates prefabs = build_templates(s);
    const Pawns pawns = build_pawns(s, level, board);
    const std::vector<Object*> music = build_music(s);
    main& m = add_human_controller(level, eye, board, prefabs, pawns, music);
    add_opponent_controllers(level, eye, prefabs, pawns);

    Object& canvas = ui_layer(s, nullptr, "Canvas");
    build_turn_controls(s, canvas, m, eye.st);
    build_player_cards(s, canvas, level, eye.st);
    build_effects(s, canvas, eye, eye.st);
    build_boosts(s, canvas, m, eye.st);
    build_pause_button(s, canvas, eye.st);
    build_boost_wait(s, canvas, m, eye.st);
    if (level.lossons) build_lessons(s, canvas, m, eye.st);
    build_lose_panel(s, canvas, eye.st);
    build_win_panel(s, canvas, level, eye.st);
    build_event_sounds(s, eye.st);
    build_pause_window(s, canvas, level, eye.st);
    eye.st.clouds = &build_clouds(s, canvas);
    arrange_wide_match(s, canvas, level.lossons);

    wire_match(eye.st, level, board, prefabs, pawns);
    eye.object.get<board_view>()->pawns = pawns.all;  // the camera leans towards a walking one
    eye.object.add<match_save>();  // last, so it sees each frame as stats left it
    return true;
}

LevelData qa_level() {
    LevelData q;
    q.file = "qa";
    q.theme = "meadow";
    q.id_LVL = 1;
    // A 6 x 4 rectangle walked in 20 unit steps, centred on the origin.
    const glm::vec3 corner[4] = {{0, 0, 0}, {6, 0, 0}, {6, 0, 4}, {0, 0, 4}};
    for (int side = 0; side < 4; ++side) {
        glm::vec3 from = corner[side], to = corner[(side + 1) % 4];
        int steps = int(std::lround(glm::length(to - from)));
        for (int i = 0; i < steps; ++i)
            q.tiles.push_back(from + (to - from) * (float(i) / float(steps)) - glm::vec3(3, 0, 2));
    }
    q.id_pers = 0;
    q.opponent_ids = {1, 2, 3};
    q.who_go = 0;
    q.money = {100, 100, 100, 100};
    q.hp = {100, 100, 100, 100};
    q.damage = {10, 10, 10, 10};
    q.armour = {0, 0, 0, 0};
    q.speed = 0.5f;
    q.speed_rotate = 0;
    q.kolvo = 10;
    q.step = 0;
    return q;
}

}  // namespace sky
