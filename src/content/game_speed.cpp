// Game speed: the extra frames of an opponent's turn, shared by the window and the web page.
#include "content/game_speed.h"

#include "match/main.h"
#include "match/stats.h"
#include "platform/services/profile_keys.h"

namespace sky {

int game_speed(const ProfileStore& prefs) {
    const int32_t v = prefs.get_int(profile_key::game_speed);
    return v >= slowest_speed && v <= fastest_speed ? int(v) : slowest_speed;
}

bool opponent_holds_turn(const Scene* scene) {
    const Object* eye = scene ? scene->find_with_tag("MainCamera") : nullptr;
    const stats* st = eye ? eye->get<stats>() : nullptr;
    return st && st->who_go != st->id_pers;
}

void run_shown_frame(Runtime& rt, double dt) {
    rt.frame(dt);
    const int speed = game_speed(*rt.services().prefs);
    for (int extra = 1; extra < speed && opponent_holds_turn(rt.scene()); ++extra) rt.frame(dt);
}

}  // namespace sky
