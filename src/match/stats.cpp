#include "match/stats.h"

#include "match/AI.h"
#include "match/board.h"
#include "match/main.h"
#include "platform/core/random.h"
#include "platform/services/services.h"

namespace sky {

namespace {

void write_die(Object& dice, const std::string& text) {
    if (auto* t = dice.get<Text>()) t->text = text;
    if (auto* t = dice.child(0) ? dice.child(0)->get<Text>() : nullptr) t->text = text;
}

// Holder child `index`, or nothing when a damaged profile names one the holder lacks.
void show_holder_child(Object* holder, int64_t index) {
    if (holder && index >= 0 && index < holder->child_count())
        holder->child(int(index))->set_active(true);
}

}  // namespace

void stats::start() {
    ProfileStore& prefs = *services().prefs;
    // 1. The first start of this level on this installation.
    std::string first = "second_start_" + std::to_string(id_LVL);
    if (!prefs.has(first)) {
        prefs.set_int(first, 1);
        services().analytics->log_event("step_" + std::to_string(id_LVL + 9));
    }
    // 2. Every start.
    services().analytics->log_event("Level_" + std::to_string(id_LVL));
    // 3.
    jj = pers ? pers->get<main>() : nullptr;
    // 4. The human's statistics and boosts come from the profile, except in the tutorial.
    if (jj && !jj->lossons) {
        players_hp[size_t(id_pers)] = float(prefs.get_int("health"));
        id_skin[size_t(id_pers)] = prefs.get_int("skin");
        id_weapon[size_t(id_pers)] = prefs.get_int("weapon");
        tornado_count = prefs.get_int("tornado");
        ice_count = prefs.get_int("ice");
        money_boost = prefs.get_int("coins");
    }
    // 5.
    set_time_scale(1);
    // 6-7. The chosen models; weapon w is holder child 17 - w.
    if (jj) {
        show_holder_child(jj->weapon, 17 - int64_t(id_weapon[size_t(id_pers)]));
        show_holder_child(jj->skin, id_skin[size_t(id_pers)]);
    }
}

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

// Exits are not offered yet.
void stats::exit_timer() {}

void stats::refresh_human_statistics() {
    if (!jj || jj->lossons) return;
    ProfileStore& prefs = *services().prefs;
    players_hp_max[size_t(id_pers)] = float(prefs.get_int("health"));
    players_damage[size_t(id_pers)] = prefs.get_int("damage");
    players_armour[size_t(id_pers)] = float(prefs.get_int("defense"));
}

// The HUD's texts, the clock, eliminations and chests come with the HUD and the match's end.
void stats::write_statistics_texts() {}
void stats::advance_clock() {}

void stats::select_stand() {
    if (dice_change || !jj) return;
    for (Object* pawn : all_players) {
        if (!pawn) continue;
        int n = jj->number, nm = jj->number_moment, k = jj->krug, km = jj->krug_moment;
        if (auto* ai = pawn->get<AI>()) {
            n = ai->number, nm = ai->number_moment, k = ai->krug, km = ai->krug_moment;
        }
        if (km < k || (km == k && nm < n))
            set_child_active(element(jj->obj, n), tile_part::destination, true);
    }
}

void stats::death_pers() {}
void stats::clamp_and_write_hit_points() {}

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
    if (who_go > 3) who_go = 0;
    Object* start_but = jj ? jj->start_but : nullptr;
    if (who_go != id_pers) {
        if (start_but) start_but->set_active(false);
    } else if (!perehod) {
        if (start_but) start_but->set_active(true);
        set_child_active(pers, pawn_part::turn_marker, true);
        perehod = true;
    }
}

void stats::place_chest() {}
void stats::UI_update() {}

int stats::player_of(const Object& pawn) const {
    if (auto* ai = pawn.get<AI>()) return ai->id_player;
    return id_pers;
}

}  // namespace sky
