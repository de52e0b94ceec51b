// The menu scene: the main menu, its four panels, the case, upgrade, rating and language windows,
// the clouds, and the models of every skin and weapon.
#include <algorithm>
#include <cmath>
#include <string>

#include "content/card_counter.h"
#include "content/case_badge.h"
#include "content/clouds.h"
#include "content/menu_models.h"
#include "content/store_prices.h"
#include "content/wide_layout.h"
#include "daily/daily_panel.h"
#include "menu/button_buy.h"
#include "menu/continue_match.h"
#include "menu/cycle_setting.h"
#include "menu/inventory_filter.h"
#include "menu/load_lvl_but.h"
#include "menu/menu.h"
#include "menu/open_case.h"
#include "menu/rating_panel.h"
#include "menu/records_panel.h"
#include "menu/upgrade_pers.h"
#include "menu/weapon_skin.h"
#include "platform/core/registry.h"
#include "scene_utils/button_close.h"
#include "scene_utils/lung.h"
#include "scene_utils/music_sound.h"
#include "scene_utils/open_panel.h"
#include "scene_utils/press_look.h"
#include "scene_utils/remove_time.h"
#include "scene_utils/scene_parts.h"

namespace sky {

namespace {

constexpr glm::vec4 panel_color{0.08f, 0.10f, 0.18f, 0.96f};
constexpr glm::vec4 card_color{0.95f, 0.92f, 0.80f, 1.0f};
// The menu's buttons: blue, or green where they buy or take; labels fill the face.
constexpr button_look plain{{0.22f, 0.47f, 0.88f, 1.0f}, 44};
constexpr button_look go{{0.20f, 0.68f, 0.32f, 1.0f}, 44};

// A row of models, one per index, all hidden: the components show the one they point at.
std::vector<Object*> models(Scene& s, Object& holder, int count, bool skins) {
    std::vector<Object*> list;
    for (int i = 0; i < count; ++i) {
        Object& m = skins ? build_skin_model(s, i, &holder) : build_weapon_model(s, i, &holder);
        m.set_active(false);
        list.push_back(&m);
    }
    return list;
}

Object& model_holder(Scene& s, Object& parent, std::string name, glm::vec3 at, float scale = 1) {
    Object& h = s.create(std::move(name), &parent);
    h.local_position = at;
    h.local_scale = glm::vec3(scale);
    return h;
}

// Skins are modelled facing +z, away from the menu's camera: turned round, they show their face.
Object& skin_holder(Scene& s, Object& parent, std::string name, glm::vec3 at, float scale = 1) {
    Object& h = model_holder(s, parent, std::move(name), at, scale);
    h.local_rotation = euler({0, 180, 0});
    return h;
}

// The menu's camera stands at (0, 1.2, -6) looking along +z with a vertical field of 60
// degrees on any screen at least as wide as 9:16, where the UI scales with the screen's height
// (and wider on a narrower one, as the UI then does), so a world height on the plane z = 0
// matches one reference row of the UI.
float world_y_of_row(float row) {
    return 1.2f + (1.0f - row / 960.0f) * 6.0f * std::tan(glm::radians(30.0f));
}

struct labels {
    const char *eng, *rus;
};

constexpr labels case_names[] = {{"WOODEN CASE", "ДЕРЕВЯННЫЙ КЕЙС"},
                                 {"IRON CASE", "ЖЕЛЕЗНЫЙ КЕЙС"},
                                 {"GOLDEN CASE", "ЗОЛОТОЙ КЕЙС"},
                                 {"DIAMOND CASE", "АЛМАЗНЫЙ КЕЙС"}};
constexpr labels boost_names[] = {
    {"TORNADO", "ТОРНАДО"}, {"ICE STRIKE", "ЛЕДЯНОЙ УДАР"}, {"COIN BONUS", "БОНУС МОНЕТ"}};
constexpr labels card_names[] = {{"SKIN SCORE", "ОЧКИ СКИНА"},    {"SKIN SCORE", "ОЧКИ СКИНА"},
                                 {"SKIN SCORE", "ОЧКИ СКИНА"},    {"WEAPON SCORE", "ОЧКИ ОРУЖИЯ"},
                                 {"WEAPON SCORE", "ОЧКИ ОРУЖИЯ"}, {"WEAPON SCORE", "ОЧКИ ОРУЖИЯ"},
                                 {"DIAMONDS", "АЛМАЗЫ"},          {"TORNADO", "ТОРНАДО"},
                                 {"ICE STRIKE", "ЛЕДЯНОЙ УДАР"},  {"COIN BONUS", "БОНУС МОНЕТ"}};
constexpr const char* card_pictures[] = {
    "card_skin",   "card_skin",    "card_skin",    "card_weapon", "card_weapon",
    "card_weapon", "card_diamond", "card_tornado", "card_ice",    "card_coins"};

void build_main_menu(Scene& s, Object& ui, menu& m) {
    Object& p = ui_layer(s, &ui, "main_menu");
    m.main_menu = &p;
    label(s, p, "title", {0, -700, 900, 160}, "SKYLOOP", "SKYLOOP", 110);
    // The hero stands between the title (and the daily reward under it) and the advert button
    // over PLAY: his hat at row 600, his feet at row 1035.
    constexpr float hero_scale = 0.85f;
    Object& hero =
        model_holder(s, p, "hero", {0, world_y_of_row(1035) - 0.1f * hero_scale, 0}, hero_scale);
    m.skins_main = models(s, skin_holder(s, hero, "skins", {0, 0, 0}), skin_models, true);
    std::vector<Object*> held =
        models(s, model_holder(s, hero, "weapons", {0.55f, 0.6f, 0}), weapon_models, false);
    for (size_t i = 0; i < held.size(); ++i) m.weapon_main[i] = held[i];
    button(s, p, "play", {0, 300, 600, 150}, m, "close_open_lvllist", "PLAY", "ИГРАТЬ", go);
    button(s, p, "inventory", {0, 480, 600, 130}, m, "close_open_inventory", "INVENTORY",
           "ИНВЕНТАРЬ", plain);
    Object& store =
        button(s, p, "store", {0, 640, 600, 130}, m, "close_open_store", "STORE", "МАГАЗИН", plain);
    Object& badge =
        ui_box(s, store, "cases_waiting", {280, -50, 80, 80}, {0.86f, 0.22f, 0.20f, 1.0f});
    auto& cases = store.add<case_badge>();
    cases.badge = &badge;
    cases.count = &value_text(s, badge, "count", {0, 0, 80, 80}, 44);
    button(s, p, "settings", {-150, 800, 290, 130}, m, "close_open_settings", "SETTINGS",
           "НАСТРОЙКИ", plain);
    // Quests are still to come: the button only clicks, and says so.
    Object& quest =
        button(s, p, "quest", {150, 800, 290, 130}, m, "button_quest", "QUESTS", "ЗАДАНИЯ", plain);
    quest.get<Button>()->dimmed = true;
    Object& soon = ui_box(s, quest, "soon", {95, -60, 150, 56}, {0.95f, 0.75f, 0.2f, 1.0f});
    label(s, soon, "label", {0, 0, 150, 56}, "SOON", "СКОРО", 34).color = {0.15f, 0.1f, 0.05f, 1};
}

void build_top_bar(Scene& s, Object& ui, menu& m) {
    Object& bar = s.create("top_bar", &ui);
    auto& r = add_fill(bar);
    r.anchor_max = {1, 0};
    r.offset_max = {0, 120};
    // On the bar's own row, above the panels' titles.
    image(s, bar, "star_icon", {-420, 0, 80, 80}, "icon_star");
    m.inf_UI[0] = &value_text(s, bar, "stars", {-270, 0, 200, 80}, 48);
    image(s, bar, "diamond_icon", {180, 0, 80, 80}, "icon_diamond");
    m.inf_UI[1] = &value_text(s, bar, "diamonds", {330, 0, 200, 80}, 48);
}

// One half of the inventory: the browsed skin or weapon with its texts and controls.
void build_browser(Scene& s, Object& p, menu& m, inventory_filter& filter, bool skins, float y) {
    int i = skins ? 0 : 1;
    const char* side = skins ? "skin" : "weapon";
    Object& sec = ui_box(s, p, std::string(side) + "_browser", {0, y, 1040, 640});
    label(s, sec, "title", {0, -280, 600, 70}, skins ? "SKINS" : "WEAPONS",
          skins ? "СКИНЫ" : "ОРУЖИЕ", 48);
    // Between the page counter and the level row, where the arrows point: rows 520 to 800 of
    // the skins, 1180 to 1460 of the weapons. A skin is 1.9 high with its middle at 1.04, a
    // weapon up to 2 with its middle near 0.6.
    Object& holder =
        skins ? skin_holder(s, sec, "models", {0, world_y_of_row(660) - 0.5f * 1.04f, 0}, 0.5f)
              : model_holder(s, sec, "models", {0, world_y_of_row(1320) - 0.55f * 0.6f, 0}, 0.55f);
    if (skins)
        m.skins_moment = models(s, holder, skin_models, true);
    else {
        std::vector<Object*> list = models(s, holder, weapon_models, false);
        for (size_t k = 0; k < list.size(); ++k) m.weapon_moment[k] = list[k];
    }
    // The arrows step as the menu does, and past the items not owned while the switch says so.
    button(s, sec, "back", {-440, -40, 130, 130}, filter, skins ? "skin_back" : "weapon_back", "<",
           "<", plain);
    button(s, sec, "next", {440, -40, 130, 130}, filter, skins ? "skin_next" : "weapon_next", ">",
           ">", plain);
    m.page_UI[i] = &value_text(s, sec, "page", {0, -200, 200, 60}, 40);
    label(s, sec, "level_caption", {-380, 140, 200, 60}, "LEVEL", "УРОВЕНЬ", 36);
    m.lvl_UI[i] = &value_text(s, sec, "level", {-240, 140, 80, 60}, 36);
    // The score counts towards the next level: 15/30 is 15 of the 30 it takes.
    label(s, sec, "score_caption", {30, 140, 360, 60}, "SCORE TO LEVEL UP", "ОЧКИ ДО УРОВНЯ", 34);
    m.score_UI[i] = &value_text(s, sec, "score", {300, 140, 160, 60}, 36);
    if (skins)
        for (int k = 0; k < 3; ++k)
            m.stats_UI_skin[k] = &value_text(s, sec, "stat_" + std::to_string(k),
                                             {-300 + 300.0f * float(k), 200, 300, 50}, 34);
    else
        m.stats_UI_gun[0] = &value_text(s, sec, "stat_0", {0, 200, 300, 50}, 34);
    auto& controls = skins ? m.UI_button_skin : m.UI_button_weapon;
    // An item not owned says where it comes from.
    Object& not_owned = ui_box(s, sec, "not_owned", {0, 270, 700, 100});
    label(s, not_owned, "label", {0, -22, 700, 50}, "NOT OWNED", "НЕ ОТКРЫТО", 40);
    label(s, not_owned, "where", {0, 30, 700, 44}, "WIN IT FROM CASES", "ВЫИГРАЙ В КЕЙСАХ", 34);
    controls[0] = &not_owned;
    controls[1] =
        &button(s, sec, "choose", {0, 280, 420, 130}, m,
                skins ? "button_change_skin" : "button_change_weapon", "CHOOSE", "ВЫБРАТЬ", go);
    controls[2] = &label(s, sec, "chosen", {0, 280, 420, 130}, "CHOSEN", "ВЫБРАНО", 48).object();
}

// Hands back the upgrade button's opener: the upgrade panel is built later, over everything.
open_panel& build_inventory(Scene& s, Object& ui, menu& m, Object& cam) {
    Object& p = panel(s, ui, "inventory", panel_color);
    m.inventory = &p;
    auto& filter = p.add<inventory_filter>();
    filter.cam = &cam;
    label(s, p, "title", {0, -820, 800, 110}, "INVENTORY", "ИНВЕНТАРЬ", 80);
    label(s, p, "character", {0, -720, 600, 60}, "CHARACTER", "ПЕРСОНАЖ", 40);
    for (int k = 0; k < 3; ++k)
        m.stats_UI[k] = &value_text(s, p, "stat_" + std::to_string(k),
                                    {-330 + 330.0f * float(k), -650, 330, 60}, 36);
    build_browser(s, p, m, filter, true, -270);
    build_browser(s, p, m, filter, false, 390);
    // The foot: the owned-only switch, back, and the upgrade panel's opener.
    Object& owned = ui_box(s, p, "owned_only", {-365, 860, 330, 130}, plain.color);
    bind(owned, filter, "toggle_owned");
    filter.shows_off =
        &label(s, owned, "off", {0, 0, 320, 120}, "ALL ITEMS", "ВСЕ ПРЕДМЕТЫ", 36).object();
    filter.shows_on =
        &hidden(label(s, owned, "on", {0, 0, 320, 120}, "OWNED ONLY", "ТОЛЬКО СВОИ", 36).object());
    back(button(s, p, "close", {0, 860, 380, 130}, m, "close_open_inventory", "BACK", "НАЗАД",
                plain));
    Object& upgrade = s.create("upgrade", &p);
    auto& opener = upgrade.add<open_panel>();
    opener.button_audio = m.button_audio;
    add_fill(upgrade);
    button(s, upgrade, "button", {365, 860, 330, 130}, opener, "button_open", "UPGRADE", "УЛУЧШИТЬ",
           go);
    return opener;
}

// A note the store shows for two seconds when a press finds too few diamonds.
Object& refused_note(Scene& s, Object& p) {
    Object& note = ui_box(s, p, "not_enough", {0, 700, 900, 100}, {0.62f, 0.22f, 0.20f, 0.95f});
    label(s, note, "label", {0, 0, 880, 90}, "NOT ENOUGH DIAMONDS", "НЕ ХВАТАЕТ АЛМАЗОВ", 44);
    auto& gone = note.add<remove_time>();
    gone.remove_t = 2;
    return hidden(note);
}

// A buy button that looks spent, with its price in red, while the diamonds fall short of it.
void priced(Object& buy, const menu& m, int price, Object& note) {
    auto& look = look_of_press(buy, [&m, price] { return m.almaz >= price; });
    look.refused_note = &note;
    look.price = buy.child(0)->get<Text>();
}

// A store row's buy button: a `button_buy` on the row with the store's price for its item, and
// the price on the button.
void buy_button(Scene& s, Object& row, box b, menu& m, int price, int type, Object& note) {
    auto& buyer = row.add<button_buy>();
    buyer.price = price;
    buyer.type = type;
    buyer.cam = &m.object();
    buyer.jj = &m;  // a press may come before the hidden store first starts
    const std::string n = std::to_string(price), eng = "BUY " + n, rus = "КУПИТЬ " + n;
    priced(button(s, row, "buy", b, buyer, "button_cost", eng.c_str(), rus.c_str(), go), m, price,
           note);
}

void build_store(Scene& s, Object& ui, menu& m) {
    Object& p = panel(s, ui, "store", panel_color);
    m.store = &p;
    label(s, p, "title", {0, -820, 800, 110}, "STORE", "МАГАЗИН", 80);
    Object& note = refused_note(s, p);
    static constexpr int menu::*cases_of_kind[] = {&menu::box_lvl1, &menu::box_lvl2,
                                                   &menu::box_lvl3, &menu::box_lvl4};
    static constexpr const char* case_looks[] = {"case_wood", "case_iron", "case_gold",
                                                 "case_diamond"};
    for (int k = 0; k < 4; ++k) {
        Object& row = ui_box(s, p, "case_" + std::to_string(k + 1),
                             {0, -650 + 170.0f * float(k), 1040, 150}, {1, 1, 1, 0.06f});
        image(s, row, "look", {-440, 0, 120, 120}, case_looks[k]);
        label(s, row, "name", {-200, -30, 340, 60}, case_names[k].eng, case_names[k].rus, 34);
        m.luckyBOX_UI[k] = &value_text(s, row, "count", {-200, 35, 200, 60}, 40);
        buy_button(s, row, {130, 0, 260, 130}, m, store_prices::cases[k], k + 1, note);
        Object& open =
            button(s, row, "open", {400, 0, 220, 130}, m, "button_case", "OPEN", "ОТКРЫТЬ", plain);
        auto& b = *open.get<Button>();
        b.has_argument = true;
        b.argument = k + 1;
        // Only a look: a press without a case still clicks and saves.
        look_of_press(open, [&m, k] { return m.*cases_of_kind[k] > 0; });
    }
    static constexpr const char* boost_icons[] = {"boost_tornado", "boost_ice", "boost_coins"};
    for (int k = 0; k < 3; ++k) {
        Object& row = ui_box(s, p, "boost_" + std::to_string(k + 1),
                             {0, 60 + 170.0f * float(k), 1040, 150}, {1, 1, 1, 0.06f});
        image(s, row, "look", {-440, 0, 120, 120}, boost_icons[k]);
        label(s, row, "name", {-200, -30, 340, 60}, boost_names[k].eng, boost_names[k].rus, 34);
        m.speedUP_UI[k] = &value_text(s, row, "count", {-200, 35, 200, 60}, 40);
        buy_button(s, row, {300, 0, 360, 130}, m, store_prices::boosts[k], k + 5, note);
    }
    back(button(s, p, "close", {0, 860, 400, 130}, m, "close_open_store", "BACK", "НАЗАД", plain));
}

void build_settings(Scene& s, Object& ui, menu& m) {
    Object& p = panel(s, ui, "settings", panel_color);
    m.settings = &p;
    label(s, p, "title", {0, -820, 800, 110}, "SETTINGS", "НАСТРОЙКИ", 80);
    label(s, p, "language", {0, -650, 600, 70}, "LANGUAGE", "ЯЗЫК", 48);
    Object& eng =
        button(s, p, "english", {-230, -530, 400, 130}, m, "but_eng2", "ENGLISH", "ENGLISH", plain);
    Object& rus =
        button(s, p, "russian", {230, -530, 400, 130}, m, "but_rus2", "РУССКИЙ", "РУССКИЙ", plain);
    m.icon_language[0] = &image(s, eng, "chosen", {170, -40, 50, 50}, "icon_check");
    m.icon_language[1] = &image(s, rus, "chosen", {170, -40, 50, 50}, "icon_check");
    label(s, p, "music", {0, -380, 600, 70}, "MUSIC", "МУЗЫКА", 48);
    m.but_music[0] = &button(s, p, "music_off", {0, -260, 400, 130}, m, "but_music1", "MUSIC: OFF",
                             "МУЗЫКА: ВЫКЛ", plain);
    m.but_music[1] = &button(s, p, "music_on", {0, -260, 400, 130}, m, "but_music0", "MUSIC: ON",
                             "МУЗЫКА: ВКЛ", plain);
    label(s, p, "follow", {0, -110, 700, 70}, "FOLLOW US", "МЫ В СЕТИ", 48);
    button(s, p, "vk", {-230, 10, 400, 130}, m, "but_vk", "VK", "ВКОНТАКТЕ", plain);
    button(s, p, "instagram", {230, 10, 400, 130}, m, "but_inst", "INSTAGRAM", "INSTAGRAM", plain);
    // Our own settings: how fast the opponents' turns run, how loud the effects play and
    // whether the match camera follows a walking pawn.
    label(s, p, "speed", {0, 170, 700, 70}, "GAME", "ИГРА", 48);
    auto cycle = [&](const char* name, box at, std::string_view key, std::vector<int> values,
                     const char* eng, const char* rus, const char* unit) -> cycle_setting& {
        Object& o = ui_box(s, p, name, at, plain.color);
        auto& setting = o.add<cycle_setting>();
        setting.button_audio = m.button_audio;
        setting.key = std::string(key);
        setting.values = std::move(values);
        setting.eng = eng;
        setting.rus = rus;
        setting.unit = unit;
        bind(o, setting, "next_value");
        setting.label = &value_text(s, o, "label", {0, 0, at.w - 10, at.h - 10}, 44);
        return setting;
    };
    cycle("game_speed", {0, 290, 640, 130}, profile_key::game_speed, {1, 2, 3}, "RIVALS' TURNS: ×",
          "ХОД СОПЕРНИКОВ: ×", "");
    cycle("effects", {0, 440, 640, 130}, profile_key::effects_volume, {100, 75, 50, 25, 0},
          "EFFECTS: ", "ЗВУКИ: ", "%");
    auto& camera = cycle("camera", {0, 590, 640, 130}, profile_key::camera_still, {0, 1},
                         "CAMERA: ", "КАМЕРА: ", "");
    camera.names_eng = {"FOLLOWS", "STILL"};
    camera.names_rus = {"СЛЕДИТ", "НА МЕСТЕ"};
    back(button(s, p, "close", {0, 860, 400, 130}, m, "close_open_settings", "BACK", "НАЗАД",
                plain));
}

void build_level_list(Scene& s, Object& ui, menu& m, Object& cam) {
    Object& p = panel(s, ui, "lvl_list", panel_color);
    m.lvl_list = &p;
    label(s, p, "title", {0, -820, 800, 110}, "LEVELS", "УРОВНИ", 80);
    m.lvl_icon.assign(menu::level_count + 1, nullptr);  // element 0 belongs to no level
    for (int n = 1; n <= menu::level_count; ++n) {
        int col = (n - 1) % 5, row = (n - 1) / 5;
        Object& icon = ui_box(s, p, "level_" + std::to_string(n),
                              {-400 + 200.0f * float(col), -560 + 220.0f * float(row), 170, 170});
        auto& lb = icon.add<load_lvl_but>();
        lb.id_lvl = n;
        lb.maincamera = &cam;
        m.lvl_icon[size_t(n)] = &icon;
        // The lock, the open look and the won look with its three star marks, in the order of
        // level_icon_part. Only the open and won looks take presses, so a locked level cannot be
        // started.
        Object& lock = image(s, icon, "lock", {0, 0, 170, 170}, "level_locked");
        Object& open = image(s, icon, "open", {0, 0, 170, 170}, "level_open");
        Object& won = image(s, icon, "won", {0, 0, 170, 170}, "level_won");
        for (Object* look : {&open, &won}) {
            bind(*look, lb, "button_load_lvl");
            auto& number = look->add<Text>();  // on the look itself: its children are the marks
            number.set_text(std::to_string(n));
            number.font_size = 56;
        }
        for (int k = 0; k < 3; ++k)
            image(s, won, "star_" + std::to_string(k), {-50 + 50.0f * float(k), 60, 44, 44},
                  "icon_star")
                .set_active(false);
        lock.set_active(n != 1);  // level 1 starts open, the others locked
        open.set_active(n == 1);
        won.set_active(false);
    }
    back(
        button(s, p, "close", {0, 860, 400, 130}, m, "close_open_lvllist", "BACK", "НАЗАД", plain));
}

void build_case_panel(Scene& s, Object& ui, menu& m, Object& cam) {
    Object& p = panel(s, ui, "panel_case", panel_color);
    m.panel_case = &p;
    auto& oc = p.add<open_case>();
    oc.cam = &cam;
    oc.button_audio = &sound_template(s, "card_sound", "card", 1);  // each press deals a card
    label(s, p, "title", {0, -820, 800, 110}, "OPENING A CASE", "ОТКРЫТИЕ КЕЙСА", 72);
    static constexpr const char* looks[] = {"case_wood", "case_iron", "case_gold", "case_diamond"};
    for (int k = 0; k < 4; ++k) {
        Object& look = image(s, p, "case_" + std::to_string(k + 1), {0, -560, 360, 300}, looks[k]);
        look.set_active(false);
        oc.cases_UI[size_t(k)] = &look;
    }
    oc.cards.clear();
    for (int a = 0; a < 10; ++a) {
        Object& card = ui_box(s, p, "card_" + std::to_string(a), {0, -120, 420, 560});
        // The face and its children, in the order of card_part and face_part.
        Object& face = s.create("face", &card);
        add_fill(face, card_color);
        image(s, face, "picture", {0, -120, 260, 260}, card_pictures[a]);
        // Dark ink: the card is light.
        constexpr glm::vec4 ink{0.15f, 0.15f, 0.2f, 1.0f};
        label(s, face, "title", {0, 90, 400, 70}, card_names[a].eng, card_names[a].rus, 38).color =
            ink;
        value_text(s, face, "amount", {0, 190, 300, 90}, 72).color = ink;
        card.set_active(false);
        oc.cards.push_back(&card);
    }
    // The skin and the weapon a card goes to, either side of the card (rows 560 to 1120).
    oc.skins = models(
        s, skin_holder(s, p, "skins", {-1.37f, world_y_of_row(840) - 0.55f * 1.04f, 0}, 0.55f),
        skin_models, true);
    oc.weapons = models(
        s, model_holder(s, p, "weapons", {1.37f, world_y_of_row(840) - 0.55f * 0.6f, 0}, 0.55f),
        weapon_models, false);
    auto& counter = p.add<card_counter>();
    counter.dealer = &oc;
    // What the models beside the card are.
    counter.skin_label = &value_text(s, p, "skin_name", {-370, 300, 300, 60}, 36);
    counter.weapon_label = &value_text(s, p, "weapon_name", {370, 300, 300, 60}, 36);
    Object& deal = button(s, p, "card_button", {-170, 760, 660, 140}, oc, "button_cards",
                          "TAP FOR A CARD", "НАЖМИ ЗА КАРТОЙ", go);
    counter.button_label = deal.child(0)->get<lung>();
    counter.open_all_button = &button(s, p, "open_all", {370, 760, 300, 140}, counter, "open_all",
                                      "OPEN ALL", "ОТКРЫТЬ ВСЕ", plain);
    counter.text = &value_text(s, p, "cards_left", {0, 640, 900, 70}, 40);
}

Object& build_upgrade_panel(Scene& s, Object& ui, Object& cam) {
    Object& p = panel(s, ui, "upgrade", panel_color);
    auto& up = p.add<upgrade_pers>();
    up.main_cam = &cam;
    label(s, p, "title", {0, -820, 800, 110}, "UPGRADE +5", "УЛУЧШЕНИЕ +5", 80);
    // Each between its arrows and above its level, around row 900.
    up.skins =
        models(s, skin_holder(s, p, "skins", {-1.2f, world_y_of_row(900) - 0.7f * 1.04f, 0}, 0.7f),
               skin_models, true);
    std::vector<Object*> list =
        models(s, model_holder(s, p, "weapons", {1.2f, world_y_of_row(900) - 0.7f * 0.6f, 0}, 0.7f),
               weapon_models, false);
    for (size_t k = 0; k < list.size(); ++k) up.weapons[k] = list[k];
    button(s, p, "skin_left", {-465, -200, 130, 130}, up, "button_skin_left", "<", "<", plain);
    button(s, p, "skin_right", {-75, -200, 130, 130}, up, "button_skin_right", ">", ">", plain);
    button(s, p, "weapon_left", {75, -200, 130, 130}, up, "button_weapon_left", "<", "<", plain);
    button(s, p, "weapon_right", {465, -200, 130, 130}, up, "button_weapon_right", ">", ">", plain);
    label(s, p, "skin_level", {-300, 200, 400, 60}, "SKIN LEVEL", "УРОВЕНЬ СКИНА", 36);
    up.lvl_skin = &value_text(s, p, "skin_level_value", {-300, 270, 200, 70}, 48);
    label(s, p, "weapon_level", {300, 200, 400, 60}, "WEAPON LEVEL", "УРОВЕНЬ ОРУЖИЯ", 36);
    up.lvl_weapon = &value_text(s, p, "weapon_level_value", {300, 270, 200, 70}, 48);
    for (int k = 0; k < 3; ++k)
        up.stats[size_t(k)] = &value_text(s, p, "stat_" + std::to_string(k),
                                          {-330 + 330.0f * float(k), 420, 330, 60}, 36);
    back(button(s, p, "close", {0, 760, 500, 130}, up, "button_close_", "TAKE", "ЗАБРАТЬ", go));
    return p;
}

void build_rating_panel(Scene& s, Object& ui, menu& m) {
    Object& p = panel(s, ui, "rating_panel", panel_color);
    m.rating_panel = &p;
    auto& rp = p.add<rating_panel>();
    auto& closer = p.add<button_close>();
    label(s, p, "title", {0, -300, 900, 110}, "RATE THE GAME", "ОЦЕНИТЕ ИГРУ", 72);
    static constexpr const char* picks[] = {"but_stars_1", "but_stars_2", "but_stars_3",
                                            "but_stars_4", "but_stars_5"};
    for (int k = 0; k < 5; ++k) {
        Object& star = image(s, p, "star_" + std::to_string(k + 1),
                             {-360 + 180.0f * float(k), -80, 160, 160}, "star_empty");
        bind(star, rp, picks[k]);
        Object& lit = image(s, star, "lit", {0, 0, 160, 160}, "star_full");
        lit.set_active(false);
        rp.stars[size_t(k)] = &lit;
    }
    Object& confirm =
        button(s, p, "confirm", {0, 160, 500, 130}, rp, "but_confirm", "RATE", "ОЦЕНИТЬ", go);
    look_of_press(confirm, [&rp] { return rp.kolvo > 0; });
    back(button(s, p, "later", {0, 320, 500, 130}, closer, "button_close_", "LATER", "ПОЗЖЕ",
                plain));
}

// Beside the main menu's advert button and under the language window's choices: shown only
// while a saved match can be continued.
void build_continue_buttons(Scene& s, Object& ui, menu& m) {
    auto& offer = s.create("continue_offer", &ui).add<continue_match>();
    // On the main menu it stands beside the advert button, under the hero's feet.
    const std::pair<Object*, box> places[] = {{m.main_menu, {275, 145, 520, 130}},
                                              {m.windows_language, {0, 320, 700, 130}}};
    for (auto [parent, at] : places) {
        Object& b = button(s, *parent, "continue", at, offer, "button_continue_match", "Continue",
                           "Продолжить", go);
        offer.buttons.push_back(&b);
        offer.captions.push_back(b.child(0)->get<lung>());
        b.set_active(false);
    }
    offer.clouds = m.clouds_animator;
}

// The records panel, opened from the main menu's top row.
void build_records_panel(Scene& s, Object& ui, Object& menu_layer) {
    Object& p = panel(s, ui, "records_panel", panel_color);
    auto& rp = p.add<records_panel>();
    label(s, p, "title", {0, -820, 800, 110}, "RECORDS", "РЕКОРДЫ", 80);
    for (size_t i = 0; i < rp.totals.size(); ++i)
        rp.totals[i] = &value_text(s, p, "total_" + std::to_string(i),
                                   {0, -660 + 80.0f * float(i), 900, 70}, 48);
    label(s, p, "best", {0, -150, 900, 70}, "Best wins by level", "Лучшие победы по уровням", 48);
    for (int n = 1; n <= records_panel::level_count; ++n) {
        int col = (n - 1) % 2, row = (n - 1) / 2;
        rp.levels[size_t(n - 1)] =
            &value_text(s, p, "level_" + std::to_string(n),
                        {-250 + 500.0f * float(col), -70 + 56.0f * float(row), 480, 52}, 36);
    }
    rp.no_levels = &value_text(s, p, "no_levels", {0, -70, 900, 52}, 38);
    back(button(s, p, "close", {0, 860, 400, 130}, rp, "close_open_records", "BACK", "НАЗАД",
                plain));
    // On the main menu's top row, between the stars and the diamonds; the panels cover it.
    button(s, menu_layer, "records", {-15, -895, 250, 130}, rp, "close_open_records", "RECORDS",
           "РЕКОРДЫ", {plain.color, 40});
}

void build_language_window(Scene& s, Object& ui, menu& m) {
    Object& p = panel(s, ui, "windows_language", panel_color);
    m.windows_language = &p;
    label(s, p, "title", {0, -300, 900, 110}, "CHOOSE A LANGUAGE", "ВЫБЕРИТЕ ЯЗЫК", 64);
    button(s, p, "english", {0, -60, 500, 140}, m, "but_eng", "ENGLISH", "ENGLISH", plain);
    button(s, p, "russian", {0, 120, 500, 140}, m, "but_rus", "РУССКИЙ", "РУССКИЙ", plain);
}

bool build_menu(Scene& s, std::string&) {
    Object& click = sound_template(s, "button_sound", "button", 1);
    Object& coin = sound_template(s, "buy_sound", "buy", 1);

    Object& cam = s.create("Main Camera");
    cam.tag = "MainCamera";
    cam.local_position = {0, 1.2f, -6};
    // On a screen narrower than 9:16 the UI scales with the width and stands centred; the view
    // then widens by as much, so the models keep their places in the panels (world_y_of_row).
    cam.add<Camera>().min_horizontal_fov =
        2 *
        glm::degrees(std::atan(std::tan(glm::radians(30.0f)) * ui_reference.x / ui_reference.y));
    auto& m = cam.add<menu>();
    m.button_audio = &click;
    m.audio_buy = &coin;

    Object& music = s.create("music");
    auto& track = music.add<AudioSource>();
    track.clip = "music_menu";
    track.loop = true;
    music.add<music_sound>();

    s.create("level_ups").add<weapon_skin>().cam = &cam;

    Object& ui = ui_layer(s, nullptr, "ui");
    build_main_menu(s, ui, m);
    open_panel& upgrade_opener = build_inventory(s, ui, m, cam);
    build_store(s, ui, m);
    build_settings(s, ui, m);
    build_level_list(s, ui, m, cam);
    build_top_bar(s, ui, m);
    build_daily_panel(s, m.main_menu, &ui);  // its question over the top bar and the panels
    build_case_panel(s, ui, m, cam);
    upgrade_opener.panel = &build_upgrade_panel(s, ui, cam);
    build_rating_panel(s, ui, m);
    build_language_window(s, ui, m);
    build_records_panel(s, ui, *m.main_menu);
    m.clouds_animator = &build_clouds(s, ui);
    build_continue_buttons(s, ui, m);
    arrange_wide_menu(s, ui, cam);  // last: it places what the builders above made
    return true;
}

}  // namespace

void register_menu_scene(SceneRegistry& r) { r.add(0, "menu", build_menu); }

}  // namespace sky
