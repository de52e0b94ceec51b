#include "match/main.h"

#include "match/board.h"
#include "platform/core/random.h"

namespace sky {

void main::start() {
    set_time_scale(1);
    jj = cam ? cam->get<stats>() : nullptr;
    int track = random().range(0, 1);
    if (track < int(music.size()) && music[size_t(track)]) music[size_t(track)]->set_active(true);
}

void main::fixed_update() {
    if (!jj) return;
    lessons_void();
    count_boost_cooldowns();
    ice_sprice();
    create_tornado_void();
    wrap_laps();
    spin();
    show_buy_buttons();
    MovePers();
}

// The tutorial's windows and the boosts come with their own lessons and buttons.
void main::lessons_void() {}
void main::count_boost_cooldowns() {}
void main::ice_sprice() {}
void main::create_tornado_void() {}

void main::wrap_laps() {
    sky::wrap_laps(int(obj.size()), number, krug, number_moment, krug_moment);
}

void main::spin() {
    if (_speed_rotate != 0) object().rotate({0.0f, _speed_rotate, 0.0f});
}

void main::show_buy_buttons() {
    bool landed = continue_but && continue_but->active_self();
    bool here = standing_at_destination() && number >= 0 && number < int(jj->zahvat_type.size()) &&
                number < int(jj->zahvat_lvl.size());
    int owner = here ? jj->zahvat_type[size_t(number)] : -1;
    int level = here ? jj->zahvat_lvl[size_t(number)] : -1;
    if (butt_buy) butt_buy->set_active(here && owner == 0 && landed);
    for (size_t k = 0; k < butt_upgrade.size(); ++k)
        if (butt_upgrade[k])
            butt_upgrade[k]->set_active(here && owner == type + 1 && level == int(k) && landed);
}

void main::MovePers() {
    Object& pawn = object();
    if (krug_moment < krug && !jj->dice_change) {
        // Crossing the end of the board: reaching a tile here is no landing.
        if (walking_step(pawn, number_moment, _speed, obj, *jj)) ++number_moment;
    } else if (number_moment >= number) {
        if (auto* anim = pawn_animator(pawn)) anim->set_bool("run", false);
        attach_to_tile(pawn, obj, number_moment);
    } else if (!jj->dice_change) {
        if (walking_step(pawn, number_moment, _speed, obj, *jj) && ++number_moment == number) {
            int t = number;
            ++jj->numbers_players[size_t(t)];
            raschet_go = true;
            attach_to_tile(pawn, obj, t);
            set_child_active(element(obj, t), tile_part::destination, false);
            tile_effect(*jj, pawn, jj->id_pers, t, audio_dmg, audio_health);
            jj->give_money = true;
            if (continue_but) continue_but->set_active(true);
        }
    }
    fight_check(*jj, pawn, jj->id_pers, number_moment, obj, damage, {a, b, time_t, raschet_go},
                frame_time(), random());
}

void main::button_start() {
    if (!jj || jj->tornado_have || vibor_ice) return;
    if (number_moment >= 0 && number_moment < int(jj->numbers_players.size()))
        --jj->numbers_players[size_t(number_moment)];
    int roll = draw_roll(*this, random());
    number += roll;
    jj->hodit_mojet = false;
    jj->dice_change = true;
    jj->number = roll;
    jj->steps_all += roll;
    if (start_but) start_but->set_active(false);
}

void main::button_continue() {
    if (!jj || jj->tornado_have || vibor_ice) return;
    // The tutorial holds the turn until its lesson allows it.
    if (hod_lessons == 6) return;
    if (hod_lessons == 3) {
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
        Object* marker = widgets[i] ? widgets[i]->child(1) : nullptr;
        if (marker && marker->active_self()) ++boost[i];
    }
    if (jj->give_money) {
        for (size_t i = 0; i < jj->zahvat_type.size(); ++i) {
            int o = jj->zahvat_type[i];
            if (o < 1 || o > int(jj->players_money.size())) continue;
            jj->players_money[size_t(o - 1)] += tile_income(jj->zahvat_lvl[i]);
        }
        jj->give_money = false;
    }
}

void main::button_buy() {
    if (!jj || jj->players_money[size_t(type)] < capture_price) return;
    if (size_t(type) < txtures.size()) set_owner_texture(obj, number, txtures[size_t(type)]);
    jj->zahvat_type[size_t(number)] = type + 1;
    jj->players_money[size_t(type)] -= capture_price;
    jj->text_pohval();
    ++item_count;
}

void main::button_update() {
    if (!jj) return;
    int v = jj->zahvat_lvl[size_t(number)];
    int price = upgrade_price(v);
    if (price == 0 || jj->players_money[size_t(type)] < price) return;
    jj->players_money[size_t(type)] -= price;
    jj->zahvat_lvl[size_t(number)] = v + 1;
    set_level_markers(obj, number, v + 1);
    ++item_count;
    jj->text_pohval();
}

}  // namespace sky
