// The match's autosave and records.
#include "content/match_save.h"

#include "content/records.h"
#include "match/main.h"
#include "platform/core/assert.h"
#include "platform/core/runtime.h"

namespace sky {

void match_save::start() {
    st = object().get<stats>();
    SKY_ASSERT(st, "match_save: no stats on its object");
    // A new match: whatever was saved before is not this one.
    if (SaveSlot* slot = services().save) slot->remove();
    last_who_go = st->who_go;
    last_hp = st->players_hp;
    last_owner = st->zahvat_type;
    scene().keeps_save = true;
}

void match_save::update() {
    if (ended || !st) return;
    // Most frames nobody was hit and nothing changed hands: compared here, in line.
    if (const lists_key key = st->lists_seen_at(); compared_at_ != key) {
        compared_at_ = key;
        if (last_hp != st->players_hp) count_damage();
        if (last_owner != st->zahvat_type) count_captures();
    }
    bool lost = st->lose_panel && st->lose_panel->active_self();
    bool won = !lost && st->win_panel && st->win_panel->active_self();
    if (won || lost || st->exit_time_start) return end_match(won, lost);
    scene().keeps_save = true;
    if (st->who_go != last_who_go) {
        last_who_go = st->who_go;
        scene().runtime().request_save();
    }
}

// Opponents' losses while it is the human's turn or his tornado runs: his blows, his tornado and
// his ice. The hit points are read after `stats` clamped them, so a blow counts up to 0.
void match_save::count_damage() {
    if (last_hp == st->players_hp) return;  // as most frames: nobody was hit
    bool his = st->who_go == st->id_pers || st->tornado_have;
    for (size_t p = 0; p < st->players_hp.size() && p < last_hp.size(); ++p) {
        float drop = last_hp[p] - st->players_hp[p];
        if (his && int(p) != st->id_pers && drop > 0) damage_done += int(drop + 0.5f);
    }
    last_hp = st->players_hp;
}

void match_save::count_captures() {
    if (st->zahvat_type == last_owner) return;  // as most frames: nothing changed hands
    const int code = st->id_pers + 1;
    for (size_t k = 0; k < st->zahvat_type.size(); ++k)
        if (st->zahvat_type[k] == code && (k >= last_owner.size() || last_owner[k] != code))
            ++tiles_captured;
    last_owner = st->zahvat_type;
}

void match_save::end_match(bool won, bool lost) {
    ended = true;
    scene().keeps_save = false;
    if (SaveSlot* slot = services().save) slot->remove();
    ProfileStore& prefs = *services().prefs;
    add_saturated(prefs, record_key::played, 1);
    if (won) add_saturated(prefs, record_key::won, 1);
    if (lost) add_saturated(prefs, record_key::lost, 1);
    add_saturated(prefs, record_key::damage, damage_done);
    add_saturated(prefs, record_key::tiles, tiles_captured);
    main* human = st->pers ? st->pers->get<main>() : nullptr;
    if (won && human && !human->lossons && st->id_LVL > 0) {
        keep_best(prefs, record_key::best_steps(st->id_LVL), st->steps_all);
        keep_best(prefs, record_key::best_time(st->id_LVL), st->time_min * 60 + st->time_sec);
    }
}

}  // namespace sky
