/*
 * Moves a tornado tile by tile to its target tile and lap, taking hit points from the opponents on
 * each tile it reaches. start finds the match controller and pl_set supplies the pawn whose board
 * it follows; fixed_update waits for both. At the end it clears the controller's tornado_have and
 * destroys its object.
 */
#include "match/tornado.h"

#include "match/AI.h"
#include "match/board.h"
#include "match/main.h"
#include "match/stats.h"
#include "platform/core/assert.h"
#include "platform/core/scene.h"

namespace sky {

void tornado::start() {
    Object* eye = scene().find_with_tag("MainCamera");
    SKY_ASSERT(eye && eye->get<stats>(), "tornado: no object tagged MainCamera has stats");
    dd = eye->get<stats>();
}

void tornado::pl_set(Object* pl) {
    SKY_ASSERT(pl && pl->get<main>(), "tornado: the pawn it belongs to has no main");
    jj = pl->get<main>();
}

void tornado::fixed_update() {
    if (!jj || !dd) return;
    sky::wrap_laps(int(jj->obj.size()), number, krug, number_moment, krug_moment);
    tornado_move();
}

void tornado::tornado_move() {
    // A lap behind, it passes the target's number: bound for tile 3, it still moves on from tile
    // 27.
    bool crossing = krug_moment < krug;
    if (!crossing && number_moment >= number) return;
    int t = number_moment + 1;
    Object* tile = element(jj->obj, t);
    if (!tile) return;
    Object& self = object();
    self.set_position(move_towards(self.position(), tile->position(), _speed));
    if (distance(self.position(), tile->position()) >= 0.1f) return;
    hit(t);
    ++number_moment;
    if (!crossing && number_moment == number) {
        dd->tornado_have = false;
        destroy(self);
    }
}

void tornado::hit(int t) {
    Object* node = tile_part_of(jj->obj, t, tile_part::occupants);
    if (!node) return;
    for (int i = 0; i < node->child_count(); ++i) {
        Object* pawn = node->child(i);
        AI* ai = pawn->get<AI>();
        // The human's pawn has no AI, so it is spared.
        if (!ai || ai->id_player < 0 || ai->id_player >= int(dd->players_hp.size())) continue;
        // The result may go below 0; stats::update handles the elimination and the clamping.
        dd->players_hp[size_t(ai->id_player)] -= float(hit_points);
        dd->note_lists_change();
        floating_number(scene(), dd->prefab_minus, *pawn, "-" + std::to_string(hit_points));
    }
}

}  // namespace sky
