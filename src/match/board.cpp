// What the pawn controllers share: the walk, the tile effect, the fight and the tile changes.
#include "match/board.h"

#include <cstring>
#include <glm/matrix.hpp>

#include "match/AI.h"
#include "match/main.h"
#include "match/stats.h"
#include "platform/core/assert.h"
#include "platform/core/random.h"
#include "platform/core/reflect.h"
#include "platform/core/scene.h"
#include "platform/ui/widgets.h"

namespace sky {

int upgrade_price(int level) {
    switch (level) {
        case 0:
            return 30;
        case 1:
            return 50;
        case 2:
            return 70;
        default:
            return 0;
    }
}

int tile_income(int level) {
    switch (level) {
        case 0:
            return 5;
        case 1:
            return 7;
        case 2:
            return 9;
        case 3:
            return 12;
        default:
            return 0;
    }
}

Object* animated_model(const Object& pawn) {
    Object* body = pawn.child(pawn_part::body);
    SKY_ASSERT(body && body->child(body_part::model), "pawn: no body with a model");
    return body->child(body_part::model);
}

Animator* pawn_animator(const Object& pawn) {
    Object* model = animated_model(pawn);
    SKY_ASSERT(model->get<Animator>(), "pawn: the model has no Animator");
    return model->get<Animator>();
}

int draw_roll(main& m, Random& random) {
    if (!m.lossons) return random.range(1, 6);
    // A script that runs out goes on with the die rather than reading past its end.
    int i = m.number_hodes++;
    if (i >= 0 && i < int(m.hod.size())) return m.hod[size_t(i)];
    return random.range(1, 6);
}

void pawn_walk::check(const Object& pawn) {
    const uint64_t changes = pawn.scene().hierarchy_changes();
    if (pawn_ == &pawn && changes_ == changes) return;
    *this = {};
    pawn_ = &pawn;
    changes_ = changes;
}

void pawn_walk::change_running(const Object& pawn, bool running) {
    check(pawn);
    if (running_ == int(running)) return;
    if (!animator_) animator_ = pawn_animator(pawn);
    if (animator_) animator_->set_bool("run", running);
    running_ = int(running);
}

glm::vec3 pawn_walk::target(const Object& spot) {
    if (spot_ != &spot) {
        spot_ = &spot;
        target_ = spot.position();
    }
    return target_;
}

glm::vec3 pawn_walk::position(const Object& pawn) const {
    // Compared bit for bit: the same local position under the same still tile is the same
    // world position.
    if (left_ && pawn_ == &pawn &&
        std::memcmp(&left_local_, &pawn.local_position, sizeof left_local_) == 0)
        return left_world_;
    return pawn.position();
}

glm::vec3 pawn_walk::move_to(Object& pawn, glm::vec3 p) {
    // The same products of the same numbers as Object's own: a matrix equal bit for bit has the
    // same inverse, so the walk lands on the very bits set_position and position() give.
    glm::vec3 world = p;
    if (const Object* parent = pawn.parent()) {
        const glm::mat4 m = parent->world_matrix();
        if (!inverse_known_ || std::memcmp(&m, &parent_matrix_, sizeof m) != 0) {
            parent_matrix_ = m;
            parent_inverse_ = glm::inverse(m);
            inverse_known_ = true;
        }
        pawn.local_position = glm::vec3(parent_inverse_ * glm::vec4(p, 1.0f));
        world = glm::vec3(m * glm::vec4(pawn.local_position, 1.0f));
    } else {
        pawn.local_position = p;
    }
    left_ = pawn_ == &pawn;
    left_local_ = pawn.local_position;
    left_world_ = world;
    return world;
}

void pawn_walk::face(const Object& pawn, Object& body, glm::vec3 target) {
    check(pawn);  // the body's parent chain stands while the hierarchy does
    if (faced_ && std::memcmp(&faced_target_, &target, sizeof target) == 0 &&
        std::memcmp(&faced_pawn_turn_, &pawn.local_rotation, sizeof faced_pawn_turn_) == 0 &&
        std::memcmp(&faced_turn_, &body.local_rotation, sizeof faced_turn_) == 0)
        return;
    body.look_at(target);
    faced_ = true;
    faced_target_ = target;
    faced_pawn_turn_ = pawn.local_rotation;
    faced_turn_ = body.local_rotation;
}

bool walking_step(Object& pawn, pawn_walk& walk, int number_moment, float speed,
                  const std::vector<Object*>& obj, const stats& jj) {
    int next = number_moment + 1;
    Object* tile = element(obj, next);
    if (!tile) return false;
    // The closing element has no entry in the board arrays: no pawn ever stands on it.
    int k = is_destination(obj, next) && next < int(jj.numbers_players.size())
                ? jj.numbers_players[size_t(next)]
                : 0;
    Object* slots = tile->child(tile_part::slots);
    Object* spot = slots ? slots->child(k) : nullptr;
    walk.set_running(pawn, true);  // also forgets a stand the hierarchy moved
    const glm::vec3 target = walk.target(spot ? *spot : *tile);

    const glm::vec3 at = walk.move_to(pawn, move_towards(walk.position(pawn), target, speed));
    if (Object* body = pawn.child(pawn_part::body)) walk.face(pawn, *body, target);
    if (distance(at, target) >= 0.1f) return false;
    replay_sound(pawn.scene(), jj.audio_step);
    return true;
}

void attach_to_tile(Object& pawn, const std::vector<Object*>& obj, int t) {
    Object* node = is_destination(obj, t) ? tile_part_of(obj, t, tile_part::occupants) : nullptr;
    if (node && pawn.parent() != node) pawn.set_parent(node, true);
}

void spawn_sound(Scene& scene, const Object* tmpl) {
    if (tmpl) scene.instantiate(*tmpl);
}

void replay_sound(Scene& scene, const Object* tmpl) {
    if (!tmpl) return;
    // Copies hide only in the frame pass, which comes after the fixed steps: one found hidden
    // went in an earlier frame, and its count was set back to nothing as it went.
    const auto& roots = scene.roots();
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
        Object& o = **it;
        if (o.active_self() || o.name != tmpl->name || !o.component_named("remove_time")) continue;
        o.set_active(true);
        return;
    }
    Object& copy = scene.instantiate(*tmpl);
    Component* gone = copy.component_named("remove_time");
    const Field* dest = gone ? gone->info().field("dest") : nullptr;
    std::string why;
    [[maybe_unused]] const bool hides = !dest || dest->set(*gone, Value(false), why);
    SKY_ASSERT(hides, "a sound's copy hides when it is over");
}

void floating_number(Scene& scene, const Object* tmpl, const Object& pawn,
                     const std::string& text) {
    Object* anchor = pawn.child(pawn_part::numbers);
    if (!tmpl || !anchor) return;
    Object& copy = scene.instantiate(*tmpl, *anchor);
    if (auto* t = copy.get<Text3D>()) t->text = text;
}

namespace {

// A floating number's text: the sign, then the amount.
std::string signed_text(char sign, const std::string& amount) {
    std::string text(1, sign);
    text += amount;
    return text;
}

}  // namespace

void tile_effect(stats& jj, Object& pawn, int P, int t, const Object* audio_dmg,
                 const Object* audio_health) {
    static constexpr int penalty[4] = {10, 30, 50, 100};
    static constexpr int heal[4] = {10, 20, 30, 50};
    if (t < 0 || t >= int(jj.zahvat_type.size()) || t >= int(jj.zahvat_lvl.size())) return;
    int o = jj.zahvat_type[size_t(t)];
    int v = jj.zahvat_lvl[size_t(t)];
    if (o == 0 || v < 0 || v > 3 || P < 0 || P >= int(jj.players_hp.size())) return;
    Scene& scene = pawn.scene();
    jj.note_lists_change();
    if (o == P + 1) {
        jj.players_hp[size_t(P)] += float(heal[v]);
        floating_number(scene, jj.prefab_plus, pawn, signed_text('+', std::to_string(heal[v])));
        spawn_sound(scene, audio_health);
    } else {
        jj.players_hp[size_t(P)] -= float(penalty[v]);
        floating_number(scene, jj.prefab_minus, pawn, signed_text('-', std::to_string(penalty[v])));
        spawn_sound(scene, audio_dmg);
        if (P == jj.id_pers) jj.damage_have += float(penalty[v]);
    }
}

namespace {

// Child b of the occupants, counting only the others: an attacker that is not the last to
// arrive (a pawn came after it) never hits itself.
Object* fight_target(const Object& node, const Object& attacker, int b) {
    int self = attacker.parent() == &node ? attacker.sibling_index() : -1;
    return node.child(self >= 0 && b >= self ? b + 1 : b);
}

void hit(stats& jj, Object& attacker, int attacker_index, Object& target,
         const std::vector<Object*>& damage, Random& random) {
    Scene& scene = attacker.scene();
    if (Object* body = attacker.child(pawn_part::body)) body->look_at(target.position());
    if (auto* anim = pawn_animator(attacker)) anim->set_trigger("attack");
    int i = random.range(0, 1);
    spawn_sound(scene, i < int(damage.size()) ? damage[size_t(i)] : nullptr);

    int target_index = jj.player_of(target);
    float net =
        float(jj.players_damage[size_t(attacker_index)]) - jj.players_armour[size_t(target_index)];
    if (net > 0) {
        jj.players_hp[size_t(target_index)] -= net;
        jj.note_lists_change();
        if (target_index == jj.id_pers && attacker_index != jj.id_pers) jj.damage_have += net;
    }
    floating_number(scene, jj.prefab_minus, target,
                    signed_text('-', format_number(net > 0 ? net : 0.0)));
    if (auto* anim = pawn_animator(target)) anim->set_trigger("damage");
}

void end_resolution(stats& jj, Resolution r) {
    jj.hodit_mojet = true;
    r.raschet_go = false;
    r.b = 0;
    r.time_t = 2;
}

}  // namespace

void resolve_landing(stats& jj, Object& attacker, int attacker_index, int t,
                     const std::vector<Object*>& obj, const std::vector<Object*>& damage,
                     Resolution r, float step, Random& random) {
    // Only a tile a pawn can stand on has occupants to fight.
    if (!is_destination(obj, t) || t >= int(jj.numbers_players.size())) return;
    Object* node = tile_part_of(obj, t, tile_part::occupants);
    int count = jj.numbers_players[size_t(t)];
    if (count > 1 && node && node->child_count() > 1) {
        r.a = count - 1;
        r.time_t += step;
        if (r.time_t >= 2 && r.b < r.a) {
            if (Object* target = fight_target(*node, attacker, r.b))
                hit(jj, attacker, attacker_index, *target, damage, random);
            ++r.b;
            r.time_t = 0;
        }
        if (r.b < r.a || r.time_t < 2) return;
        end_resolution(jj, r);
    } else {
        end_resolution(jj, r);
    }
}

void set_owner_texture(const std::vector<Object*>& obj, int t, const Texture& texture) {
    Object* tile = element(obj, t);
    if (auto* r = tile ? tile->get<MeshRenderer>() : nullptr) r->texture = texture;
}

void set_level_markers(const std::vector<Object*>& obj, int t, int v) {
    Object* tile = element(obj, t);
    for (int i = 1; i <= 3; ++i) set_child_active(tile, tile_part::level_marker_1 + i - 1, i == v);
}

}  // namespace sky
