// The menu's and the match's arrangements for a wide screen, applied by screen_shape.
#include "content/wide_layout.h"

#include <cmath>
#include <glm/trigonometric.hpp>
#include <string>
#include <vector>

#include "platform/core/assert.h"
#include "scene_utils/scene_parts.h"
#include "scene_utils/screen_shape.h"

namespace sky {

namespace {

constexpr glm::vec2 top_left{0, 0}, top{0.5f, 0}, top_right{1, 0}, bottom_left{0, 1},
    bottom{0.5f, 1}, bottom_right{1, 1};

// Puts the objects of one scene: `at` is a path under `root`.
struct Arranger {
    Scene& s;
    screen_shape& shape;
    std::string root;

    Object* find(const std::string& at) {
        Object* o = s.find_path(root + at);
        SKY_ASSERT(o, "wide layout: a path that names no object");
        return o;
    }
    void put(const std::string& at, box b) {
        if (Object* o = find(at)) shape.wide_centred(*o, b.anchor, {b.x, b.y}, {b.w, b.h});
    }
    void place(const std::string& at, glm::vec3 position, float scale) {
        if (Object* o = find(at)) shape.wide_place(*o, position, scale);
    }
};

// ---- The menu ----

// The menu's camera sees 1080 rows of the wide reference at the plane z = 0 (60 degrees from
// 6 units away), so a model stands where its UI row and column say and keeps its size in UI
// pixels when it grows by as much as the rows shrank from the upright reference.
constexpr float world_per_pixel = 6.0f * 0.57735027f / 540.0f;  // 6 tan(30 degrees) / 540
constexpr float model_growth = 1920.0f / 1080.0f;

// A point of the plane z = 0 by its offset in wide reference pixels from the screen's middle.
glm::vec3 world_at(float x, float y) {
    return {x * world_per_pixel, 1.2f - y * world_per_pixel, 0};
}

// The panels' common frame: the title at the top left, the way back beside it, the counters of
// the top bar at the top right.
void panel_frame(Arranger& a, const char* panel, bool closes = true) {
    a.put(std::string(panel) + "/title", {-300, -470, 700, 110});
    if (closes) a.put(std::string(panel) + "/close", {-790, -470, 300, 130});
}

// The title, the daily reward and the advert button on the left, the hero in the middle and the
// menu's buttons in a column on the right.
void main_menu(Arranger& a) {
    a.put("/main_menu/title", {-590, -390, 700, 160});
    const std::string daily = "/main_menu/daily_and_services/daily/deily_UI";
    a.put(daily, {-590, -130, 700, 300});
    for (int k = 1; k <= 4; ++k)
        a.put(daily + "/case_" + std::to_string(k), {0, 10, 140, 140, {0.14f, 0.5f}});
    a.put(daily + "/hours_text", {0, 0, 420, 60, {0.62f, 0.4f}});
    a.put(daily + "/claim", {0, 0, 300, 130, {0.62f, 0.75f}});
    a.put("/main_menu/daily_and_services/ads/ads_button", {-590, 140, 560, 130});
    // The hero's feet 330 rows below the middle, between the left column and the buttons.
    constexpr float hero_scale = 0.85f * model_growth;
    glm::vec3 feet = world_at(90, 330);
    a.place("/main_menu/hero", feet - glm::vec3(0, 0.1f * hero_scale, 0), hero_scale);
    a.put("/main_menu/play", {680, -280, 520, 150});
    a.put("/main_menu/inventory", {680, -110, 520, 130});
    a.put("/main_menu/store", {680, 50, 520, 130});
    a.put("/main_menu/store/cases_waiting", {230, -50, 80, 80});
    a.put("/main_menu/settings", {550, 210, 250, 130});
    a.put("/main_menu/quest", {810, 210, 250, 130});
    a.put("/main_menu/continue", {680, 370, 520, 130});
    a.put("/main_menu/records", {100, -465, 250, 130});
    a.put("/top_bar/star_icon", {300, 0, 80, 80});
    a.put("/top_bar/stars", {450, 0, 200, 80});
    a.put("/top_bar/diamond_icon", {630, 0, 80, 80});
    a.put("/top_bar/diamonds", {780, 0, 200, 80});
}

// The skins on the left, the weapons on the right, the character's statistics over both.
void inventory(Arranger& a) {
    panel_frame(a, "/inventory");
    a.put("/inventory/character", {0, -390, 600, 60});
    for (int k = 0; k < 3; ++k)
        a.put("/inventory/stat_" + std::to_string(k), {-330 + 330.0f * float(k), -330, 330, 60});
    for (int side = 0; side < 2; ++side) {
        const float x = side ? 480.0f : -480.0f;
        const std::string at = side ? "/inventory/weapon_browser" : "/inventory/skin_browser";
        a.put(at, {x, 110, 940, 640});
        a.put(at + "/back", {-400, -40, 130, 130});
        a.put(at + "/next", {400, -40, 130, 130});
        // The model's middle 30 rows over the browser's, as upright.
        const float scale = (side ? 0.55f : 0.5f) * model_growth;
        const float middle = side ? 0.6f : 1.04f;
        a.place(at + "/models", world_at(x, 80) - glm::vec3(0, scale * middle, 0), scale);
    }
    a.put("/inventory/owned_only", {-790, 470, 300, 130});
    a.put("/inventory/upgrade/button", {790, 470, 300, 130});
}

// The cases on the left, the boosts on the right.
void store(Arranger& a) {
    panel_frame(a, "/store");
    for (int k = 0; k < 7; ++k) {
        const bool boost = k >= 4;
        const int row = boost ? k - 4 : k;
        const std::string at =
            "/store/" + std::string(boost ? "boost_" : "case_") + std::to_string(row + 1);
        a.put(at, {boost ? 480.0f : -480.0f, -250 + 170.0f * float(row), 940, 150});
        a.put(at + "/look", {-410, 0, 120, 120});
        a.put(at + "/name", {-190, -30, 300, 60});
        a.put(at + "/count", {-190, 35, 200, 60});
        if (boost) {
            a.put(at + "/buy", {270, 0, 340, 130});
        } else {
            a.put(at + "/buy", {110, 0, 240, 130});
            a.put(at + "/open", {350, 0, 200, 130});
        }
    }
}

// The language and the music on the left, the social pages and the game's own settings on the
// right.
void settings(Arranger& a) {
    panel_frame(a, "/settings");
    a.put("/settings/language", {-480, -330, 600, 70});
    a.put("/settings/english", {-700, -200, 400, 130});
    a.put("/settings/russian", {-260, -200, 400, 130});
    a.put("/settings/music", {-480, 0, 600, 70});
    a.put("/settings/music_off", {-480, 130, 400, 130});
    a.put("/settings/music_on", {-480, 130, 400, 130});
    a.put("/settings/follow", {480, -330, 700, 70});
    a.put("/settings/vk", {260, -200, 400, 130});
    a.put("/settings/instagram", {700, -200, 400, 130});
    a.put("/settings/speed", {480, 0, 600, 70});
    a.put("/settings/game_speed", {480, 130, 640, 130});
    a.put("/settings/effects", {480, 280, 640, 130});
    a.put("/settings/camera", {480, 430, 640, 130});
}

// Three rows of ten.
void level_list(Arranger& a) {
    panel_frame(a, "/lvl_list");
    for (int n = 1; n <= 30; ++n) {
        const int col = (n - 1) % 10, row = (n - 1) / 10;
        a.put("/lvl_list/level_" + std::to_string(n),
              {-855 + 190.0f * float(col), -250 + 220.0f * float(row), 170, 170});
    }
}

// The case on the left, the card in the middle between the skin and the weapon it goes to, the
// button and the count under it.
void case_panel(Arranger& a) {
    panel_frame(a, "/panel_case", false);
    a.put("/panel_case/title", {0, -470, 800, 110});
    for (int k = 1; k <= 4; ++k)
        a.put("/panel_case/case_" + std::to_string(k), {-700, -20, 360, 300});
    for (int c = 0; c < 10; ++c) a.put("/panel_case/card_" + std::to_string(c), {0, -20, 420, 560});
    constexpr float scale = 0.55f * model_growth;
    a.place("/panel_case/skins", world_at(-380, -20) - glm::vec3(0, scale * 1.04f, 0), scale);
    a.place("/panel_case/weapons", world_at(380, -20) - glm::vec3(0, scale * 0.6f, 0), scale);
    a.put("/panel_case/cards_left", {0, 340, 900, 70});
    a.put("/panel_case/card_button", {0, 450, 700, 140});
    a.put("/panel_case/open_all", {560, 450, 300, 140});
}

// The totals on the left, the levels' best wins in three columns on the right.
void records(Arranger& a) {
    panel_frame(a, "/records_panel");
    for (int i = 0; i < 6; ++i)
        a.put("/records_panel/total_" + std::to_string(i),
              {-560, -300 + 80.0f * float(i), 700, 70});
    a.put("/records_panel/best", {420, -360, 900, 70});
    a.put("/records_panel/no_levels", {420, -280, 900, 52});
    for (int n = 1; n <= 30; ++n) {
        const int col = (n - 1) / 10, row = (n - 1) % 10;
        a.put("/records_panel/level_" + std::to_string(n),
              {140 + 280.0f * float(col), -280 + 56.0f * float(row), 270, 52});
    }
}

// The skin and its arrows on the left, the weapon and its arrows on the right.
void upgrade(Arranger& a) {
    a.put("/upgrade/title", {0, -470, 800, 110});
    constexpr float scale = 0.7f * model_growth;
    a.place("/upgrade/skins", world_at(-480, -100) - glm::vec3(0, scale * 1.04f, 0), scale);
    a.place("/upgrade/weapons", world_at(480, -100) - glm::vec3(0, scale * 0.6f, 0), scale);
    a.put("/upgrade/skin_left", {-760, -100, 130, 130});
    a.put("/upgrade/skin_right", {-200, -100, 130, 130});
    a.put("/upgrade/weapon_left", {200, -100, 130, 130});
    a.put("/upgrade/weapon_right", {760, -100, 130, 130});
    a.put("/upgrade/skin_level", {-480, 160, 400, 60});
    a.put("/upgrade/skin_level_value", {-480, 230, 200, 70});
    a.put("/upgrade/weapon_level", {480, 160, 400, 60});
    a.put("/upgrade/weapon_level_value", {480, 230, 200, 70});
    for (int k = 0; k < 3; ++k)
        a.put("/upgrade/stat_" + std::to_string(k), {-330 + 330.0f * float(k), 330, 330, 60});
    a.put("/upgrade/close", {0, 450, 500, 130});
}

// ---- The match ----

// The player cards two by two at the top of the left column with the statistics under them and
// the boosts at its foot; the pause button, the die and the turn's buttons in the right column.
void hud(Arranger& a) {
    for (int p = 0; p < 4; ++p)
        a.put("/hud/player_" + std::to_string(p),
              {140 + 265.0f * float(p % 2), 135 + 250.0f * float(p / 2), 255, 240, top_left});
    a.put("/hud/info_veil", {270, 595, 420, 150, top_left});
    for (int i = 0; i < 3; ++i)
        a.put("/hud/info_" + std::to_string(i), {270, 545 + 50.0f * float(i), 500, 44, top_left});
    const char* boosts[] = {"/tornado", "/ice", "/coins"};
    for (int k = 0; k < 3; ++k)
        a.put(boosts[k], {95 + 185.0f * float(k), -110, 180, 180, bottom_left});
    a.put("/pause", {-115, 95, 150, 130, top_right});
    a.put("/dice", {-270, 420, 180, 180, top_right});
    for (const char* turn : {"/start", "/continue"})
        a.put(turn, {-270, -120, 420, 150, bottom_right});
    for (const char* deal : {"/buy", "/upgrade_0", "/upgrade_1", "/upgrade_2"})
        a.put(deal, {-270, -300, 420, 150, bottom_right});
    // The waits' prompts over the board's top edge.
    a.put("/ice_prompt", {0, 70, 880, 110, top});
    a.put("/ice_prompt/text", {0, -17, 860, 60});
    a.put("/ice_prompt/keys", {0, 32, 860, 40});
    a.put("/tornado_hint", {0, 70, 600, 90, top});
}

// Under the board, between the columns; the cursors at the human's card and the roll button.
void lessons(Arranger& a) {
    a.put("/windows_lessons", {0, -160, 800, 290, bottom});
    for (int k = 0; k < 5; ++k)
        a.put("/windows_lessons/text_" + std::to_string(k),
              k == 4 ? box{0, 0, 780, 270} : box{-150, 0, 480, 270});
    a.put("/kursor_0", {140, 290, 90, 90, top_left});
    a.put("/kursor_1", {-425, -45, 90, 90, bottom_right});
}

// The exits along the foot of a panel, lower than upright as the screen is shorter; a panel
// shows some of them, in this order.
void exits(Arranger& a, const std::string& panel) {
    std::vector<Object*> shown;
    for (const char* name : {"restart", "home", "next"})
        if (Object* o = a.s.find_path(a.root + panel + "/" + name)) shown.push_back(o);
    for (size_t i = 0; i < shown.size(); ++i) {
        const ExitSlot at = exit_slot(int(i), int(shown.size()));
        a.shape.wide_centred(*shown[i], bottom, {at.x, -150}, {at.w, 150});
    }
}

void end_panels(Arranger& a) {
    exits(a, "/lose_panel");
    a.put("/win_panel/title", {0, -420, 900, 120});
    for (int i = 0; i < 3; ++i)
        a.put("/win_panel/star_" + std::to_string(i + 1),
              {-200 + 200.0f * float(i), -270, 160, 160});
    a.put("/win_panel/cases", {-420, 60, 600, 300});
    for (int i = 0; i < 3; ++i)
        a.put("/win_panel/info_" + std::to_string(i), {460, -20 + 60.0f * float(i), 800, 50});
    exits(a, "/win_panel");
    a.put("/pause_window/title", {0, -420, 900, 120});
    for (int p = 0; p < 4; ++p) {
        const float y = -250 + 70.0f * float(p);
        a.put("/pause_window/who_" + std::to_string(p), {-120, y, 300, 60});
        a.put("/pause_window/coin_" + std::to_string(p), {70, y, 50, 50});
        a.put("/pause_window/coins_" + std::to_string(p), {170, y, 160, 60});
    }
    a.put("/pause_window/resume", {0, 150, 420, 150});
    exits(a, "/pause_window");
}

}  // namespace

void arrange_wide_menu(Scene& s, Object& ui, Object& camera) {
    auto& shape = ui.add<screen_shape>();
    // A wide screen narrower than 16:9 fits the reference by its width: the view widens by as
    // much, as the upright one does below 9:16.
    shape.camera = camera.get<Camera>();
    shape.wide_min_horizontal_fov = 2 * glm::degrees(std::atan(0.57735027f * 1920.0f / 1080.0f));
    Arranger a{s, shape, "/ui"};
    main_menu(a);
    inventory(a);
    store(a);
    settings(a);
    level_list(a);
    case_panel(a);
    upgrade(a);
    records(a);
}

void arrange_wide_match(Scene& s, Object& canvas, bool with_lessons) {
    auto& shape = canvas.add<screen_shape>();
    Arranger a{s, shape, "/Canvas"};
    hud(a);
    if (with_lessons) lessons(a);
    end_panels(a);
}

}  // namespace sky
