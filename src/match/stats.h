#pragma once
// The match controller: turn order, the per-player and per-tile arrays, the HUD references and
// the exits. One per match scene, on the object tagged "MainCamera".
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/ui/widgets.h"

namespace sky {

class main;

class stats final : public Behaviour<stats> {
public:
    int id_LVL = 0;  // level number of this scene (also its build index)

private:
    main* jj = nullptr;  // the human's pawn controller, taken from `pers` at start

public:
    Object* pers = nullptr;                              // the human's pawn
    int id_pers = 0;                                     // the human's player index
    int kolvo = 1;                                       // chests are placed on tiles 1 to kolvo
    std::vector<bool> sunduk = std::vector<bool>(1);     // per tile: a chest was placed
    std::vector<int> zahvat_lvl = std::vector<int>(1);   // per tile: upgrade level 0-3
    std::vector<int> zahvat_type = std::vector<int>(1);  // per tile: 0 free, p + 1 owner p
    std::vector<int> numbers_players = std::vector<int>(1);  // per tile: pawns standing there
    int step = 0;                                            // a chest is placed at 4
    Object* sunduk_prefab = nullptr;                         // chest template
    std::vector<float> players_hp = std::vector<float>(4);   // current hit points
    std::vector<float> players_hp_max = std::vector<float>(4);
    std::vector<int> players_money = std::vector<int>(4);
    std::vector<int> players_damage = std::vector<int>(4);
    std::vector<float> players_armour = std::vector<float>(4);
    std::vector<int> id_skin = std::vector<int>(4);
    std::vector<int> id_weapon = std::vector<int>(4);
    std::vector<bool> players_death = std::vector<bool>(4);
    std::vector<Slider*> UI_hp = std::vector<Slider*>(4);
    std::vector<Text*> UI_money = std::vector<Text*>(4);
    std::vector<Text*> UI_money2 = std::vector<Text*>(4);
    std::vector<Object*> UI_damage = std::vector<Object*>(4);
    std::vector<Object*> UI_armour = std::vector<Object*>(4);
    std::vector<Text*> player_HP_UI = std::vector<Text*>(4);
    std::vector<Object*> all_players = std::vector<Object*>(4);  // the pawns by player index
    Object* prefab_plus = nullptr;                               // floating number: gains
    Object* prefab_minus = nullptr;                              // floating number: losses
    Object* souls_prefab = nullptr;
    Object* script_g = nullptr;  // eliminated pawns are moved under it
    bool give_money = false;     // a pawn has landed since the last payout
    int tornado_count = 0;
    int ice_count = 0;
    int money_boost = 0;
    Object* UI_tornado = nullptr;
    Object* UI_ice = nullptr;
    Object* UI_money_boost = nullptr;
    Object* case_ui = nullptr;
    std::vector<Object*> text_pohvala = std::vector<Object*>(5);
    int time_min = 0;
    int time_sec = 0;
    float time_ = 0;
    float damage_have = 0;  // damage received by the human so far
    int steps_all = 0;      // sum of the human's rolls
    std::vector<Text*> info = std::vector<Text*>(3);
    std::vector<Text*> info2 = std::vector<Text*>(3);
    int who_go = 0;             // turn token: the player whose turn it is
    bool hodit_mojet = true;    // the next roll may start
    Object* dice_ui = nullptr;  // die display: a text whose child 0 is a second text

private:
    float time_t = 0;  // die-animation timer, never reset

public:
    bool dice_change = false;  // the die animation is running

private:
    int kolvo_t = 0;  // faces drawn in the current die animation

public:
    int number = 0;        // value of the last roll
    bool perehod = false;  // the start of the human's current turn has been shown
    Object* lose_panel = nullptr;
    Object* win_panel = nullptr;
    std::vector<Object*> win_stars = std::vector<Object*>(3);
    std::vector<Object*> cases_UI_ = std::vector<Object*>(4);

private:
    bool keys_dal = false;  // the level reward has been granted

public:
    int smertelno_skok = 0;     // number of eliminated players
    bool tornado_have = false;  // a tornado is running
    float exit_time = 0;
    bool exit_time_start = false;
    int type_exit_time = 0;
    Animator* clouds = nullptr;
    Object* pause_windows = nullptr;

    void start() override;
    void update() override;

    // Called after each capture and upgrade by the human; it has no effect.
    void text_pohval() {}

    // Buttons: the exits (behind one second of clouds), the pause and the lesson window.
    void restart_lvl();
    void return_home();
    void next_lvl();
    void btn_pause();
    void button_lessons();

    // Frame steps, in their order.
    void exit_timer();
    void refresh_human_statistics();
    void write_statistics_texts();
    void advance_clock();
    void select_stand();
    void death_pers();
    void clamp_and_write_hit_points();
    void animate_die();
    void start_human_turn();
    void place_chest();
    void UI_update();

    // The player index of a pawn: its opponent's `id_player`, or the human's index.
    int player_of(const Object& pawn) const;

private:
    void choose_exit(int kind);
    void take_off(int j);
    void win_level();
    void win_lessons();

public:
    static constexpr auto fields = reflect(
        &stats::id_LVL, "id_LVL", &stats::jj, "jj", &stats::pers, "pers", &stats::id_pers,
        "id_pers", &stats::kolvo, "kolvo", &stats::sunduk, "sunduk", &stats::zahvat_lvl,
        "zahvat_lvl", &stats::zahvat_type, "zahvat_type", &stats::numbers_players,
        "numbers_players", &stats::step, "step", &stats::sunduk_prefab, "sunduk_prefab",
        &stats::players_hp, "players_hp", &stats::players_hp_max, "players_hp_max",
        &stats::players_money, "players_money", &stats::players_damage, "players_damage",
        &stats::players_armour, "players_armour", &stats::id_skin, "id_skin", &stats::id_weapon,
        "id_weapon", &stats::players_death, "players_death", &stats::UI_hp, "UI_hp",
        &stats::UI_money, "UI_money", &stats::UI_money2, "UI_money2", &stats::UI_damage,
        "UI_damage", &stats::UI_armour, "UI_armour", &stats::player_HP_UI, "player_HP_UI",
        &stats::all_players, "all_players", &stats::prefab_plus, "prefab_plus",
        &stats::prefab_minus, "prefab_minus", &stats::souls_prefab, "souls_prefab",
        &stats::script_g, "script_g", &stats::give_money, "give_money", &stats::tornado_count,
        "tornado_count", &stats::ice_count, "ice_count", &stats::money_boost, "money_boost",
        &stats::UI_tornado, "UI_tornado", &stats::UI_ice, "UI_ice", &stats::UI_money_boost,
        "UI_money_boost", &stats::case_ui, "case_ui", &stats::text_pohvala, "text_pohvala",
        &stats::time_min, "time_min", &stats::time_sec, "time_sec", &stats::time_, "time_",
        &stats::damage_have, "damage_have", &stats::steps_all, "steps_all", &stats::info, "info",
        &stats::info2, "info2", &stats::who_go, "who_go", &stats::hodit_mojet, "hodit_mojet",
        &stats::dice_ui, "dice_ui", &stats::time_t, "time_t", &stats::dice_change, "dice_change",
        &stats::kolvo_t, "kolvo_t", &stats::number, "number", &stats::perehod, "perehod",
        &stats::lose_panel, "lose_panel", &stats::win_panel, "win_panel", &stats::win_stars,
        "win_stars", &stats::cases_UI_, "cases_UI_", &stats::keys_dal, "keys_dal",
        &stats::smertelno_skok, "smertelno_skok", &stats::tornado_have, "tornado_have",
        &stats::exit_time, "exit_time", &stats::exit_time_start, "exit_time_start",
        &stats::type_exit_time, "type_exit_time", &stats::clouds, "clouds", &stats::pause_windows,
        "pause_windows");
    static constexpr auto methods =
        reflect(&stats::text_pohval, "text_pohval", &stats::restart_lvl, "restart_lvl",
                &stats::return_home, "return_home", &stats::next_lvl, "next_lvl", &stats::btn_pause,
                "btn_pause", &stats::button_lessons, "button_lessons");
};

}  // namespace sky
