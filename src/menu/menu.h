#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/saturating.h"
#include "platform/ui/widgets.h"

namespace sky {

// The menu controller, on the object tagged "MainCamera": the profile's working copy, the
// inventory, the store and cases, and the menu shell around them.
class menu final : public Behaviour<menu> {
public:
    static constexpr int skin_count = 60;      // skins in the profile and in the inventory
    static constexpr int weapon_count = 16;    // weapons that can be browsed, chosen or won
    static constexpr int stored_weapons = 20;  // weapons kept in the profile
    static constexpr int level_count = 30;

    // Profile working copy.
    int tornado = 0;
    int ice = 0;
    int coins = 0;
    int box_lvl1 = 0;
    int box_lvl2 = 0;
    int box_lvl3 = 0;
    int box_lvl4 = 0;
    int damage = 0;
    int health = 0;
    int defense = 0;
    int skin = 0;     // as stored; lookups read anything outside the list as 0
    int weapons = 0;  // as stored under "weapon"; lookups read anything outside 0-15 as 0
    std::vector<int> skins_score = std::vector<int>(skin_count);
    std::vector<int> weapon_score = std::vector<int>(stored_weapons);
    std::vector<int> skins_lvl = std::vector<int>(skin_count);
    std::vector<int> weapon_lvl = std::vector<int>(stored_weapons);
    std::vector<int> level_stars = std::vector<int>(level_count + 1);  // by level number
    int stars = 0;  // total of level_stars at scene start; never stored
    int almaz = 0;

    // Inventory.
    int skin_this_monet = 0;    // browsed skin
    int weapon_this_monet = 0;  // browsed weapon
    std::vector<Text*> stats_UI = std::vector<Text*>(3);
    std::vector<Text*> stats_UI_skin = std::vector<Text*>(3);
    std::vector<Text*> stats_UI_gun = std::vector<Text*>(1);
    std::vector<Text*> lvl_UI = std::vector<Text*>(2);
    std::vector<Text*> score_UI = std::vector<Text*>(2);
    std::vector<Text*> page_UI = std::vector<Text*>(2);
    std::vector<Object*> skins_main = std::vector<Object*>(skin_count);
    std::vector<Object*> weapon_main = std::vector<Object*>(stored_weapons);
    std::vector<Object*> skins_moment = std::vector<Object*>(skin_count);
    std::vector<Object*> weapon_moment = std::vector<Object*>(stored_weapons);
    std::vector<Object*> UI_button_skin = std::vector<Object*>(3);
    std::vector<Object*> UI_button_weapon = std::vector<Object*>(3);
    Object* button_audio = nullptr;  // template: a copy plays the button sound

    // Store and cases.
    std::vector<Text*> speedUP_UI = std::vector<Text*>(3);
    std::vector<Text*> luckyBOX_UI = std::vector<Text*>(4);
    bool case_open = false;
    int case_id = 0;  // kind 1-4 of the case being opened, 0 when none
    Object* panel_case = nullptr;
    Object* audio_buy = nullptr;  // template: a copy plays the buy sound

    // Shell.
    Object* main_menu = nullptr;
    Object* inventory = nullptr;
    Object* store = nullptr;
    Object* settings = nullptr;
    Object* lvl_list = nullptr;
    Object* windows_language = nullptr;
    Animator* clouds_animator = nullptr;  // boolean "close" starts the cloud transition
    bool time_has = false;                // the transition to the tutorial is running
    float time_sec = 0;
    std::vector<Object*> icon_language = std::vector<Object*>(2);
    std::vector<Object*> but_music = std::vector<Object*>(2);
    std::vector<Object*> lvl_icon = std::vector<Object*>(20);  // by level number, at most 31
    std::vector<Text*> inf_UI = std::vector<Text*>(2);
    Object* rating_panel = nullptr;

    void start() override;
    void update() override;

    void save_system();
    void lvl_icon_update();

    // Inventory buttons.
    void skin_next();
    void skin_back();
    void skin_next_weapon();
    void skin_back_weapon();
    void button_change_skin();
    void button_change_weapon();

    // Store buttons.
    void buy_case_1() { buy(10, 1); }
    void buy_case_2() { buy(20, 2); }
    void buy_case_3() { buy(30, 3); }
    void buy_case_4() { buy(40, 4); }
    void buy_boost_1() { buy(20, 5); }
    void buy_boost_2() { buy(15, 6); }
    void buy_boost_3() { buy(15, 7); }
    // Takes `price` diamonds for one more of store item `type` (1-4 the cases, 5-7 the boosts),
    // then saves, plays the buy sound and logs the item's event. Too few diamonds or an unknown
    // type: nothing happens.
    void buy(int price, int type);
    void button_case(int number);

    // Shell buttons.
    void close_open_inventory();
    void close_open_store();
    void close_open_settings();
    void close_open_lvllist();
    void but_eng();
    void but_rus();
    void but_eng2();
    void but_rus2();
    void but_music1();
    void but_music0();
    void but_vk();
    void but_inst();
    void button_quest();

    // The selection as every lookup reads it: a stored value outside the list counts as 0.
    int chosen_skin() const { return skin >= 0 && skin < skin_count ? skin : 0; }
    int chosen_weapon() const { return weapons >= 0 && weapons < weapon_count ? weapons : 0; }

    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(menu, tornado),
        SKY_FIELD(menu, ice),
        SKY_FIELD(menu, coins),
        SKY_FIELD(menu, box_lvl1),
        SKY_FIELD(menu, box_lvl2),
        SKY_FIELD(menu, box_lvl3),
        SKY_FIELD(menu, box_lvl4),
        SKY_FIELD(menu, damage),
        SKY_FIELD(menu, health),
        SKY_FIELD(menu, defense),
        SKY_FIELD(menu, skin),
        SKY_FIELD(menu, weapons),
        SKY_FIELD(menu, skins_score),
        SKY_FIELD(menu, weapon_score),
        SKY_FIELD(menu, skins_lvl),
        SKY_FIELD(menu, weapon_lvl),
        SKY_FIELD(menu, level_stars),
        SKY_FIELD(menu, stars),
        SKY_FIELD(menu, almaz),
        SKY_FIELD(menu, skin_this_monet),
        SKY_FIELD(menu, weapon_this_monet),
        SKY_FIELD(menu, stats_UI),
        SKY_FIELD(menu, stats_UI_skin),
        SKY_FIELD(menu, stats_UI_gun),
        SKY_FIELD(menu, lvl_UI),
        SKY_FIELD(menu, score_UI),
        SKY_FIELD(menu, page_UI),
        SKY_FIELD(menu, skins_main),
        SKY_FIELD(menu, weapon_main),
        SKY_FIELD(menu, skins_moment),
        SKY_FIELD(menu, weapon_moment),
        SKY_FIELD(menu, UI_button_skin),
        SKY_FIELD(menu, UI_button_weapon),
        SKY_FIELD(menu, button_audio),
        SKY_FIELD(menu, speedUP_UI),
        SKY_FIELD(menu, luckyBOX_UI),
        SKY_FIELD(menu, case_open),
        SKY_FIELD(menu, case_id),
        SKY_FIELD(menu, panel_case),
        SKY_FIELD(menu, audio_buy),
        SKY_FIELD(menu, main_menu),
        SKY_FIELD(menu, inventory),
        SKY_FIELD(menu, store),
        SKY_FIELD(menu, settings),
        SKY_FIELD(menu, lvl_list),
        SKY_FIELD(menu, windows_language),
        SKY_FIELD(menu, clouds_animator),
        SKY_FIELD(menu, time_has),
        SKY_FIELD(menu, time_sec),
        SKY_FIELD(menu, icon_language),
        SKY_FIELD(menu, but_music),
        SKY_FIELD(menu, lvl_icon),
        SKY_FIELD(menu, inf_UI),
        SKY_FIELD(menu, rating_panel));
    static constexpr auto methods = reflect(
        SKY_METHOD(menu, save_system),
        SKY_METHOD(menu, lvl_icon_update),
        SKY_METHOD(menu, skin_next),
        SKY_METHOD(menu, skin_back),
        SKY_METHOD(menu, skin_next_weapon),
        SKY_METHOD(menu, skin_back_weapon),
        SKY_METHOD(menu, button_change_skin),
        SKY_METHOD(menu, button_change_weapon),
        SKY_METHOD(menu, buy_case_1),
        SKY_METHOD(menu, buy_case_2),
        SKY_METHOD(menu, buy_case_3),
        SKY_METHOD(menu, buy_case_4),
        SKY_METHOD(menu, buy_boost_1),
        SKY_METHOD(menu, buy_boost_2),
        SKY_METHOD(menu, buy_boost_3),
        SKY_METHOD(menu, button_case),
        SKY_METHOD(menu, close_open_inventory),
        SKY_METHOD(menu, close_open_store),
        SKY_METHOD(menu, close_open_settings),
        SKY_METHOD(menu, close_open_lvllist),
        SKY_METHOD(menu, but_eng),
        SKY_METHOD(menu, but_rus),
        SKY_METHOD(menu, but_eng2),
        SKY_METHOD(menu, but_rus2),
        SKY_METHOD(menu, but_music1),
        SKY_METHOD(menu, but_music0),
        SKY_METHOD(menu, but_vk),
        SKY_METHOD(menu, but_inst),
        SKY_METHOD(menu, button_quest));
    // clang-format on

private:
    // Scene start.
    void first_run();
    void load();
    void show_language_window();

    // Frame steps, in their order.
    void show_music_buttons();
    void force_rating_panel();
    void refresh_counters();
    void show_language_icons();
    void run_tutorial_transition();
    void write_star_and_diamond_texts();
    void write_store_counters();
    void compute_statistics();
    void write_browsed_statistics();
    void show_models();
    void write_browsed_texts();
    void show_controls();

    void play(Object* sound_template);
    void toggle(Object* panel);
    void choose_language(std::string_view language, const char* event);
};

// Children of a level icon (an element of `lvl_icon`).
namespace level_icon_part {
constexpr int lock = 0;
constexpr int open = 1;
constexpr int won = 2;  // its children are the star marks
}  // namespace level_icon_part

// Statistic texts: prefix, value, "</color>".
inline constexpr std::string_view damage_prefix = "  DAMAGE <color=#00ffffff>";
inline constexpr std::string_view health_prefix = "  HEALTH <color=#00ffffff>";
inline constexpr std::string_view defense_prefix = "  DEFENSE <color=#00ffffff>";
std::string stat_text(std::string_view prefix, int value);

// The character statistics of a skin at level s with a weapon at level w, and the score an item
// at `level` needs for its next one. Levels come from the profile, so they may hold anything:
// the statistics stop at the 32-bit limits, and a score past them is never reached.
inline int32_t damage_of(int s, int w) { return saturate_int32(int64_t(s) * 7 + int64_t(w) * 10); }
inline int32_t health_of(int s) { return saturate_int32(int64_t(s) * 15 + 50); }
inline int32_t defense_of(int s) { return saturate_int32(int64_t(s) * 5); }
inline int64_t score_to_next(int level) { return int64_t(level) * 10 + 10; }

// Scene references may be missing; these do nothing for them.
inline void set_shown(Object* o, bool shown) {
    if (o) o->set_active(shown);
}
inline void set_text(Text* t, std::string s) {
    if (t) t->set_text(std::move(s));
}
// Shows element i of a list exactly when i equals `chosen`.
inline void show_only(const std::vector<Object*>& list, int chosen) {
    for (size_t i = 0; i < list.size(); ++i) set_shown(list[i], int(i) == chosen);
}
// Wrapping steps through 0..last.
inline int step_up(int i, int last) { return i < last ? i + 1 : 0; }
inline int step_down(int i, int last) { return i <= 0 ? last : i - 1; }

}  // namespace sky
