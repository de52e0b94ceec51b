// The match scene: a board from its level data, and everything else from the templates every
// match shares (tiles, pawns, floating numbers, sounds, buttons, the die and the HUD).
#include "content/match_scene.h"

#include "content/board_view.h"
#include "content/clouds.h"
#include "content/menu_models.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "match/AI.h"
#include "match/board.h"
#include "match/main.h"
#include "match/stats.h"
#include "match/tornado.h"
#include "platform/ui/widgets.h"
#include "scene_utils/lung.h"
#include "scene_utils/music_sound.h"
#include "scene_utils/remove_time.h"
#include "scene_utils/rotate_sc.h"

namespace sky {

namespace {

constexpr int slot_count = 4;
constexpr int weapon_children = 18;  // weapon w is child 17 - w

// Player colours; the owner textures add a pattern so that owners differ without colour too.
constexpr glm::vec3 player_color[4] = {
    {0.86f, 0.20f, 0.18f}, {0.20f, 0.42f, 0.90f}, {0.22f, 0.70f, 0.30f}, {0.95f, 0.78f, 0.15f}};
const char* const owner_texture[5] = {"owner_red_stripes", "owner_blue_dots", "owner_green_checks",
                                      "owner_yellow_waves", "owner_neutral"};

glm::vec3 theme_ground(const std::string& theme) {
    if (theme == "desert") return {0.85f, 0.74f, 0.48f};
    if (theme == "ocean") return {0.16f, 0.45f, 0.70f};
    if (theme == "snow") return {0.92f, 0.95f, 0.98f};
    if (theme == "night") return {0.10f, 0.12f, 0.22f};
    if (theme == "lava") return {0.35f, 0.10f, 0.06f};
    return {0.40f, 0.70f, 0.32f};  // meadow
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

// A board tile with its eight children and a collider tagged "stand".
Object& make_tile(Scene& s, Object& board, std::string name, glm::vec3 at, bool closing) {
    Object& tile = s.create(std::move(name), &board);
    tile.local_position = at;
    // The closing element stands where tile 0 stands: it neither shows nor takes taps, so tile 0
    // is what the player sees and picks there.
    if (!closing) {
        tile.tag = "stand";
        auto& r = tile.add<MeshRenderer>();
        r.mesh = "plane";
        r.color = glm::vec3(0.95f);
        r.texture = {owner_texture[4]};
        auto& box = tile.add<BoxCollider>();
        box.center = {0, -0.1f, 0};
        box.size = {0.9f, 0.2f, 0.9f};
    }
    for (int i = 1; i <= 3; ++i) {
        Object& marker = model(s, "level_" + std::to_string(i), &tile, "cone",
                               glm::vec3(0.9f, 0.75f, 0.2f), {-0.38f, 0.1f * float(i), 0.38f});
        marker.local_scale = glm::vec3(0.12f + 0.04f * float(i));
        marker.set_active(false);
    }
    Object& slots = s.create("slots", &tile);
    const glm::vec3 spot[slot_count] = {
        {-0.22f, 0, -0.22f}, {0.22f, 0, 0.22f}, {0.22f, 0, -0.22f}, {-0.22f, 0, 0.22f}};
    for (int k = 0; k < slot_count; ++k)
        s.create("slot_" + std::to_string(k), &slots).local_position = spot[k];
    s.create("occupants", &tile);
    Object& ice = model(s, "ice_hit", &tile, "sphere", {0.6f, 0.85f, 1.0f}, {0, 0.4f, 0});
    ice.local_scale = glm::vec3(0.8f);
    ice.add<remove_time>().remove_t = 1;  // the strike's flash switches itself off
    ice.set_active(false);
    Object& aim = model(s, "ice_target", &tile, "plane", {0.5f, 0.8f, 1.0f}, {0, 0.02f, 0});
    aim.local_scale = glm::vec3(1.05f);
    aim.set_active(false);
    Object& dest = model(s, "destination", &tile, "cylinder", {1.0f, 1.0f, 1.0f}, {0, 0.03f, 0});
    dest.local_scale = {0.8f, 0.02f, 0.8f};
    dest.set_active(false);
    return tile;
}

// A pawn: body with the animated model, a shadow, the turn marker, the floating-number anchor
// and the elimination effect.
Object& make_pawn(Scene& s, std::string name, Object* parent, glm::vec3 at, int player) {
    Object& pawn = s.create(std::move(name), parent);
    pawn.local_position = at;
    Object& body = s.create("body", &pawn);
    Object& figure = model(s, "model", &body, "capsule", player_color[player], {0, 0.45f, 0});
    figure.local_scale = {0.3f, 0.45f, 0.3f};
    figure.add<Animator>();
    Object& shadow = model(s, "shadow", &pawn, "plane", glm::vec3(0.1f), {0, 0.01f, 0});
    shadow.local_scale = glm::vec3(0.35f);
    Object& marker = model(s, "turn_marker", &pawn, "cone", glm::vec3(1.0f), {0, 1.25f, 0});
    marker.local_scale = glm::vec3(0.2f);
    marker.local_rotation = euler({180, 0, 0});
    marker.set_active(false);
    s.create("numbers", &pawn).local_position = {0, 1.5f, 0};
    // A dark ring on the ground where the pawn fell, under it rather than over it.
    Object& fall = model(s, "elimination", &pawn, "cylinder", {0.2f, 0.2f, 0.22f}, {0, 0.02f, 0});
    fall.local_scale = {0.75f, 0.03f, 0.75f};
    fall.set_active(false);
    return pawn;
}

// The human's model holders: every skin at child id, every weapon at child 17 - id (children 0
// and 1 hold none), all inactive until the match shows the chosen ones.
Object& make_skin_holder(Scene& s, Object& body) {
    Object& holder = s.create("skin", &body);
    holder.local_scale = glm::vec3(0.5f);
    for (int id = 0; id < skin_models; ++id) build_skin_model(s, id, &holder).set_active(false);
    return holder;
}

Object& make_weapon_holder(Scene& s, Object& body) {
    Object& holder = s.create("weapon", &body);
    holder.local_position = {0.3f, 0.3f, 0.1f};
    holder.local_scale = glm::vec3(0.45f);
    for (int i = 0; i < weapon_children; ++i) {
        int id = weapon_children - 1 - i;
        Object& m = id < weapon_models ? build_weapon_model(s, id, &holder)
                                       : s.create("no_weapon_" + std::to_string(i), &holder);
        m.set_active(false);
    }
    return holder;
}

// The tornado: a spinning funnel that walks one lap of the board.
Object& make_tornado(Scene& s) {
    Object& o = s.create_template("tornado");
    auto& t = o.add<tornado>();
    t._speed = 0.12f;
    Object& funnel = model(s, "funnel", &o, "cone", {0.75f, 0.8f, 0.85f}, {0, 0.6f, 0});
    funnel.local_scale = {0.6f, 1.2f, 0.6f};
    funnel.local_rotation = euler({180, 0, 0});
    auto& spin = funnel.add<rotate_sc>();
    spin._speed_rotate = 8;
    spin.y = true;
    auto& a = o.add<AudioSource>();
    a.clip = "tornado";
    a.loop = true;
    return o;
}

// A floating number: a 3D text that faces the camera and removes itself after a second.
Object& make_floating_number(Scene& s, const char* name, const char* text) {
    Object& o = s.create_template(name);
    auto& t = o.add<Text3D>();
    t.text = text;
    t.font_size = 0.5f;
    o.add<rotate_sc>().rotate = false;
    auto& gone = o.add<remove_time>();
    gone.remove_t = 1;
    gone.dest = true;
    return o;
}

// A sound whose copy plays once and removes itself.
Object& make_sound(Scene& s, const char* name, const char* clip) {
    Object& o = s.create_template(name);
    auto& a = o.add<AudioSource>();
    a.clip = clip;
    a.play_on_awake = true;
    auto& gone = o.add<remove_time>();
    gone.remove_t = 2;
    gone.dest = true;
    return o;
}

// ---- UI (1080x1920 reference, offsets from the anchor, y down) ----

Text& text_at(Scene& s, Object& parent, std::string name, glm::vec2 centre, glm::vec2 size,
              float font = 40, glm::vec2 anchor = {0.5f, 0.5f}) {
    Object& o = s.create(std::move(name), &parent);
    add_centred(o, anchor, centre, size);
    auto& t = o.add<Text>();
    t.font_size = font;
    return t;
}

// A text the player reads, in English and Russian.
Text& label(Scene& s, Object& parent, std::string name, glm::vec2 centre, glm::vec2 size,
            const char* eng, const char* rus, float font = 44) {
    Object& o = s.create(std::move(name), &parent);
    add_centred(o, {0.5f, 0.5f}, centre, size);
    return add_label(o, eng, rus, font);
}

Object& button(Scene& s, Object& parent, std::string name, glm::vec2 anchor, glm::vec2 centre,
               Component& target, const char* method, const char* eng, const char* rus,
               glm::vec4 color, glm::vec2 size = {420, 150}) {
    Object& o = s.create(std::move(name), &parent);
    add_centred(o, anchor, centre, size, color);
    auto& b = o.add<Button>();
    b.target = &target;
    b.method = method;
    label(s, o, "label", {0, 0}, size - glm::vec2(20), eng, rus, 48);
    o.set_active(false);
    return o;
}

// Two texts on top of each other (a shadow under the face), as the die and boost counts use.
Text& doubled_text(Scene& s, Object& parent, std::string name, glm::vec2 anchor, glm::vec2 centre,
                   glm::vec2 size, float font) {
    Object& o = s.create(std::move(name), &parent);
    add_centred(o, anchor, centre, size);
    auto& shadow = o.add<Text>();
    shadow.font_size = font;
    shadow.color = {0, 0, 0, 0.6f};
    text_at(s, o, "face", {-4, -4}, size, font);
    return shadow;
}

// A boost button in the row above the roll and continue buttons, clear of the board.
Object& boost_widget(Scene& s, Object& parent, const char* name, float x, Component& target,
                     const char* method, const char* eng, const char* rus, const char* picture) {
    Object& w = s.create(name, &parent);
    add_centred(w, {0.5f, 1}, {x, -430}, {180, 180}, {0.15f, 0.2f, 0.35f, 0.9f});
    auto& b = w.add<Button>();
    b.target = &target;
    b.method = method;
    // The picture hangs under the name; the children are in the order of boost_part.
    Text& name_text = label(s, w, "icon", {0, 50}, {176, 50}, eng, rus, 30);
    Object& look = s.create("picture", &name_text.object());
    add_centred(look, {0.5f, 0.5f}, {0, -75}, {90, 90});
    look.add<Image>().sprite = picture;
    Object& cooldown = s.create("cooldown", &w);
    add_fill(cooldown, {0, 0, 0, 0.6f});
    cooldown.set_active(false);
    Object& count = s.create("count", &w);
    add_centred(count, {1, 0}, {-25, 25}, {60, 60}, {0.9f, 0.3f, 0.2f, 1.0f});
    doubled_text(s, count, "text", {0.5f, 0.5f}, {0, 0}, {60, 60}, 34);
    w.set_active(false);
    return w;
}

Object& panel(Scene& s, Object& parent, std::string name, glm::vec4 color) {
    Object& p = s.create(std::move(name), &parent);
    add_fill(p, color).blocks_pointer = true;
    p.set_active(false);
    return p;
}

// The exits at the foot of a panel: restart and home, and next level on the win panel. Three
// of them share the width of a phone held upright.
void exit_buttons(Scene& s, Object& panel, stats& st, bool next) {
    const glm::vec4 color{0.22f, 0.47f, 0.88f, 1.0f};
    const glm::vec2 size = next ? glm::vec2(320, 150) : glm::vec2(420, 150);
    const float x = next ? -350 : -230, gap = next ? 350 : 460;
    button(s, panel, "restart", {0.5f, 1}, {x, -250}, st, "restart_lvl", "RESTART", "ЗАНОВО", color,
           size)
        .set_active(true);
    button(s, panel, "home", {0.5f, 1}, {x + gap, -250}, st, "return_home", "MENU", "МЕНЮ", color,
           size)
        .set_active(true);
    if (next)
        button(s, panel, "next", {0.5f, 1}, {x + 2 * gap, -250}, st, "next_lvl", "NEXT", "ДАЛЕЕ",
               {0.20f, 0.68f, 0.32f, 1.0f}, size)
            .set_active(true);
}

// The tutorial's lesson window: five texts, two cursors and the next button. The window is a
// strip between the board and the boost row, so it hides neither the board (whose tiles the ice
// strike is aimed at) nor the buttons it talks about, and takes the pointer only over itself.
void build_lessons(Scene& s, Object& canvas, main& m, stats& st) {
    Object& window = s.create("windows_lessons", &canvas);
    add_centred(window, {0.5f, 1}, {0, -680}, {1040, 290}, {0.98f, 0.95f, 0.85f, 0.96f})
        .blocks_pointer = true;
    window.set_active(false);
    const char* eng[5] = {
        "Welcome to Skyloop! Four players walk round a loop of tiles. Knock out all three rivals "
        "to win.",
        "These are your hit points, coins, attack and armour. A player whose hit points reach 0 "
        "is out.",
        "Press ROLL to throw the die and walk. Buy a free tile for 15 coins or upgrade your own, "
        "then press CONTINUE. Buy or upgrade twice to go on.",
        "Your tiles pay you coins each time you end your turn. A rival's tile costs hit points, "
        "your own heals you. Land where rivals stand to fight them.",
        "Now use your boosts! TORNADO hits every rival on the board, ICE strikes the tile you "
        "tap, COINS gives 200. Knock the rivals out!"};
    const char* rus[5] = {
        "Добро пожаловать в Skyloop! Четыре игрока ходят по кругу из клеток. Выбей всех троих "
        "соперников, чтобы победить.",
        "Это твоё здоровье, монеты, атака и броня. Игрок, у которого здоровье дошло до 0, "
        "выбывает.",
        "Нажми БРОСОК, чтобы бросить кубик и пойти. Купи свободную клетку за 15 монет или улучши "
        "свою, затем нажми КОНЕЦ ХОДА. Купи или улучши дважды, чтобы продолжить.",
        "Твои клетки приносят монеты каждый раз, когда ты заканчиваешь ход. Чужая клетка отнимает "
        "здоровье, своя лечит. Встань к соперникам, чтобы сразиться.",
        "Теперь используй бусты! ТОРНАДО бьёт всех соперников на поле, ЛЁД бьёт клетку, на "
        "которую нажмёшь, МОНЕТЫ дают 200. Выбей соперников!"};
    m.lessons_text.clear();
    for (int k = 0; k < 5; ++k) {
        // The last lesson has the window to itself: its stage shows no next button.
        const bool alone = k == 4;
        Text& t = label(s, window, "text_" + std::to_string(k), {alone ? 0.0f : -140.0f, 0},
                        {alone ? 980.0f : 720.0f, 270}, eng[k], rus[k], 36);
        t.color = {0.1f, 0.1f, 0.15f, 1};
        t.object().set_active(false);
        m.lessons_text.push_back(&t.object());
    }
    // Cursor 0 points at the human's card along the top, cursor 1 at the roll button.
    m.lessons_kursor.clear();
    // The pointer's tip is its top left corner: cursor 1 hangs under the roll button with its
    // tip on it, clear of the buy and continue buttons beside it.
    const std::pair<glm::vec2, glm::vec2> cursor_at[2] = {{{0.125f, 0}, {0, 295}},
                                                          {{0.5f, 1}, {0, -115}}};
    for (int k = 0; k < 2; ++k) {
        Object& c = s.create("kursor_" + std::to_string(k), &canvas);
        add_centred(c, cursor_at[k].first, cursor_at[k].second, {90, 90});
        c.add<Image>().sprite = "cursor";
        c.set_active(false);
        m.lessons_kursor.push_back(&c);
    }
    Object& next = button(s, window, "button_lessons", {1, 0.5f}, {-150, 0}, st, "button_lessons",
                          "NEXT", "ДАЛЕЕ", {0.85f, 0.45f, 0.15f, 1.0f}, {260, 130});
    m.windows_lessons = &window;
    m.button_lessons = &next;
}

}  // namespace

std::string build_match_scene(Scene& s, const LevelData& level) {
    if (std::string error; !check_level(level, error)) return error;
    const int tiles = int(level.tiles.size());

    // Camera above and behind the board, looking at its middle.
    glm::vec3 lo = level.tiles[0], hi = level.tiles[0];
    for (glm::vec3 p : level.tiles) lo = glm::min(lo, p), hi = glm::max(hi, p);
    glm::vec3 centre = (lo + hi) * 0.5f;
    float reach = std::max(glm::length(hi - lo) * 0.5f, 3.0f);
    Object& eye = s.create("Main Camera");
    eye.tag = "MainCamera";
    eye.local_position = centre + glm::vec3(0, reach * 1.5f + 2, -reach * 1.3f - 2);
    eye.look_at(centre);
    auto& camera = eye.add<Camera>();
    s.create("camera_fr", &eye).tag = "camera_fr";  // what floating numbers face
    auto& st = eye.add<stats>();
    // The camera then frames the tiles with the pawns standing on them, on whatever screen.
    auto& view = eye.add<board_view>();
    view.camera = &camera;
    for (int k = 0; k < 8; ++k)
        view.corners.push_back({k & 1 ? hi.x + 0.6f : lo.x - 0.6f, k & 2 ? hi.y + 1.4f : lo.y,
                                k & 4 ? hi.z + 0.6f : lo.z - 0.6f});
    if (level.lossons) view.bottom = 840;  // the lesson window sits above the boost row

    // Ground to the horizon, so no edge of it shows on a wide screen.
    Object& ground = model(s, "ground", nullptr, "plane", theme_ground(level.theme),
                           {centre.x, lo.y - 0.05f, centre.z});
    ground.local_scale = glm::vec3(400.0f);

    // The board: destination tiles, then the closing element where tile 0 stands.
    Object& board = s.create("board");
    std::vector<Object*> obj;
    for (int t = 0; t < tiles; ++t)
        obj.push_back(&make_tile(s, board, "tile_" + two_digits(t), level.tiles[size_t(t)], false));
    obj.push_back(&make_tile(s, board, "tile_end", level.tiles[0], true));
    std::vector<Texture> txtures;
    for (const char* name : owner_texture) txtures.push_back({name});
    std::vector<int> owners = level.owners.empty() ? std::vector<int>(size_t(tiles)) : level.owners;
    std::vector<int> levels = level.levels.empty() ? std::vector<int>(size_t(tiles)) : level.levels;
    for (int t = 0; t < tiles; ++t) {
        int o = owners[size_t(t)];
        set_owner_texture(obj, t, txtures[size_t(o == 0 ? 4 : o - 1)]);
        set_level_markers(obj, t, levels[size_t(t)]);
    }

    // Templates.
    Object& plus = make_floating_number(s, "prefab_plus", "+0");
    Object& minus = make_floating_number(s, "prefab_minus", "-0");
    Object& hit_1 = make_sound(s, "audio_hit_1", "hit_1");
    Object& hit_2 = make_sound(s, "audio_hit_2", "hit_2");
    Object& audio_dmg = make_sound(s, "audio_dmg", "tile_damage");
    Object& audio_health = make_sound(s, "audio_health", "tile_heal");
    Object& audio_ship = make_sound(s, "audio_ship", "ice_strike");
    Object& audio_money = make_sound(s, "audio_money", "coins");
    Object& chest = s.create_template("sunduk");
    model(s, "chest", &chest, "box", {0.6f, 0.4f, 0.15f}, {0, 0.15f, 0}).local_scale =
        glm::vec3(0.3f);
    Object& script_g = s.create("script_g");
    Object& tornado_prefab = make_tornado(s);

    // Pawns: opponents stand under their tile's occupants in player order; the human's pawn is
    // attached there by its own first fixed step, after them.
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
        pawns[size_t(p)] = &make_pawn(s, "pawn_" + std::to_string(p), node, at, p);
    }
    {
        int t = level.pawns[size_t(level.id_pers)].tile;
        glm::vec3 at =
            obj[size_t(t)]->child(tile_part::slots)->child(standing[size_t(t)]++ % 4)->position();
        pawns[size_t(level.id_pers)] =
            &make_pawn(s, "pawn_" + std::to_string(level.id_pers), nullptr, at, level.id_pers);
    }
    Object& human = *pawns[size_t(level.id_pers)];
    Object& body = *human.child(pawn_part::body);
    Object& weapons = make_weapon_holder(s, body);
    Object& skins = make_skin_holder(s, body);

    // Music: two tracks, one of which the match switches on.
    std::vector<Object*> music;
    for (int i = 0; i < 2; ++i) {
        Object& m = s.create("music_" + std::to_string(i + 1));
        auto& a = m.add<AudioSource>();
        a.clip = i == 0 ? "music_a" : "music_b";
        a.loop = true;
        m.add<music_sound>();
        m.set_active(false);
        music.push_back(&m);
    }

    // The human's controller.
    auto& m = human.add<main>();
    m.lossons = level.lossons;
    if (level.lossons) m.hod = level.hod;
    m.obj = obj;
    m._speed = level.speed;
    m._speed_rotate = level.speed_rotate;
    const PawnStart& hs = level.pawns[size_t(level.id_pers)];
    m.number_moment = hs.number_moment;
    m.number = hs.number;
    m.krug_moment = hs.krug_moment;
    m.krug = hs.krug;
    m.weapon = &weapons;
    m.skin = &skins;
    m.type = level.id_pers;
    m.txtures = txtures;
    m.cam = &eye;
    m.camer = &camera;
    m.damage = {&hit_1, &hit_2};
    m.audio_dmg = &audio_dmg;
    m.audio_ship = &audio_ship;
    m.audio_health = &audio_health;
    m.audio_money = &audio_money;
    m.music = music;
    m.tornado_prefab = &tornado_prefab;

    // The opponents' controllers.
    for (int id : level.opponent_ids) {
        auto& ai = pawns[size_t(id)]->add<AI>();
        const PawnStart& w = level.pawns[size_t(id)];
        ai.cam = &eye;
        ai.number_moment = w.number_moment;
        ai.number = w.number;
        ai.krug_moment = w.krug_moment;
        ai.krug = w.krug;
        ai._speed_rotate = level.speed_rotate;
        ai._speed = level.speed;
        ai.main_pl = &human;
        ai.id_player = id;
        ai.damage = {&hit_1, &hit_2};
        ai.audio_dmg = &audio_dmg;
        ai.audio_health = &audio_health;
    }

    // The screen.
    Object& canvas = s.create("Canvas");
    add_fill(canvas);
    const glm::vec4 roll_color{0.22f, 0.47f, 0.88f, 1.0f}, go_color{0.85f, 0.45f, 0.15f, 1.0f},
        buy_color{0.20f, 0.68f, 0.32f, 1.0f};
    m.start_but = &button(s, canvas, "start", {0.5f, 1}, {0, -220}, m, "button_start", "ROLL",
                          "БРОСОК", roll_color);
    m.continue_but = &button(s, canvas, "continue", {0.5f, 1}, {250, -220}, m, "button_continue",
                             "CONTINUE", "КОНЕЦ ХОДА", go_color);  // ДАЛЕЕ is the lessons' own
    m.butt_buy = &button(s, canvas, "buy", {0.5f, 1}, {-250, -220}, m, "button_buy", "BUY 15",
                         "КУПИТЬ 15", buy_color);
    const char* upgrade_eng[3] = {"UPGRADE 30", "UPGRADE 50", "UPGRADE 70"};
    const char* upgrade_rus[3] = {"УЛУЧШИТЬ 30", "УЛУЧШИТЬ 50", "УЛУЧШИТЬ 70"};
    m.butt_upgrade.clear();
    for (int k = 0; k < 3; ++k)
        m.butt_upgrade.push_back(&button(s, canvas, "upgrade_" + std::to_string(k), {0.5f, 1},
                                         {-250, -220}, m, "button_update", upgrade_eng[k],
                                         upgrade_rus[k], buy_color));
    // The die shows in the gap between the statistics and the pause button, over no pawn.
    Text& die = doubled_text(s, canvas, "dice", {0.5f, 0}, {170, 345}, {180, 180}, 130);

    // One panel per player along the top: bar, hit points, coins, attack and armour.
    const char* who_eng[4] = {"PLAYER 1", "PLAYER 2", "PLAYER 3", "PLAYER 4"};
    const char* who_rus[4] = {"ИГРОК 1", "ИГРОК 2", "ИГРОК 3", "ИГРОК 4"};
    Object& hud = s.create("hud", &canvas);
    add_fill(hud);
    for (int p = 0; p < 4; ++p) {
        Object& card = s.create("player_" + std::to_string(p), &hud);
        add_centred(card, {0.125f + 0.25f * float(p), 0}, {0, 130}, {255, 240},
                    glm::vec4(player_color[p] * 0.5f, 0.85f));
        if (p == level.id_pers)
            label(s, card, "name", {0, -90}, {240, 50}, "YOU", "ВЫ", 36);
        else
            label(s, card, "name", {0, -90}, {240, 50}, who_eng[p], who_rus[p], 36);
        Object& bar = s.create("hp_bar", &card);
        add_centred(bar, {0.5f, 0.5f}, {0, -40}, {230, 30}, {0.1f, 0.1f, 0.1f, 1});
        st.UI_hp[size_t(p)] = &bar.add<Slider>();
        st.player_HP_UI[size_t(p)] = &text_at(s, card, "hp", {0, -40}, {230, 30}, 28);
        // Coins, attack and armour, each with a sign of what it counts.
        Object& coin = s.create("coin_icon", &card);
        add_centred(coin, {0.5f, 0.5f}, {-55, 10}, {40, 40});
        coin.add<Image>().sprite = "icon_coins";
        st.UI_money[size_t(p)] = &text_at(s, card, "coins", {25, 10}, {120, 44}, 36);
        label(s, card, "attack_caption", {-95, 65}, {64, 44}, "ATK", "АТК", 24);
        Object& attack = s.create("attack", &card);
        add_centred(attack, {0.5f, 0.5f}, {-40, 65}, {70, 44});
        text_at(s, attack, "shadow", {0, 0}, {70, 44}, 32).color = {0, 0, 0, 0.6f};
        text_at(s, attack, "face", {-2, -2}, {70, 44}, 32);
        st.UI_damage[size_t(p)] = &attack;
        label(s, card, "armour_caption", {35, 65}, {64, 44}, "DEF", "ЗАЩ", 24);
        Object& armour = s.create("armour", &card);
        add_centred(armour, {0.5f, 0.5f}, {90, 65}, {70, 44});
        text_at(s, armour, "shadow", {0, 0}, {70, 44}, 32).color = {0, 0, 0, 0.6f};
        text_at(s, armour, "face", {-2, -2}, {70, 44}, 32);
        st.UI_armour[size_t(p)] = &armour;
    }
    for (int i = 0; i < 3; ++i)
        st.info[size_t(i)] = &text_at(s, hud, "info_" + std::to_string(i),
                                      {330, 290 + 50.0f * float(i)}, {500, 44}, 32, {0, 0});

    Object& tornado = boost_widget(s, canvas, "tornado", -200, m, "tornado_but", "TORNADO",
                                   "ТОРНАДО", "boost_tornado");
    Object& ice = boost_widget(s, canvas, "ice", 0, m, "ice_but", "ICE", "ЛЁД", "boost_ice");
    Object& coins =
        boost_widget(s, canvas, "coins", 200, m, "money_but", "COINS", "МОНЕТЫ", "boost_coins");
    Object& pause_button = button(s, canvas, "pause", {1, 0}, {-110, 330}, st, "btn_pause", "II",
                                  "II", {0.2f, 0.2f, 0.3f, 0.9f});
    pause_button.get<UiRect>()->offset_min = {-180, 290};
    pause_button.get<UiRect>()->offset_max = {-40, 370};
    pause_button.set_active(true);
    if (level.lossons) build_lessons(s, canvas, m, st);

    // End-of-match panels and the pause window.
    Object& lose = panel(s, canvas, "lose_panel", {0.25f, 0.05f, 0.05f, 0.92f});
    label(s, lose, "title", {0, -300}, {900, 120}, "DEFEAT", "ПОРАЖЕНИЕ", 96);
    exit_buttons(s, lose, st, false);
    Object& win = panel(s, canvas, "win_panel", {0.05f, 0.15f, 0.25f, 0.92f});
    label(s, win, "title", {0, -500}, {900, 120}, "VICTORY", "ПОБЕДА", 96);
    std::vector<Object*> stars;
    for (int i = 0; i < 3; ++i) {
        Object& star = s.create("star_" + std::to_string(i + 1), &win);
        add_centred(star, {0.5f, 0.5f}, {-200 + 200.0f * float(i), -300}, {160, 160});
        star.add<Image>().sprite = "star";
        star.set_active(false);
        stars.push_back(&star);
    }
    Object& cases = s.create("cases", &win);
    add_centred(cases, {0.5f, 0.5f}, {0, 0}, {600, 300});
    // win_cases_part::caption, hidden on a repeated win, which pays nothing.
    label(s, cases, "caption", {0, -120}, {900, 60}, "+25 DIAMONDS AND A NEW CASE!",
          "+25 АЛМАЗОВ И НОВЫЙ КЕЙС!", 40);
    std::vector<Object*> case_icons;
    for (int n = 1; n <= 4; ++n) {
        Object& icon = s.create("case_" + std::to_string(n), &cases);
        add_centred(icon, {0.5f, 0.5f}, {0, 30}, {220, 220});
        icon.add<Image>().sprite = "case_" + std::to_string(n);
        icon.set_active(false);
        case_icons.push_back(&icon);
    }
    for (int i = 0; i < 3; ++i)
        st.info2[size_t(i)] = &text_at(s, win, "info_" + std::to_string(i),
                                       {0, 250 + 60.0f * float(i)}, {800, 50}, 40);
    exit_buttons(s, win, st, true);
    Object& pause = panel(s, canvas, "pause_window", {0.05f, 0.05f, 0.1f, 0.85f});
    label(s, pause, "title", {0, -400}, {900, 120}, "PAUSE", "ПАУЗА", 80);
    button(s, pause, "resume", {0.5f, 0.5f}, {0, 300}, st, "btn_pause", "RESUME", "ПРОДОЛЖИТЬ",
           go_color)
        .set_active(true);
    exit_buttons(s, pause, st, false);
    // Everyone's coins, each named and marked as coins.
    for (int p = 0; p < 4; ++p) {
        const float y = -150 + 80.0f * float(p);
        if (p == level.id_pers)
            label(s, pause, "who_" + std::to_string(p), {-120, y}, {300, 60}, "YOU", "ВЫ", 44);
        else
            label(s, pause, "who_" + std::to_string(p), {-120, y}, {300, 60}, who_eng[p],
                  who_rus[p], 44);
        Object& coin = s.create("coin_" + std::to_string(p), &pause);
        add_centred(coin, {0.5f, 0.5f}, {70, y}, {50, 50});
        coin.add<Image>().sprite = "icon_coins";
        st.UI_money2[size_t(p)] =
            &text_at(s, pause, "coins_" + std::to_string(p), {170, y}, {160, 60}, 44);
    }
    Animator& cloud_anim = build_clouds(s, canvas);

    // The match controller.
    st.id_LVL = level.id_LVL;
    st.pers = &human;
    st.id_pers = level.id_pers;
    st.kolvo = level.kolvo;
    st.sunduk = std::vector<bool>(size_t(tiles));
    st.zahvat_lvl = levels;
    st.zahvat_type = owners;
    st.numbers_players = std::vector<int>(size_t(tiles));
    for (const PawnStart& w : level.pawns) ++st.numbers_players[size_t(w.tile)];
    st.step = level.step;
    st.sunduk_prefab = &chest;
    for (size_t p = 0; p < 4; ++p) {
        st.players_hp[p] = level.hp[p];
        st.players_hp_max[p] = level.hp[p];
        st.players_money[p] = level.money[p];
        st.players_damage[p] = level.damage[p];
        st.players_armour[p] = level.armour[p];
    }
    st.all_players = pawns;
    st.prefab_plus = &plus;
    st.prefab_minus = &minus;
    st.script_g = &script_g;
    if (level.lossons) {
        st.tornado_count = level.boosts[0];
        st.ice_count = level.boosts[1];
        st.money_boost = level.boosts[2];
    }
    st.UI_tornado = &tornado;
    st.UI_ice = &ice;
    st.UI_money_boost = &coins;
    st.who_go = level.who_go;
    st.dice_ui = &die.object();
    st.lose_panel = &lose;
    st.win_panel = &win;
    st.win_stars = stars;
    st.cases_UI_ = case_icons;
    st.clouds = &cloud_anim;
    st.pause_windows = &pause;
    return "";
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
