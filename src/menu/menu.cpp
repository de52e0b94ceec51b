/*
 * Runs the menu scene from a working copy of the profile held in the menu's fields. Scene start
 * fills a new profile if needed and loads it; each frame then rereads the counters, recomputes the
 * statistics and redraws the texts, icons and models, so most button handlers change only a field
 * or a profile key and leave the drawing to the next frame. Store and case buttons must save in
 * the same call, because the next frame's reread replaces the counters. A chosen skin or weapon
 * stays in its field until something calls save_system.
 */
#include "menu/menu.h"

#include <algorithm>

#include "menu/menu_settings.h"
#include "platform/core/scene.h"
#include "platform/services/profile_keys.h"
#include "platform/services/services.h"

namespace sky {

namespace {

// What each store item type adds to and logs.
struct store_item {
    // A pointer to member lets one purchase routine raise whichever counter the item names.
    int menu::*counter;
    const char* event;
};
// The position is the item type minus one: type 5 reads element 4, the tornado. Reordering the
// rows changes what each price buys.
constexpr store_item store_items[] = {
    {&menu::box_lvl1, "box_lvl1_buy"}, {&menu::box_lvl2, "box_lvl2_buy"},
    {&menu::box_lvl3, "box_lvl3_buy"}, {&menu::box_lvl4, "box_lvl4_buy"},
    {&menu::tornado, "boost_1_buy"},   {&menu::ice, "boost_2_buy"},
    {&menu::coins, "boost_3_buy"},
};

}  // namespace

// The suffix closes the colour tag that the prefix opens: damage_prefix with 17 gives "  DAMAGE
// <color=#00ffffff>17</color>".
std::string stat_text(std::string_view prefix, int value) {
    return std::string(prefix) + std::to_string(value) + "</color>";
}

// ---- Scene start ----

void menu::start() {
    // The order matters: load must find the defaults that first_run writes.
    first_run();
    load();
    show_language_window();
}

// The language key marks a profile as set up. Once it exists nothing here is written, so progress
// is kept, and a default added here reaches new profiles only.
void menu::first_run() {
    ProfileStore& p = *services().prefs;
    if (p.has(profile_key::language)) return;
    p.set_string(profile_key::language, language_code::english);
    for (std::string_view k : {profile_key::music, profile_key::lessons}) p.set_int(k, 0);
    for (std::string_view k : {profile_key::tornado, profile_key::ice, profile_key::coins})
        p.set_int(k, 1);
    for (int kind = 1; kind <= 4; ++kind) p.set_int(profile_key::box_lvl(kind), 0);
    for (std::string_view k :
         {profile_key::damage, profile_key::health, profile_key::defense, profile_key::skin,
          profile_key::weapon, profile_key::stars, profile_key::almaz})
        p.set_int(k, 0);
    for (int n = 0; n < skin_count; ++n) p.set_int(profile_key::skin_score(n), 0);
    for (int n = 0; n < stored_weapons; ++n) p.set_int(profile_key::weapon_score(n), 0);
    // Level 0 means not owned, so the first skin and the first weapon start at level 1. They match
    // the stored selection of 0, which gives a new player an owned item of each kind.
    for (int n = 0; n < skin_count; ++n) p.set_int(profile_key::skin_lvl(n), n == 0 ? 1 : 0);
    for (int n = 0; n < stored_weapons; ++n) p.set_int(profile_key::weapon_lvl(n), n == 0 ? 1 : 0);
    for (int n = 1; n <= level_count; ++n) p.set_int(profile_key::level_stars(n), 0);
}

void menu::load() {
    const ProfileStore& p = *services().prefs;
    refresh_counters();
    damage = p.get_int(profile_key::damage);
    health = p.get_int(profile_key::health);
    defense = p.get_int(profile_key::defense);
    skin = p.get_int(profile_key::skin);
    weapons = p.get_int(profile_key::weapon);
    for (int n = 0; n < skin_count; ++n) {
        skins_score[n] = p.get_int(profile_key::skin_score(n));
        skins_lvl[n] = p.get_int(profile_key::skin_lvl(n));
    }
    for (int n = 0; n < stored_weapons; ++n) {
        weapon_score[n] = p.get_int(profile_key::weapon_score(n));
        weapon_lvl[n] = p.get_int(profile_key::weapon_lvl(n));
    }
    // The total is rebuilt from the levels, starting at 1 because the list is indexed by level
    // number. The addition saturates, so odd stored values cannot overflow it.
    stars = 0;
    for (int n = 1; n <= level_count; ++n) {
        level_stars[n] = p.get_int(profile_key::level_stars(n));
        stars = add_saturated(stars, level_stars[n]);
    }
}

// Opens on each visit to the menu while the lessons value is still 0, and logs the step each time.
void menu::show_language_window() {
    if (services().prefs->get_int(profile_key::lessons) != 0) return;
    set_shown(windows_language, true);
    services().analytics->log_event("step_1");
}

// Writes the whole working copy except the level stars and their total. Language, music and
// lessons are not touched either; they are changed directly in the profile. The three statistics
// go out as compute_statistics last left them, or as loaded if no frame has run yet.
void menu::save_system() {
    ProfileStore& p = *services().prefs;
    p.set_int(profile_key::tornado, tornado);
    p.set_int(profile_key::ice, ice);
    p.set_int(profile_key::coins, coins);
    p.set_int(profile_key::box_lvl(1), box_lvl1);
    p.set_int(profile_key::box_lvl(2), box_lvl2);
    p.set_int(profile_key::box_lvl(3), box_lvl3);
    p.set_int(profile_key::box_lvl(4), box_lvl4);
    p.set_int(profile_key::damage, damage);
    p.set_int(profile_key::health, health);
    p.set_int(profile_key::defense, defense);
    p.set_int(profile_key::skin, skin);
    p.set_int(profile_key::weapon, weapons);
    p.set_int(profile_key::almaz, almaz);
    for (int n = 0; n < skin_count; ++n) p.set_int(profile_key::skin_score(n), skins_score[n]);
    for (int n = 0; n < stored_weapons; ++n)
        p.set_int(profile_key::weapon_score(n), weapon_score[n]);
    for (int n = 0; n < skin_count; ++n) p.set_int(profile_key::skin_lvl(n), skins_lvl[n]);
    for (int n = 0; n < stored_weapons; ++n) p.set_int(profile_key::weapon_lvl(n), weapon_lvl[n]);
}

// ---- Frame ----

void menu::update() {
    // refresh_counters has to run before the diamond and store texts, or they would show the
    // previous frame's numbers.
    show_music_buttons();
    force_rating_panel();
    refresh_counters();
    show_language_icons();
    run_tutorial_transition();
    lvl_icon_update();
    write_star_and_diamond_texts();
    write_store_counters();
    // The inventory.
    compute_statistics();
    write_browsed_statistics();
    show_models();
    write_browsed_texts();
    show_controls();
}

void menu::show_music_buttons() {
    // The stored value is a mute flag: 0 is sound on. Element 0 shows while muted, element 1
    // otherwise.
    bool muted = services().prefs->get_int(profile_key::music) != 0;
    set_shown(but_music[0], muted);
    set_shown(but_music[1], !muted);
}

// This is tested every frame, so a panel hidden without the rating key being written comes back on
// the next one.
void menu::force_rating_panel() {
    if (level_stars[3] >= 1 && !services().prefs->has(profile_key::rating))
        set_shown(rating_panel, true);
}

// The counters that other scenes and services change in the store directly.
void menu::refresh_counters() {
    // Overwrites these fields every frame. Code that changes one must save before the next frame,
    // or the change is lost.
    const ProfileStore& p = *services().prefs;
    tornado = p.get_int(profile_key::tornado);
    ice = p.get_int(profile_key::ice);
    coins = p.get_int(profile_key::coins);
    box_lvl1 = p.get_int(profile_key::box_lvl(1));
    box_lvl2 = p.get_int(profile_key::box_lvl(2));
    box_lvl3 = p.get_int(profile_key::box_lvl(3));
    box_lvl4 = p.get_int(profile_key::box_lvl(4));
    almaz = p.get_int(profile_key::almaz);
}

void menu::show_language_icons() {
    bool english = services().prefs->get_string(profile_key::language) == language_code::english;
    set_shown(icon_language[0], english);
    set_shown(icon_language[1], !english);
}

// The flag is set by choose_language; the one-second wait gives the clouds time to close.
void menu::run_tutorial_transition() {
    if (!time_has) return;
    time_sec += frame_time();
    if (time_sec >= 1) scene().load_scene("lessons");
}

void menu::lvl_icon_update() {
    // Each won level opens the next; a won level shows all its star marks.
    auto show_won = [](Object& icon) {
        Object* marks = icon.child(level_icon_part::won);
        set_shown(marks, true);
        if (marks)
            for (int k = 0; k < marks->child_count(); ++k) marks->child(k)->set_active(true);
    };
    // The shorter list sets the limit: 20 icons against 31 star entries end at level 19. The cast
    // comes before the subtraction, so an empty list gives -1 and the loop does not run.
    int last = int(std::min(lvl_icon.size(), level_stars.size())) - 1;
    for (int i = 1; i <= last; ++i) {
        Object* icon = lvl_icon[i];
        if (!icon) continue;
        // Level 1 has no level before it, so it needs no unlocking and only its won look is set.
        if (i == 1) {
            if (level_stars[1] < 1) continue;
            show_won(*icon);
            set_shown(icon->child(level_icon_part::open), false);
        } else if (level_stars[i - 1] >= 1) {
            // With stars on level 1 and none on level 2, level 2 gets its open mark and loses its
            // lock, while level 3 stays as the scene set it.
            if (level_stars[i] == 0)
                set_shown(icon->child(level_icon_part::open), true);
            else
                show_won(*icon);
            set_shown(icon->child(level_icon_part::lock), false);
        }
    }
}

void menu::write_star_and_diamond_texts() {
    set_text(inf_UI[0], std::to_string(stars) + "/84");
    set_text(inf_UI[1], std::to_string(almaz));
}

void menu::write_store_counters() {
    set_text(speedUP_UI[0], std::to_string(tornado));
    set_text(speedUP_UI[1], std::to_string(ice));
    set_text(speedUP_UI[2], std::to_string(coins));
    set_text(luckyBOX_UI[0], std::to_string(box_lvl1));
    set_text(luckyBOX_UI[1], std::to_string(box_lvl2));
    set_text(luckyBOX_UI[2], std::to_string(box_lvl3));
    set_text(luckyBOX_UI[3], std::to_string(box_lvl4));
}

// Indexes through chosen_skin and chosen_weapon, so a stored selection outside the list cannot
// read past it. A level 3 skin with a level 2 weapon gives damage 3*7 + 2*10 = 41, health 3*15 +
// 50 = 95 and defense 15.
void menu::compute_statistics() {
    int s = skins_lvl[chosen_skin()];
    int w = weapon_lvl[chosen_weapon()];
    damage = damage_of(s, w);
    health = health_of(s);
    defense = defense_of(s);
    set_text(stats_UI[0], stat_text(damage_prefix, damage));
    set_text(stats_UI[1], stat_text(health_prefix, health));
    set_text(stats_UI[2], stat_text(defense_prefix, defense));
}

void menu::write_browsed_statistics() {
    // An item not owned shows what it gives at level 1.
    int v = skins_lvl[skin_this_monet] == 0 ? 1 : skins_lvl[skin_this_monet];
    // The other item's level is passed as 0 to show this item's own share: a skin at level 1 gives
    // 7 damage, a weapon at level 1 gives 10.
    set_text(stats_UI_skin[0], stat_text(damage_prefix, damage_of(v, 0)));
    set_text(stats_UI_skin[1], stat_text(health_prefix, health_of(v)));
    set_text(stats_UI_skin[2], stat_text(defense_prefix, defense_of(v)));
    int c = weapon_lvl[weapon_this_monet] == 0 ? 1 : weapon_lvl[weapon_this_monet];
    set_text(stats_UI_gun[0], stat_text(damage_prefix, damage_of(0, c)));
}

void menu::show_models() {
    show_only(skins_main, chosen_skin());
    show_only(weapon_main, chosen_weapon());
    show_only(skins_moment, skin_this_monet);
    show_only(weapon_moment, weapon_this_monet);
}

void menu::write_browsed_texts() {
    // Fills one row of the inventory texts: i is 0 for skins and 1 for weapons. At level 2 with 5
    // points the score reads "5/30", and browsed index 0 is page 1.
    auto write = [](int i, const std::vector<Text*>& lvl, const std::vector<Text*>& score,
                    const std::vector<Text*>& page, int level, int points, int browsed,
                    const char* total) {
        set_text(lvl[i], std::to_string(level));
        set_text(score[i], std::to_string(points) + "/" + std::to_string(score_to_next(level)));
        set_text(page[i], std::to_string(browsed + 1) + total);
    };
    // The page totals are plain text and have to be kept equal to skin_count and weapon_count by
    // hand.
    write(0, lvl_UI, score_UI, page_UI, skins_lvl[skin_this_monet], skins_score[skin_this_monet],
          skin_this_monet, "/60");
    write(1, lvl_UI, score_UI, page_UI, weapon_lvl[weapon_this_monet],
          weapon_score[weapon_this_monet], weapon_this_monet, "/16");
}

void menu::show_controls() {
    // Element 0: not owned; 1: owned, can be chosen; 2: the selection.
    auto show = [](const std::vector<Object*>& controls, int level, bool selected) {
        // Ownership is tested first, so a selected item at level 0 still shows as not owned.
        int shown = level == 0 ? 0 : selected ? 2 : 1;
        show_only(controls, shown);
    };
    show(UI_button_skin, skins_lvl[skin_this_monet], skin_this_monet == chosen_skin());
    show(UI_button_weapon, weapon_lvl[weapon_this_monet], weapon_this_monet == chosen_weapon());
}

// ---- Inventory buttons ----

void menu::skin_next() {
    play(button_audio);
    // Wraps round: after skin 59 comes 0, and stepping back from 0 gives 59.
    skin_this_monet = step_up(skin_this_monet, skin_count - 1);
}
void menu::skin_back() {
    play(button_audio);
    skin_this_monet = step_down(skin_this_monet, skin_count - 1);
}
void menu::skin_next_weapon() {
    play(button_audio);
    // Wraps after weapon 15, so the stored weapons from 16 up are never reached by browsing.
    weapon_this_monet = step_up(weapon_this_monet, weapon_count - 1);
}
void menu::skin_back_weapon() {
    play(button_audio);
    weapon_this_monet = step_down(weapon_this_monet, weapon_count - 1);
}
void menu::button_change_skin() {
    play(button_audio);
    // Changes the field only; the next frame shows the new model and statistics, and the next
    // save_system stores the choice.
    skin = skin_this_monet;
}
void menu::button_change_weapon() {
    play(button_audio);
    weapons = weapon_this_monet;
}

// ---- Store ----

void menu::buy(int price, int type) {
    // The type is checked before it is used as an index. A price equal to the balance is accepted
    // and leaves 0.
    if (type < 1 || type > int(std::size(store_items)) || almaz < price) return;
    const store_item& item = store_items[type - 1];
    // The subtraction is done in 64 bits and then clamped, so an extreme price cannot overflow.
    // With 50 diamonds, buy(20, 5) leaves 30 and adds one tornado.
    almaz = saturate_int32(int64_t(almaz) - price);
    this->*item.counter = add_saturated(this->*item.counter, 1);
    // Saving here keeps the next refresh_counters from bringing back the old balance and count.
    save_system();
    play(audio_buy);
    services().analytics->log_event(item.event);
}

void menu::button_case(int number) {
    play(button_audio);
    int* counts[] = {&box_lvl1, &box_lvl2, &box_lvl3, &box_lvl4};
    // The range test comes first and guards the array access. With an unknown kind or no case
    // left, only the sound and the save happen.
    if (number >= 1 && number <= 4 && *counts[number - 1] >= 1) {
        case_open = true;
        case_id = number;
        set_shown(panel_case, true);
        *counts[number - 1] -= 1;
        services().analytics->log_event("open_box_" + std::to_string(number));
    }
    save_system();
}

// ---- Shell buttons ----

void menu::play(Object* sound_template) {
    if (sound_template) scene().instantiate(*sound_template);
}

// The main menu is always set to the opposite of the panel, so opening one hides the other.
void menu::toggle(Object* panel) {
    play(button_audio);
    bool open = !(panel && panel->active_self());
    set_shown(panel, open);
    set_shown(main_menu, !open);
}

void menu::close_open_inventory() { toggle(inventory); }
void menu::close_open_store() { toggle(store); }
void menu::close_open_settings() { toggle(settings); }
void menu::close_open_lvllist() {
    toggle(lvl_list);
    // Read after the toggle, so it is the new state: the save happens on opening, which stores the
    // chosen skin and weapon before a level is picked from the list.
    if (lvl_list && lvl_list->active_self()) save_system();
}

// The first-run choice: besides storing the language it starts the timer that
// run_tutorial_transition counts. The timer does not depend on the animator, so the tutorial loads
// even without clouds.
void menu::choose_language(std::string_view language, const char* event) {
    services().prefs->set_string(profile_key::language, language);
    services().analytics->log_event(event);
    time_has = true;
    if (clouds_animator) clouds_animator->set_bool("close", true);
    play(button_audio);
}
void menu::but_eng() { choose_language(language_code::english, "step_1_USA"); }
void menu::but_rus() { choose_language(language_code::russian, "step_1_RUS"); }
// The plain language switch, with no move to the tutorial; the icons follow on the next frame
// because they read the profile.
void menu::but_eng2() {
    services().prefs->set_string(profile_key::language, language_code::english);
    play(button_audio);
}
void menu::but_rus2() {
    services().prefs->set_string(profile_key::language, language_code::russian);
    play(button_audio);
}
void menu::but_music1() { services().prefs->set_int(profile_key::music, 0); }
void menu::but_music0() { services().prefs->set_int(profile_key::music, 1); }
void menu::but_vk() {
    services().browser->open(menu_links::vk);
    services().analytics->log_event("vk");
}
void menu::but_inst() {
    services().browser->open(menu_links::instagram);
    services().analytics->log_event("inst");
}
void menu::button_quest() { play(button_audio); }

}  // namespace sky
