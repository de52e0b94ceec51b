// An opponent's pawn controller: its roll, its walk, its landing and its purchases.
#include "match/AI.h"

#include "match/board.h"
#include "platform/core/assert.h"
#include "platform/core/random.h"

namespace sky {

void AI::start() {
    SKY_ASSERT(cam && cam->get<stats>(), "AI: cam has no stats");
    jj = cam->get<stats>();
    SKY_ASSERT(main_pl && main_pl->get<main>(), "AI: main_pl has no main");
    dd = main_pl->get<main>();
}

void AI::take_steps() {
    wrap_laps();
    spin();
    GetNumber();
    MovePers();
}

// With 41 elements, a destination of 42 becomes 2, while a pawn that reached 40 goes to -1, so its
// next step heads for element 0.
void AI::wrap_laps() {
    sky::wrap_laps(int(dd->obj.size()), number, krug, number_moment, krug_moment);
}

void AI::spin() {
    if (_speed_rotate != 0) object().rotate({0.0f, _speed_rotate, 0.0f});
}

void AI::GetNumber() {
    if (jj->who_go != id_player || !have_step || !jj->hodit_mojet) return;
    if (jj->players_death[size_t(id_player)]) {
        // An eliminated opponent passes without a roll.
        jj->hodit_mojet = true;
        have_step = true;
        ++jj->who_go;
        return;
    }
    if (number_moment >= 0 && number_moment < int(jj->numbers_players.size()))
        --jj->numbers_players[size_t(number_moment)];
    int roll = draw_roll(*dd, random());
    have_step = false;
    number += roll;
    // end_resolution sets this back to true once the landing is settled; until then no AI rolls,
    // even though who_go moves on at arrival.
    jj->hodit_mojet = false;
    jj->dice_change = true;
    jj->number = roll;
    spawn_sound(scene(), jj->audio_dice);
    set_child_active(&object(), pawn_part::turn_marker, true);
}

void AI::MovePers() {
    Object& pawn = object();
    const std::vector<Object*>& obj = dd->obj;
    // While the pawn is a lap behind, the indices cannot be compared: at 38 with the destination
    // wrapped to 2, the next branch would take it as arrived.
    if (krug_moment < krug && !jj->dice_change) {
        if (walking_step(pawn, walk_, number_moment, _speed, obj, *jj)) ++number_moment;
    } else if (number_moment >= number) {
        walk_.set_running(pawn, false);
    } else if (!jj->dice_change) {
        if (walking_step(pawn, walk_, number_moment, _speed, obj, *jj) &&
            ++number_moment == number) {
            int t = number;
            // Counted before the fight, which needs a count above 1 with this pawn included.
            ++jj->numbers_players[size_t(t)];
            raschet_go = true;
            attach_to_tile(pawn, obj, t);
            ++jj->who_go;
            have_step = true;
            set_child_active(element(obj, t), tile_part::destination, false);
            tile_effect(*jj, pawn, id_player, t, audio_dmg, audio_health);
            jj->give_money = true;
            set_child_active(&pawn, pawn_part::turn_marker, false);
            AI_buy();
        }
    }
    // Runs in the landing step too: time_t rests at 2, so the first hit falls at once and each
    // later one waits for it to reach 2 again.
    if (raschet_go)
        resolve_landing(*jj, pawn, id_player, number_moment, obj, damage,
                        {a, b, time_t, raschet_go}, frame_time(), random());
}

void AI::AI_buy() {
    int t = number;
    int P = id_player;
    std::vector<int>& owners = jj->zahvat_type;
    int& money = jj->players_money[size_t(P)];
    if (money < capture_price) return;
    if (owners[size_t(t)] == 0) {
        if (size_t(P) < dd->txtures.size()) set_owner_texture(dd->obj, t, dd->txtures[size_t(P)]);
        owners[size_t(t)] = P + 1;
        money -= capture_price;
        jj->note_lists_change();
        spawn_sound(scene(), jj->audio_capture);
    }
    // A tile just captured passes too: from 45 money the capture leaves 30, enough for a first
    // upgrade in the same landing.
    if (owners[size_t(t)] != P + 1) return;
    int v = jj->zahvat_lvl[size_t(t)];
    int price = upgrade_price(v);
    if (price == 0 || money < price) return;
    int owned = 0;
    // The integer division below gives 1 only when no tile is free: 39 of 40 gives 0.
    for (int o : owners) owned += o != 0;
    int d = random().range(0, 99);
    // Upgrades come readier once the whole board is owned.
    bool all_owned = owned / int(owners.size()) > 0;
    // Draws of 0 to 30 go on to buy, or 0 to 70 on a fully owned board.
    if (d > (all_owned ? 70 : 30)) return;
    jj->zahvat_lvl[size_t(t)] = v + 1;
    jj->note_lists_change();
    set_level_markers(dd->obj, t, v + 1);
    money -= price;
    spawn_sound(scene(), jj->audio_upgrade);
}

}  // namespace sky
