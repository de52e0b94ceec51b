// The match controller: turns, the HUD's texts, eliminations and the exits.
#include "match/stats.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "match/AI.h"
#include "match/board.h"
#include "match/main.h"
#include "platform/core/assert.h"
#include "platform/core/random.h"
#include "platform/core/runtime.h"
#include "platform/services/profile_keys.h"
#include "platform/services/services.h"

namespace sky {

namespace {

// The die shows its value twice, in the widget's own Text and in the one on its face child. The
// widget's own may be absent, but the face child must have one, as the last line uses it
// unchecked.
void write_die(Object& dice, const std::string& text) {
    if (auto* t = dice.get<Text>()) t->set_text(text);
    SKY_ASSERT(dice.child(doubled_part::face) && dice.child(doubled_part::face)->get<Text>(),
               "stats: dice_ui has no child text");
    dice.child(doubled_part::face)->get<Text>()->set_text(text);
}

// Gives null past the end of the list. The callers hand the result to set_text, set_active or a
// text lookup, so a list shorter than expected leaves a text or a star out instead of reading
// outside the vector.
template <class T>
T* at(const std::vector<T*>& list, size_t i) {
    return i < list.size() ? list[i] : nullptr;
}

// The first n of a list into a key's array, as their bits, the rest null or 0: one block copy
// when the list is full, as the scenes make every list of the HUD. It writes the whole array.
template <class K, size_t N, class T>
void copy_bits(K (&out)[N], const std::vector<T>& list, size_t n) {
    // The bits go over unconverted, so a key slot and a list element must have the same size, as
    // uint32_t has with the int and float lists used here.
    static_assert(sizeof(K) == sizeof(T) && std::is_trivially_copyable_v<T>);
    if (n == N && list.size() >= N) {
        std::memcpy(out, list.data(), sizeof out);
        return;
    }
    // Clearing comes first so that unused slots hold the same bits in each frame's key. With N = 4
    // and n = 2, slots 0 and 1 take the list's bits and slots 2 and 3 stay 0.
    std::memset(out, 0, sizeof out);
    for (size_t i = 0; i < n && i < N && i < list.size(); ++i)
        std::memcpy(&out[i], &list[i], sizeof(K));
}

// A HUD text, watched: its step is left out while nothing it shows changed.
void set_text(Text* t, const std::string& text) {
    if (!t) return;
    t->watch();
    t->set_text(text);
}

// A text down one of the HUD's widgets, which the scene always gives.
void set_found_text(Text* t, const std::string& text, [[maybe_unused]] const char* missing) {
    SKY_ASSERT(t, missing);
    set_text(t, text);
}

// The two number formats of the HUD's texts.
std::string plain(int n) { return std::to_string(n); }
std::string general(float x) { return format_number(x); }

void set_active(Object* o, bool active) {
    if (o) o->set_active(active);
}

// 3 stars up to 300 steps, 2 up to 400, else 1.
int stars_for(int steps) { return steps <= 300 ? 3 : steps <= 400 ? 2 : 1; }

// Holder child `index`. A damaged profile may name one the holder lacks: nothing shows, and the
// match start, the only caller, says so once.
void show_holder_child(Object* holder, int64_t index, Log& log, const char* what) {
    // The index stays 64 bits wide until it has been checked against the child count; narrowing it
    // earlier could turn a damaged value into a valid child.
    SKY_ASSERT(holder, "stats: main has no weapon or skin holder");
    if (index >= 0 && index < holder->child_count())
        holder->child(int(index))->set_active(true);
    else
        log.warning(std::string("match: the profile's ") + what + " has no model (holder child " +
                    std::to_string(index) + "); none is shown");
}

}  // namespace

// The order matters: step 3 finds jj, step 4 needs it to tell the tutorial from a normal match and
// fills the ids, and steps 6-7 show the models those ids name.
void stats::start() {
    ProfileStore& prefs = *services().prefs;
    // 1. The first start of this level on this installation.
    std::string first = profile_key::second_start(id_LVL);
    // The key is written at once, so the event goes out once per level and profile. Level 1 logs
    // step_10.
    if (!prefs.has(first)) {
        prefs.set_int(first, 1);
        services().analytics->log_event("step_" + std::to_string(id_LVL + 9));
    }
    // 2. Every start.
    services().analytics->log_event("Level_" + std::to_string(id_LVL));
    // 3.
    SKY_ASSERT(pers && pers->get<main>(), "stats: pers has no main");
    jj = pers->get<main>();
    // 4. The human's statistics and boosts come from the profile, except in the tutorial.
    if (jj && !jj->lossons) {
        // The maximum comes from the same profile key in refresh_human_statistics, so the human
        // begins with a full bar. In the tutorial neither is read and the values already in the
        // arrays stand.
        players_hp[size_t(id_pers)] = float(prefs.get_int(profile_key::health));
        note_lists_change();
        id_skin[size_t(id_pers)] = prefs.get_int(profile_key::skin);
        id_weapon[size_t(id_pers)] = prefs.get_int(profile_key::weapon);
        tornado_count = prefs.get_int(profile_key::tornado);
        ice_count = prefs.get_int(profile_key::ice);
        money_boost = prefs.get_int(profile_key::coins);
    }
    // 5.
    set_time_scale(1);
    // 6-7. The chosen models; weapon w is holder child 17 - w.
    if (jj) {
        // Weapon 0 is child 17 and weapon 17 is child 0. The subtraction is done in 64 bits
        // because a damaged, very negative id would overflow an int.
        show_holder_child(jj->weapon, 17 - int64_t(id_weapon[size_t(id_pers)]), *services().log,
                          "weapon");
        show_holder_child(jj->skin, id_skin[size_t(id_pers)], *services().log, "skin");
    }
}

// The steps depend on their order. Eliminations are found before negative hit points are clamped,
// and start_human_turn shows the start button before UI_update reads its state to decide whether
// the boosts appear.
void stats::update() {
    exit_timer();
    refresh_human_statistics();
    write_statistics_texts();
    advance_clock();
    select_stand();
    death_pers();
    clamp_and_write_hit_points();
    animate_die();
    start_human_turn();
    place_chest();
    UI_update();
}

void stats::exit_timer() {
    if (!exit_time_start) return;
    exit_time += frame_time();
    if (exit_time < 1) return;
    // The menu is scene 0 and a level's number is its scene index, so on level 5 the three exits
    // load 5, 0 and 6. Another kind gives -1 and loads nothing.
    int index = type_exit_time == 1   ? id_LVL
                : type_exit_time == 2 ? 0
                : type_exit_time == 3 ? id_LVL + 1
                                      : -1;
    if (index < 0) return;
    // Past the last level there is no scene: the menu, rather than closed clouds for ever.
    if (!scene().runtime().registry().find(index)) index = 0;
    scene().load_scene(index);
}

// The human's three slots are overwritten from the profile each frame, so outside the tutorial a
// value put there by other code lasts only until the next update. A lasting change has to go into
// the profile.
void stats::refresh_human_statistics() {
    if (!jj || jj->lossons) return;
    const ProfileStore& prefs = *services().prefs;
    players_hp_max[size_t(id_pers)] = float(health_(prefs));
    players_damage[size_t(id_pers)] = damage_(prefs);
    players_armour[size_t(id_pers)] = float(defense_(prefs));
}

void stats::write_statistics_texts() {
    const hud_texts::statistics_key key{figure_bits(time_min), figure_bits(time_sec),
                                        figure_bits(steps_all), figure_bits(damage_have)};
    if (hud_texts_.statistics.needed(scene(), key)) write_statistics(key);
}

void stats::write_statistics(const hud_texts::statistics_key& key) {
    // The numbers are not padded: 1 minute and 5 seconds read "GAME TIME: 1:5".
    const std::string& clock = hud_texts_.clock(
        [](int m, int s) { return "GAME TIME: " + std::to_string(m) + ":" + std::to_string(s); },
        time_min, time_sec);
    const std::string& steps =
        hud_texts_.steps([](int n) { return "STEPS: " + std::to_string(n); }, steps_all);
    const std::string& damage = hud_texts_.damage_done(
        [](float d) { return "DAMAGE DONE: " + format_number(d); }, damage_have);
    // Both lists show the same three lines in the same order: clock, steps, damage.
    for (const std::vector<Text*>* texts : {&info, &info2}) {
        set_text(at(*texts, 0), clock);
        set_text(at(*texts, 1), steps);
        set_text(at(*texts, 2), damage);
    }
    // Recording the key comes last; from then on the pass can tell that these figures are already
    // on the screen.
    hud_texts_.statistics.done(scene(), key);
}

// This runs after the texts are written, so a second counted here shows in the next frame.
void stats::advance_clock() {
    time_ += frame_time();
    // Whatever passed beyond the second is dropped.
    if (time_ > 1) {
        ++time_sec;
        time_ = 0;
    }
    if (time_sec > 60) {
        ++time_min;
        time_sec = 0;
    }
}

// Lights the destination tile of each pawn that still has tiles to walk. It waits for the die
// animation to end, and it only switches marks on; nothing here takes them off.
void stats::select_stand() {
    if (dice_change || !jj) return;
    const main& human = *jj;
    for (const Object* pawn : all_players) {
        if (!pawn) continue;
        const AI* ai = pawn->get<AI>();
        // A pawn without an AI is the human's, whose position is in main. n and k are the tile and
        // lap to reach, nm and km those reached so far.
        const int n = ai ? ai->number : human.number, k = ai ? ai->krug : human.krug;
        const int nm = ai ? ai->number_moment : human.number_moment,
                  km = ai ? ai->krug_moment : human.krug_moment;
        // Laps are compared before tiles. A pawn at tile 28 of lap 0 bound for tile 3 of lap 1 is
        // still on its way although 28 > 3; on the same lap, tile 5 bound for 7 is too.
        if (km < k || (km == k && nm < n))
            set_child_active(element(human.obj, n), tile_part::destination, true);
    }
}

void stats::death_pers() {
    // Most frames nobody has fallen, or is falling: nothing to count, show or take off.
    bool anyone = false;
    for (size_t i = 0; i < 4; ++i) anyone |= players_hp[i] <= 0 || players_death[i];
    if (!anyone) {
        smertelno_skok = 0;
        return;
    }
    // All new deaths are marked before any is handled. If the human, as player 3, falls in the
    // same frame as the other three, the count reaches 3 at player 2, and the win check must
    // already see the human as dead.
    bool fresh[4] = {};
    for (size_t i = 0; i < 4; ++i) {
        if (players_hp[i] <= 0 && !players_death[i]) {
            players_death[i] = true;
            fresh[i] = true;
        }
    }
    smertelno_skok = 0;
    for (int j = 0; j < 4; ++j) {
        if (!players_death[size_t(j)]) continue;
        // Counted afresh from 0 each frame, so the number follows players_death and cannot drift.
        ++smertelno_skok;
        Object* pawn = all_players[size_t(j)];
        if (pawn) {
            if (auto* anim = pawn_animator(*pawn)) anim->set_bool("dead", true);
            set_child_active(pawn, pawn_part::elimination, true);
        }
        if (j == id_pers) set_active(lose_panel, true);
        // The sound and the removal from the board happen once per fall, while the animation flag
        // and the panels above are set again each frame.
        if (fresh[j]) {
            spawn_sound(scene(), audio_knockout);
            take_off(j);
        }
        // Three eliminated with the human alive means he is the last one standing. This holds in
        // each later frame too, so both win methods are called repeatedly and guard their rewards
        // with keys_dal.
        if (smertelno_skok > 2 && !players_death[size_t(id_pers)]) {
            if (jj && jj->lossons)
                win_lessons();
            else
                win_level();
        }
    }
}

// A newly eliminated player leaves the board: his tile counts him no more, his tiles are free
// again, and his pawn stays where it fell, outside the board.
void stats::take_off(int j) {
    Object* pawn = all_players[size_t(j)];
    if (!jj || !pawn) return;
    const std::vector<Object*>& obj = jj->obj;
    for (int k = 0; k < int(numbers_players.size()); ++k) {
        // The parent must be non-null: a tile without an occupants part would otherwise match a
        // pawn without a parent, and the wrong tile would lose a count.
        if (pawn->parent() && tile_part_of(obj, k, tile_part::occupants) == pawn->parent()) {
            --numbers_players[size_t(k)];
            break;
        }
    }
    // Owners are stored as the player index plus 1, as 0 means a free tile: player 2's tiles hold
    // 3.
    int code = player_of(*pawn) + 1;
    for (size_t k = 0; k < zahvat_type.size(); ++k) {
        if (zahvat_type[k] != code) continue;
        zahvat_type[k] = 0;
        note_lists_change();
        if (k < zahvat_lvl.size()) zahvat_lvl[k] = 0;
        set_level_markers(obj, int(k), 0);
        if (jj->txtures.size() > 4) set_owner_texture(obj, int(k), jj->txtures[4]);
    }
    // Moving the pawn comes last, because the search above recognises its tile by its current
    // parent.
    if (script_g) pawn->set_parent(script_g, true);
}

// Runs each frame once the match is won. The stars and the panel may be set repeatedly, but what
// follows the keys_dal check happens once.
void stats::win_level() {
    ProfileStore& prefs = *services().prefs;
    const std::string key = profile_key::level_stars(id_LVL);
    // Read before the new stars are stored; read afterwards, a first win would look like a repeat
    // and earn nothing.
    int before = prefs.get_int(key);
    int s = stars_for(steps_all);
    for (int i = 0; i < s; ++i) set_active(at(win_stars, size_t(i)), true);
    prefs.set_int(key, s);
    set_active(win_panel, true);
    if (keys_dal) return;
    if (before != 0) {
        // Won before: no reward, and nothing announces one.
        Object* icon = at(cases_UI_, 0);
        SKY_ASSERT(icon && icon->parent(), "stats: cases_UI_ has no case under a caption");
        set_active(icon->parent()->child(win_cases_part::caption), false);
    } else {
        add_saturated(prefs, profile_key::almaz, 25);
        // Box kind n is shown by case n - 1, so a draw of 3 adds one to box 3 and lights
        // cases_UI_[2].
        int n = random().range(1, 4);
        add_saturated(prefs, profile_key::box_lvl(n), 1);
        set_active(at(cases_UI_, size_t(n - 1)), true);
        set_time_scale(0);
    }
    // Set on a repeated win as well, so the branch above is not taken again in the next frame.
    keys_dal = true;
}

// The tutorial's counterpart of win_level: it stores no stars, gives box 4 instead of a drawn one,
// and marks the lessons as done in the profile. The caller has checked jj, which is used here
// unchecked.
void stats::win_lessons() {
    int s = stars_for(steps_all);
    for (int i = 0; i < s; ++i) set_active(at(win_stars, size_t(i)), true);
    set_active(win_panel, true);
    if (keys_dal) return;
    ProfileStore& prefs = *services().prefs;
    jj->hod_lessons = 7;
    set_active(jj->windows_lessons, false);
    set_active(at(jj->lessons_text, 4), false);
    add_saturated(prefs, profile_key::almaz, 25);
    add_saturated(prefs, profile_key::box_lvl(4), 1);
    prefs.set_int(profile_key::lessons, 1);
    set_active(at(cases_UI_, 3), true);
    set_time_scale(0);
    keys_dal = true;
}

void stats::clamp_and_write_hit_points() {
    // The change is noted only when a value really moves, say from -5 to 0, so readers that hold a
    // lists_key need not look again in other frames.
    for (size_t i = 0; i < 4; ++i)
        if (players_hp[i] < 0) {
            players_hp[i] = 0;
            note_lists_change();
        }
    hud_texts::hit_points_key key;
    copy_bits(key.hit_points, players_hp, 4);
    if (hud_texts_.hit_points_pass.needed(scene(), key)) write_hit_points(key);
}

void stats::write_hit_points(const hud_texts::hit_points_key& key) {
    for (size_t i = 0; i < 4; ++i)
        set_text(at(player_HP_UI, i), hud_texts_.hit_points[i](general, players_hp[i]));
    hud_texts_.hit_points_pass.done(scene(), key);
}

void stats::animate_die() {
    if (!dice_change) return;
    time_t += frame_time();
    if (time_t >= 0.2f) {
        int face = random().range(0, 6);
        if (dice_ui) {
            dice_ui->local_scale = glm::vec3(0.7f);
            write_die(*dice_ui, std::to_string(face));
        }
        ++kolvo_t;
    }
    // The faces drawn are only for show; the roll's result is already in number. On the thirtieth
    // draw the result replaces the drawn face within the same frame. Without a dice_ui the draws
    // are still counted, so dice_change ends all the same.
    if (kolvo_t >= 30) {
        if (dice_ui) {
            dice_ui->local_scale = glm::vec3(1.0f);
            write_die(*dice_ui, std::to_string(number));
        }
        kolvo_t = 0;
        dice_change = false;
    }
}

void stats::start_human_turn() {
    // The token wraps here: after player 3 it becomes 4, which is player 0 again.
    if (who_go > 3) who_go = 0;
    Object* start_but = jj->start_but;
    if (who_go != id_pers) {
        if (start_but) start_but->set_active(false);
    } else if (!perehod) {
        // Done once per turn, with perehod as the latch. If other code hides the button during the
        // turn, it is not brought back until perehod is cleared.
        if (start_but) start_but->set_active(true);
        set_child_active(pers, pawn_part::turn_marker, true);
        perehod = true;
    }
}

void stats::place_chest() {
    if (step != 4 || !jj) return;
    // One uniform draw among the tiles 1 to kolvo on the board that hold no chest yet.
    int last = std::min({kolvo, int(sunduk.size()) - 1, int(jj->obj.size()) - 2});
    std::vector<int> free;
    for (int c = 1; c <= last; ++c)
        if (!sunduk[size_t(c)]) free.push_back(c);
    // step stays 4 here, so the placement is tried again each frame until a tile is free and the
    // template is set.
    if (free.empty() || !sunduk_prefab) return;
    int c = free[size_t(random().range(0, int(free.size()) - 1))];
    scene().instantiate(*sunduk_prefab, *jj->obj[size_t(c)]);
    step = 0;
    sunduk[size_t(c)] = true;
}

void stats::UI_update() {
    // A maximum of 0 (an unset profile) shows an empty bar.
    for (size_t i = 0; i < UI_hp.size() && i < 4; ++i)
        if (Slider* bar = UI_hp[i])
            bar->value = players_hp_max[i] > 0 ? players_hp[i] / players_hp_max[i] : 0;
    const std::pair<Object*, int> boosts[3] = {
        {UI_tornado, tornado_count}, {UI_ice, ice_count}, {UI_money_boost, money_boost}};
    write_figure_texts(boosts);
    if (!jj) return;
    // Either button being active stands for the human's turn; the boosts appear and vanish with
    // them.
    bool own_turn = (jj->continue_but && jj->continue_but->active_self()) ||
                    (jj->start_but && jj->start_but->active_self());
    // The tutorial keeps them back until ten scripted rolls are used.
    if (own_turn && jj->lossons && jj->number_hodes < 10) return;
    for (const auto& [widget, count] : boosts) set_active(widget, own_turn);
}

void stats::write_figure_texts(const std::pair<Object*, int> (&boosts)[3]) {
    // The number of bars decides how many players' figures are written, at most the 4 the key has
    // room for. It is part of the key, so a changed count is a change too.
    const size_t players = std::min<size_t>(UI_hp.size(), 4);
    hud_texts::figures_key key;  // every field written below
    copy_bits(key.coin_figures, players_money, players);
    copy_bits(key.attack_figures, players_damage, players);
    copy_bits(key.armour_figures, players_armour, players);
    for (size_t b = 0; b < 3; ++b) key.boost_figures[b] = figure_bits(boosts[b].second);
    key.players = uint32_t(players);
    const uint64_t hierarchy = scene().hierarchy_changes();
    const bool needed = hud_texts_.figures.needed(scene(), key);
    // Changed figures call for new texts. A changed hierarchy alone calls only for finding the
    // texts again, since a widget's child may have been replaced.
    if (needed || hierarchy != hud_texts_.figures_hierarchy) write_figures(key, needed, boosts);
}

void stats::write_figures(const hud_texts::figures_key& key, bool needed,
                          const std::pair<Object*, int> (&boosts)[3]) {
    const size_t players = key.players;
    const uint64_t hierarchy = scene().hierarchy_changes();
    const std::array<Text*, 22>& texts = figure_texts(players, boosts);
    hud_texts_.figures_hierarchy = hierarchy;
    // When only the hierarchy moved and the same 22 texts were found, they already show the right
    // figures and nothing is written.
    if (!needed && texts == hud_texts_.figures_found) return;
    hud_texts_.figures_found = texts;
    const char* missing = "stats: a HUD figure lacks a text";
    for (size_t i = 0; i < players; ++i) {
        const std::string& money = hud_texts_.money[i](plain, players_money[i]);
        const std::string& attack = hud_texts_.attack[i](plain, players_damage[i]);
        const std::string& armour = hud_texts_.armour[i](general, players_armour[i]);
        set_text(at(UI_money, i), money);
        set_text(at(UI_money2, i), money);
        // Each player has four slots: for player 2, attack is at 8 and 9 and armour at 10 and 11.
        // The boosts follow from 16, so boost 1 has 18 and 19.
        for (size_t c : {0, 1}) {
            set_found_text(texts[i * 4 + c], attack, missing);
            set_found_text(texts[i * 4 + 2 + c], armour, missing);
        }
    }
    for (size_t b = 0; b < 3; ++b) {
        const std::string& text = hud_texts_.boosts[b](plain, boosts[b].second);
        for (size_t k : {0, 1})
            set_found_text(texts[16 + b * 2 + k], text, "stats: a boost widget has no count text");
    }
    hud_texts_.figures.done(scene(), key);
}

const std::array<Text*, 22>& stats::figure_texts(size_t players,
                                                 const std::pair<Object*, int> (&boosts)[3]) {
    hud_children& h = hud_children_;
    // Slots of players beyond the count must be null, or texts from an earlier call would spoil
    // the comparison with figures_found.
    h.texts.fill(nullptr);
    for (size_t i = 0; i < players; ++i)
        for (size_t c : {0, 1}) {
            const int part = c == 0 ? figure_part::shadow : figure_part::face;
            h.texts[i * 4 + c] = h.attack[i][c](at(UI_damage, i), {part});
            h.texts[i * 4 + 2 + c] = h.armour[i][c](at(UI_armour, i), {part});
        }
    for (size_t b = 0; b < 3; ++b) {
        const Object* widget = boosts[b].first;
        h.texts[16 + b * 2] = h.boosts[b][0](widget, {boost_part::count, count_part::text});
        h.texts[16 + b * 2 + 1] =
            h.boosts[b][1](widget, {boost_part::count, count_part::text, doubled_part::face});
    }
    return h.texts;
}

// Starts the exit that exit_timer completes. A second button pressed meanwhile changes the
// destination, but exit_time runs on from where it was.
void stats::choose_exit(int kind) {
    type_exit_time = kind;
    exit_time_start = true;
    if (clouds) clouds->set_bool("close", true);
    // The pause or a first win may have left the time scale at 0.
    set_time_scale(1);
}

void stats::restart_lvl() { choose_exit(1); }
void stats::return_home() { choose_exit(2); }
void stats::next_lvl() { choose_exit(3); }

void stats::btn_pause() {
    if (!pause_windows) return;
    // The window's own state decides the direction, so one button both pauses and resumes.
    bool paused = pause_windows->active_self();
    set_time_scale(paused ? 1 : 0);
    pause_windows->set_active(!paused);
}

void stats::button_lessons() {
    if (jj) ++jj->hod_lessons;
}

lists_key stats::lists_seen_at() const {
    // scene() is asked only when the object is attached; a detached one reports 0 reflected
    // changes.
    return {lists_writes_, attached() ? scene().text_changes() : 0};
}

int stats::player_of(const Object& pawn) const {
    if (auto* ai = pawn.get<AI>()) return ai->id_player;
    return id_pers;
}

}  // namespace sky
