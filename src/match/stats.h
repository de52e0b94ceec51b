#pragma once
// The match controller: turn order, the per-player and per-tile arrays, the HUD references and
// the exits. One per match scene, on the object tagged "MainCamera".
#include <array>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/services/profile_keys.h"
#include "platform/services/profile_value.h"
#include "platform/ui/cached_text.h"
#include "platform/ui/widgets.h"

namespace sky {

// Every text the match controller writes each frame, by what it shows.
struct hud_texts {
    figure_text<int, int> clock;  // minutes, seconds
    figure_text<int> steps;
    figure_text<float> damage_done;
    std::array<figure_text<float>, 4> hit_points;
    std::array<figure_text<int>, 4> money;
    std::array<figure_text<int>, 4> attack;
    std::array<figure_text<float>, 4> armour;
    std::array<figure_text<int>, 3> boosts;  // tornado, ice, coin bonus
    // What each step that writes texts wrote them from last: the figures alone. The lists of
    // Texts and widgets are the scene's, set when it is built or through reflection, and
    // either moves the scene's count of text changes (a Text coming to life, a reflected
    // write), which the passes hold as well.
    struct statistics_key {
        uint32_t time_min, time_sec, steps_all, damage_have;
    };
    struct hit_points_key {
        uint32_t hit_points[4];
    };
    struct figures_key {
        uint32_t coin_figures[4], attack_figures[4], armour_figures[4], boost_figures[3], players;
    };
    text_pass<statistics_key> statistics;
    text_pass<hit_points_key> hit_points_pass;
    text_pass<figures_key> figures;
    // The texts down the widgets the figures were written to, and the hierarchy they were found
    // in: most hierarchy changes leave every one where it was.
    std::array<Text*, 4 * 4 + 3 * 2> figures_found{};
    uint64_t figures_hierarchy = 0;
};

// The texts down the HUD's figures that the match controller writes, each found again only
// when the hierarchy changed or its figure is another object.
struct hud_children {
    std::array<std::array<text_at, 2>, 4> attack, armour;  // the shadow's, the face's
    std::array<std::array<text_at, 2>, 3> boosts;          // the count's, its face's
    // Player i's attack shadow and face, then his armour's, at 4 i; each boost's count and its
    // face at 16 + 2 b.
    std::array<Text*, 4 * 4 + 3 * 2> texts{};
};

// What a reader of the lists of owners, levels, coins and hit points saw them at: the writes of
// the match's code, and the scene's count of the texts' changes, which every write through
// reflection (a save restored, a scenario's setting) bumps as well.
struct lists_key {
    uint64_t writes = 0;
    uint64_t reflected = 0;
    bool operator==(const lists_key&) const = default;
};

// `main` is declared here only: code that copies a `stats` or reads its fields by name needs
// match/main.h as well (its reflection reaches `jj`).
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
    // Sound templates of our own, one per event only the match's code sees; any may be null.
    Object* audio_dice = nullptr;      // a roll starts
    Object* audio_step = nullptr;      // a walking pawn reaches a tile
    Object* audio_capture = nullptr;   // a free tile is bought
    Object* audio_upgrade = nullptr;   // a tile goes up a level
    Object* audio_income = nullptr;    // owned tiles pay out
    Object* audio_knockout = nullptr;  // a player is eliminated
    bool give_money = false;           // a pawn has landed since the last payout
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

    // Every writer of zahvat_type, zahvat_lvl, players_money or players_hp calls it, so a
    // reader that saw the lists at a key may skip them while the key stands.
    void note_lists_change() { ++lists_writes_; }
    lists_key lists_seen_at() const;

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
    // The texts of UI_update: coins, attack, armour and the boosts' counts.
    void write_figure_texts(const std::pair<Object*, int> (&boosts)[3]);
    // The writes of the text passes, apart: most frames leave them out, and a frame that does
    // then saves no registers for them.
    [[gnu::noinline]] void write_statistics(const hud_texts::statistics_key& key);
    [[gnu::noinline]] void write_hit_points(const hud_texts::hit_points_key& key);
    [[gnu::noinline]] void write_figures(const hud_texts::figures_key& key, bool needed,
                                         const std::pair<Object*, int> (&boosts)[3]);
    const std::array<Text*, 22>& figure_texts(size_t players,
                                              const std::pair<Object*, int> (&boosts)[3]);

    uint64_t lists_writes_ = 0;  // bumped by note_lists_change
    hud_texts hud_texts_;        // the texts last written, with the figures they show
    hud_children hud_children_;
    // The human's statistics, as the profile gives them.
    profile_value<int32_t> health_{profile_key::health};
    profile_value<int32_t> damage_{profile_key::damage};
    profile_value<int32_t> defense_{profile_key::defense};

public:
    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(stats, id_LVL),
        SKY_FIELD(stats, jj),
        SKY_FIELD(stats, pers),
        SKY_FIELD(stats, id_pers),
        SKY_FIELD(stats, kolvo),
        SKY_FIELD(stats, sunduk),
        SKY_FIELD(stats, zahvat_lvl),
        SKY_FIELD(stats, zahvat_type),
        SKY_FIELD(stats, numbers_players),
        SKY_FIELD(stats, step),
        SKY_FIELD(stats, sunduk_prefab),
        SKY_FIELD(stats, players_hp),
        SKY_FIELD(stats, players_hp_max),
        SKY_FIELD(stats, players_money),
        SKY_FIELD(stats, players_damage),
        SKY_FIELD(stats, players_armour),
        SKY_FIELD(stats, id_skin),
        SKY_FIELD(stats, id_weapon),
        SKY_FIELD(stats, players_death),
        SKY_FIELD(stats, UI_hp),
        SKY_FIELD(stats, UI_money),
        SKY_FIELD(stats, UI_money2),
        SKY_FIELD(stats, UI_damage),
        SKY_FIELD(stats, UI_armour),
        SKY_FIELD(stats, player_HP_UI),
        SKY_FIELD(stats, all_players),
        SKY_FIELD(stats, prefab_plus),
        SKY_FIELD(stats, prefab_minus),
        SKY_FIELD(stats, souls_prefab),
        SKY_FIELD(stats, script_g),
        SKY_FIELD(stats, audio_dice),
        SKY_FIELD(stats, audio_step),
        SKY_FIELD(stats, audio_capture),
        SKY_FIELD(stats, audio_upgrade),
        SKY_FIELD(stats, audio_income),
        SKY_FIELD(stats, audio_knockout),
        SKY_FIELD(stats, give_money),
        SKY_FIELD(stats, tornado_count),
        SKY_FIELD(stats, ice_count),
        SKY_FIELD(stats, money_boost),
        SKY_FIELD(stats, UI_tornado),
        SKY_FIELD(stats, UI_ice),
        SKY_FIELD(stats, UI_money_boost),
        SKY_FIELD(stats, case_ui),
        SKY_FIELD(stats, text_pohvala),
        SKY_FIELD(stats, time_min),
        SKY_FIELD(stats, time_sec),
        SKY_FIELD(stats, time_),
        SKY_FIELD(stats, damage_have),
        SKY_FIELD(stats, steps_all),
        SKY_FIELD(stats, info),
        SKY_FIELD(stats, info2),
        SKY_FIELD(stats, who_go),
        SKY_FIELD(stats, hodit_mojet),
        SKY_FIELD(stats, dice_ui),
        SKY_FIELD(stats, time_t),
        SKY_FIELD(stats, dice_change),
        SKY_FIELD(stats, kolvo_t),
        SKY_FIELD(stats, number),
        SKY_FIELD(stats, perehod),
        SKY_FIELD(stats, lose_panel),
        SKY_FIELD(stats, win_panel),
        SKY_FIELD(stats, win_stars),
        SKY_FIELD(stats, cases_UI_),
        SKY_FIELD(stats, keys_dal),
        SKY_FIELD(stats, smertelno_skok),
        SKY_FIELD(stats, tornado_have),
        SKY_FIELD(stats, exit_time),
        SKY_FIELD(stats, exit_time_start),
        SKY_FIELD(stats, type_exit_time),
        SKY_FIELD(stats, clouds),
        SKY_FIELD(stats, pause_windows));
    static constexpr auto methods = reflect(
        SKY_METHOD(stats, text_pohval),
        SKY_METHOD(stats, restart_lvl),
        SKY_METHOD(stats, return_home),
        SKY_METHOD(stats, next_lvl),
        SKY_METHOD(stats, btn_pause),
        SKY_METHOD(stats, button_lessons));
    // clang-format on
};

}  // namespace sky
