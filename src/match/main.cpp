// The human's pawn controller: the walk, the buttons, the boosts and the tutorial's lessons.
#include "match/main.h"

#include <algorithm>
#include <initializer_list>

#include "match/AI.h"
#include "match/board.h"
#include "match/tornado.h"
#include "platform/core/assert.h"
#include "platform/core/input.h"
#include "platform/core/random.h"
#include "platform/core/saturating.h"
#include "platform/services/profile_keys.h"
#include "platform/services/services.h"

namespace sky {

// Moves the human's pawn and carries out his buttons. The button methods mostly just change
// fields, and the next fixed step acts on them: a roll pushes number ahead and MovePers walks
// number_moment after it, while a boost sets a flag that its own step picks up. A landing shows
// the continue button, which lets show_buy_buttons offer the tile and button_continue pay income
// and pass the turn on. start must have found the stats object first, because the fixed steps and
// the buttons do nothing without it.
void main::start() {
    set_time_scale(1);
    SKY_ASSERT(cam && cam->get<stats>(), "main: cam has no stats");
    jj = cam->get<stats>();
    // The draw is made even when the music list is empty, so random() is called the same number of
    // times either way; an absent or null track is passed over.
    int track = random().range(0, 1);
    if (track < int(music.size()) && music[size_t(track)]) music[size_t(track)]->set_active(true);
}

namespace {

// An index past the end gives null, which lessons_void skips, so a short text or cursor list just
// shows less.
template <class T>
T* at(const std::vector<T*>& list, size_t i) {
    return i < list.size() ? list[i] : nullptr;
}

// Hand-overs a boost waits after its use before it can be used again, by boost.
constexpr int cooldown_limit[3] = {5, 2, 4};

}  // namespace

// These counts are compared only for equality. The pawn's tile is included because it can change
// without any scene count moving.
main::Quiet main::quiet_now() const {
    const Scene& s = scene();
    return {s.switches_on(), s.hierarchy_changes(), s.text_changes(), number_moment};
}

// Mirrors the conditions under which the steps have work, so a new step or pending flag needs its
// own term here, or fixed_update may skip it. Reads jj, so the caller must have checked it.
inline bool main::idle() const {
    // Signed so that an empty board makes L - 1 equal -1 and a pawn on tile 0 counts as busy;
    // unsigned arithmetic would wrap to a huge limit.
    const int L = int(obj.size());
    return !lossons && boost[0] <= cooldown_limit[0] && boost[1] <= cooldown_limit[1] &&
           boost[2] <= cooldown_limit[2] && !vibor_ice && !create_tornado && number < L - 1 &&
           number_moment < L - 1 && _speed_rotate == 0 &&
           !(continue_but && continue_but->active_self()) &&
           !(krug_moment < krug && !jj->dice_change) && number_moment >= number && !raschet_go;
}

// Skips the steps once one of them is known to have changed nothing. If an idle step moves a scene
// count, quiet_known_ stays false and the next step runs too; when that one leaves the counts
// alone, later steps return early until a count or an idle() field changes.
void main::fixed_update() {
    if (!jj) return;
    const bool idle_before = idle();
    const Quiet before = idle_before ? quiet_now() : Quiet{};
    if (idle_before && quiet_known_ && before == quiet_) return;
    take_steps();
    quiet_ = before;
    // Idle must hold on both sides of the step, and the counts must match those taken before it;
    // otherwise the step did work and may have more to do.
    quiet_known_ = idle_before && idle() && quiet_now() == before;
}

// The order matters: laps are wrapped before the buttons and the walk use the tile indices. As
// MovePers comes last, the buy and upgrade buttons for a landing appear one step after the
// continue button.
void main::take_steps() {
    lessons_void();
    count_boost_cooldowns();
    ice_sprice();
    create_tornado_void();
    wrap_laps();
    spin();
    show_buy_buttons();
    MovePers();
}

// Applies the current stage rather than a transition, so each stage also hides what the one before
// it showed. Stage 3 is left through button_continue, and stage 5 at the end of this method.
void main::lessons_void() {
    if (!lossons) return;
    // What each stage shows (+) and hides (-), re-applied every step; the lesson button
    // is shown (1), hidden (0) or left (-1).
    struct Shown {
        Object* object;
        bool active;
    };
    Object* window = windows_lessons;
    auto text = [&](size_t k) { return at(lessons_text, k); };
    auto cursor = [&](size_t k) { return at(lessons_kursor, k); };
    // At most five a stage, kept on the stack: this runs every fixed step of the tutorial.
    struct Stage {
        Shown list[5];
        size_t count;
        // Copies the entries because the array behind a braced list lasts only for the statement
        // that builds it, while shown is read after the switch.
        Stage(std::initializer_list<Shown> s) : list{}, count(std::min<size_t>(s.size(), 5)) {
            SKY_ASSERT(s.size() <= 5, "main: a lesson stage shows more than five objects");
            std::copy(s.begin(), s.begin() + count, list);
        }
    };
    Stage shown{};
    int lesson_button = -1;
    switch (hod_lessons) {
        case 0:
            shown = {{window, true}, {text(0), true}};
            lesson_button = 1;
            break;
        case 1:
            shown = {{window, true}, {text(1), true}, {cursor(0), true}, {text(0), false}};
            lesson_button = 1;
            break;
        case 2:
            shown = {{window, true},
                     {text(2), true},
                     {cursor(1), true},
                     {text(1), false},
                     {cursor(0), false}};
            lesson_button = 1;
            break;
        case 3:
            shown = {{window, false}, {text(2), false}, {cursor(1), false}};
            lesson_button = 0;
            break;
        case 4:
            shown = {{window, true}, {text(3), true}};
            lesson_button = 1;
            break;
        case 5:
            shown = {{window, false}, {text(3), false}};
            lesson_button = 0;
            break;
        case 6:
            // While this stage lasts, button_continue refuses, so the turn cannot be handed over.
            shown = {{window, true}, {text(4), true}};
            break;
        case 7:
            shown = {{window, false}, {text(4), false}};
            break;
        default:
            // Also skips the logging and the stage change below, so hod_lessons is 0 to 7 from
            // there on and its cast to size_t cannot wrap.
            return;
    }
    for (size_t i = 0; i < shown.count; ++i)
        if (Object* o = shown.list[i].object) o->set_active(shown.list[i].active);
    if (button_lessons && lesson_button >= 0) button_lessons->set_active(lesson_button == 1);
    size_t stage = size_t(hod_lessons);
    // The flag limits the event to once per stage although this runs every step; stage 0 logs
    // "step_2_train".
    if (stage < lessons_stats.size() && !lessons_stats[stage]) {
        lessons_stats[stage] = true;
        services().analytics->log_event("step_" + std::to_string(hod_lessons + 2) + "_train");
    }
    // The tenth scripted roll holds the turn for the boosts.
    if (hod_lessons == 5 && number_hodes == 10) hod_lessons = 6;
}

// The order here must match boost, cooldown_limit and the indices passed to spend_boost. i must be
// 0 to 2, and jj must be set.
Object* main::boost_marker(int i) const {
    Object* widgets[3] = {jj->UI_tornado, jj->UI_ice, jj->UI_money_boost};
    SKY_ASSERT(widgets[i] && widgets[i]->child(boost_part::cooldown),
               "main: a boost widget has no cooldown marker");
    return widgets[i]->child(boost_part::cooldown);
}

void main::count_boost_cooldowns() {
    for (int i = 0; i < 3; ++i) {
        // The limit has to be passed, not just reached: the tornado's marker goes out when its
        // counter is 6, as 6 > 5.
        if (boost[size_t(i)] <= cooldown_limit[i]) continue;
        boost[size_t(i)] = 0;
        if (Object* marker = boost_marker(i)) marker->set_active(false);
    }
}

void main::hide_ice_targets() {
    const Scene& s = scene();
    // The board list changes only through reflection, which the scene's count of texts' changes
    // counts, or by a destroy's remap, a hierarchy change: while the count stands, the list is
    // not even compared.
    if (ice_hidden_ && ice_hidden_switches_ == s.switches_on() &&
        ice_hidden_hierarchy_ == s.hierarchy_changes() &&
        (ice_hidden_texts_ == s.text_changes() || ice_hidden_board_ == obj)) {
        // The board was just found equal, so taking the new count spares the next call the
        // comparison.
        ice_hidden_texts_ = s.text_changes();
        return;
    }
    // Children are only ever added after the last, so while the hierarchy and the board stand,
    // every tile's target is the one found before, unless a tile had none to find: when only
    // something was switched on, the targets are switched off again without being looked up.
    if (!ice_targets_whole_ || ice_hidden_hierarchy_ != s.hierarchy_changes() ||
        (ice_hidden_texts_ != s.text_changes() && ice_hidden_board_ != obj)) {
        ice_targets_.clear();
        ice_targets_whole_ = true;
        for (Object* tile : obj) {
            Object* target = tile ? tile->child(tile_part::ice_target) : nullptr;
            if (target)
                ice_targets_.push_back(target);
            else
                ice_targets_whole_ = false;
        }
        ice_hidden_board_ = obj;
    }
    for (Object* target : ice_targets_) target->set_active(false);
    // Read after the loop, so that anything the hiding itself adds to the counts is not taken for
    // an outside change on the next call.
    ice_hidden_switches_ = s.switches_on();
    ice_hidden_hierarchy_ = s.hierarchy_changes();
    ice_hidden_texts_ = s.text_changes();
    ice_hidden_ = true;
}

// While a target is being chosen, marks every tile that has occupants and waits for a press. A
// press that misses or hits something not tagged "stand" leaves the choice open; a struck tile
// ends it, even an empty one.
void main::ice_sprice() {
    if (!vibor_ice) return hide_ice_targets();
    Input& input = scene().input();
    Ray ray = camer ? camer->screen_point_to_ray(input.pointer_position()) : Ray{};
    for (size_t t = 0; t < obj.size(); ++t) {
        Object* node = tile_part_of(obj, int(t), tile_part::occupants);
        if (node && node->child_count() > 0) set_child_active(obj[t], tile_part::ice_target, true);
    }
    if (!input.pointer_down() || !camer) return;
    RaycastHit hit = scene().raycast(ray, 200);
    if (!hit || hit.tag() != "stand") return;
    Object& tile = *hit.object;
    spawn_sound(scene(), audio_ship);
    set_child_active(&tile, tile_part::ice_hit, true);
    if (Object* node = tile.child(tile_part::occupants)) {
        const std::string text = "-" + std::to_string(ice_hit_points);
        for (int i = 0; i < node->child_count(); ++i) {
            Object& pawn = *node->child(i);
            AI* ai = pawn.get<AI>();
            // A pawn without an AI is the human's, so he loses hit points too if he stands on the
            // struck tile.
            int p = ai ? ai->id_player : jj->id_pers;
            if (p < 0 || p >= int(jj->players_hp.size())) continue;
            jj->players_hp[size_t(p)] -= float(ice_hit_points);
            jj->note_lists_change();
            floating_number(scene(), jj->prefab_minus, pawn, text);
        }
    }
    vibor_ice = false;
}

void main::create_tornado_void() {
    if (!create_tornado) return;
    // Cleared before the prefab check, so a missing prefab drops the request instead of keeping
    // the steps busy with it.
    create_tornado = false;
    if (!tornado_prefab) return;
    // At the top level: under the spinning pawn root it would be carried round and could miss
    // every tile for ever.
    Object& copy = scene().instantiate(*tornado_prefab, object().position(), object().rotation());
    if (auto* t = copy.get<tornado>()) {
        t->number = number;
        t->number_moment = number;
        t->pl_set(&object());
    }
}

void main::wrap_laps() {
    // The sky:: is needed: inside the class the plain name finds this member, not the board's
    // function.
    sky::wrap_laps(int(obj.size()), number, krug, number_moment, krug_moment);
}

void main::spin() {
    if (_speed_rotate != 0) object().rotate({0.0f, _speed_rotate, 0.0f});
}

// Offers at most one kind of action: buying for owner 0, or the upgrade whose index equals the
// tile's level when the human owns it. With type 0, a tile of owner 1 at level 2 shows only
// butt_upgrade[2].
void main::show_buy_buttons() {
    bool landed = continue_but && continue_but->active_self();
    // Most steps nobody has landed: every button is hidden, whatever the tile.
    if (!landed) {
        if (butt_buy) butt_buy->set_active(false);
        for (Object* button : butt_upgrade)
            if (button) button->set_active(false);
        return;
    }
    bool here = standing_at_destination() && number >= 0 && number < int(jj->zahvat_type.size()) &&
                number < int(jj->zahvat_lvl.size());
    int owner = here ? jj->zahvat_type[size_t(number)] : -1;
    int level = here ? jj->zahvat_lvl[size_t(number)] : -1;
    if (butt_buy) butt_buy->set_active(here && owner == 0 && landed);
    for (size_t k = 0; k < butt_upgrade.size(); ++k)
        if (butt_upgrade[k])
            butt_upgrade[k]->set_active(here && owner == type + 1 && level == int(k) && landed);
}

// Walks one step, stands, or lands. The lap test comes first because indices alone mislead across
// the board's end: at tile 18 heading for tile 2 of the next lap, 18 >= 2 would look like having
// arrived. While dice_change is set the pawn does not walk.
void main::MovePers() {
    Object& pawn = object();
    if (krug_moment < krug && !jj->dice_change) {
        // Crossing the end of the board: reaching a tile here is no landing.
        if (walking_step(pawn, walk_, number_moment, _speed, obj, *jj)) ++number_moment;
    } else if (number_moment >= number) {
        walk_.set_running(pawn, false);
        attach_to_tile(pawn, obj, number_moment);
    } else if (!jj->dice_change) {
        // The increment happens only when a tile is reached, and only the last one is a landing:
        // going from 5 to 8, tiles 6 and 7 are passed and 8 runs the block.
        if (walking_step(pawn, walk_, number_moment, _speed, obj, *jj) &&
            ++number_moment == number) {
            int t = number;
            ++jj->numbers_players[size_t(t)];
            raschet_go = true;
            attach_to_tile(pawn, obj, t);
            set_child_active(element(obj, t), tile_part::destination, false);
            tile_effect(*jj, pawn, jj->id_pers, t, audio_dmg, audio_health);
            // Arms one income payment, which button_continue makes and then disarms.
            jj->give_money = true;
            if (continue_but) continue_but->set_active(true);
        }
    }
    // Runs in the landing step itself and in each later one while raschet_go stays set, which also
    // keeps idle() false.
    if (raschet_go)
        resolve_landing(*jj, pawn, jj->id_pers, number_moment, obj, damage,
                        {a, b, time_t, raschet_go}, frame_time(), random());
}

void main::button_start() {
    if (!jj || jj->tornado_have || vibor_ice) return;
    // The pawn leaves its tile's count here and joins the destination's in MovePers, so during the
    // walk it is counted on neither.
    if (number_moment >= 0 && number_moment < int(jj->numbers_players.size()))
        --jj->numbers_players[size_t(number_moment)];
    int roll = draw_roll(*this, random());
    // May run past the last tile; wrap_laps deals with that in the next fixed step, before the
    // walk uses it.
    number += roll;
    jj->hodit_mojet = false;
    jj->dice_change = true;
    jj->number = roll;
    jj->steps_all += roll;
    spawn_sound(scene(), jj->audio_dice);
    if (start_but) start_but->set_active(false);
}

// Ends the human's turn. The refusals come before any change, so a refused press leaves the turn
// as it was.
void main::button_continue() {
    if (!jj || jj->tornado_have || vibor_ice) return;
    // The tutorial holds the turn until its lesson allows it.
    if (hod_lessons == 6) return;
    if (hod_lessons == 3) {
        // item_count grows with each capture and upgrade, so this lesson needs two of them before
        // the turn can pass.
        if (item_count < 2) return;
        hod_lessons = 4;
    }
    if (continue_but) continue_but->set_active(false);
    if (start_but) start_but->set_active(false);
    ++jj->who_go;
    set_child_active(&object(), pawn_part::turn_marker, false);
    jj->perehod = false;
    // A boost whose cooldown marker shows counts one more hand-over.
    const Object* widgets[3] = {jj->UI_tornado, jj->UI_ice, jj->UI_money_boost};
    for (size_t i = 0; i < 3; ++i) {
        SKY_ASSERT(widgets[i] && widgets[i]->child(boost_part::cooldown),
                   "main: a boost widget has no cooldown marker");
        // The marker is lit when the boost is spent, so the hand-over ending that same turn is
        // already the first one counted.
        if (widgets[i]->child(boost_part::cooldown)->active_self()) ++boost[i];
    }
    if (jj->give_money) {
        bool paid = false;
        for (size_t i = 0; i < jj->zahvat_type.size(); ++i) {
            int o = jj->zahvat_type[i];
            // Owners are stored as player index + 1, so 0 is a free tile and owner 1 is paid into
            // players_money[0]. Every player's tiles pay here, not just the human's.
            if (o < 1 || o > int(jj->players_money.size())) continue;
            int& money = jj->players_money[size_t(o - 1)];
            money = add_saturated(money, tile_income(jj->zahvat_lvl[i]));
            paid = true;
        }
        if (paid) {
            jj->note_lists_change();
            spawn_sound(scene(), jj->audio_income);
        }
        jj->give_money = false;
    }
}

// Checks only the price; that the tile is free and the pawn has landed on it rests on
// show_buy_buttons offering the button.
void main::button_buy() {
    if (!jj || jj->players_money[size_t(type)] < capture_price) return;
    if (size_t(type) < txtures.size()) set_owner_texture(obj, number, txtures[size_t(type)]);
    jj->zahvat_type[size_t(number)] = type + 1;
    jj->players_money[size_t(type)] -= capture_price;
    jj->note_lists_change();
    spawn_sound(scene(), jj->audio_capture);
    jj->text_pohval();
    ++item_count;
}

void main::button_update() {
    if (!jj) return;
    int v = jj->zahvat_lvl[size_t(number)];
    int price = upgrade_price(v);
    // A price of 0 means there is no upgrade from this level, not a free one.
    if (price == 0 || jj->players_money[size_t(type)] < price) return;
    jj->players_money[size_t(type)] -= price;
    jj->zahvat_lvl[size_t(number)] = v + 1;
    jj->note_lists_change();
    set_level_markers(obj, number, v + 1);
    spawn_sound(scene(), jj->audio_upgrade);
    ++item_count;
    jj->text_pohval();
}

// The lit marker is itself the cooldown state: it is set here and cleared by
// count_boost_cooldowns. stock is the caller's field in jj, so the match sees the lower count at
// once.
bool main::spend_boost(int i, int& stock, std::string_view key) {
    if (!jj) return false;
    Object* marker = boost_marker(i);
    if (marker && marker->active_self()) return false;
    // A stock below 0 (the stored count has no floor, and the tutorial spends it too) is none.
    if (stock <= 0) return false;
    --stock;
    // The profile's count is lowered by one rather than overwritten with stock, so the two need
    // not be equal.
    add_saturated(*services().prefs, key, -1);
    if (marker) marker->set_active(true);
    return true;
}

// create_tornado is used up by the next fixed step, while tornado_have goes on blocking the roll
// and continue buttons.
void main::tornado_but() {
    if (!jj || !spend_boost(0, jj->tornado_count, profile_key::tornado)) return;
    create_tornado = true;
    jj->tornado_have = true;
}

// From here both turn buttons refuse until ice_sprice registers a struck tile.
void main::ice_but() {
    if (!jj || !spend_boost(1, jj->ice_count, profile_key::ice)) return;
    vibor_ice = true;
}

// Pays at once, without waiting for a fixed step; the saturating sum keeps a balance near the int
// limit from overflowing.
void main::money_but() {
    if (!jj || !spend_boost(2, jj->money_boost, profile_key::coins)) return;
    jj->players_money[size_t(type)] = add_saturated(jj->players_money[size_t(type)], 200);
    jj->note_lists_change();
    spawn_sound(scene(), audio_money);
}

}  // namespace sky
