// The bursts and flying coins of the match's economy, seen from outside the match.
#include "content/match_effects.h"

#include <algorithm>
#include <glm/common.hpp>
#include <glm/gtc/quaternion.hpp>

#include "match/main.h"
#include "platform/core/scene.h"

namespace sky {

void match_effects::update() {
    const main* human = human_controller();
    if (!human) return;
    // Most frames nobody buys, upgrades, earns or is hit: the lists' key stands, and they are
    // not even compared.
    const lists_key key = st->lists_seen_at();
    if (seen && compared_at_ == key) return void(last_bonus = st->money_boost);
    compared_at_ = key;
    const bool tiles = !seen || st->zahvat_type != last_owner || st->zahvat_lvl != last_level;
    const bool money = !seen || st->players_money != last_money;
    if (seen && tiles) tile_changes(human->obj);
    if (seen && money) coin_gains(human->obj);
    if (tiles) {
        last_owner = st->zahvat_type;
        last_level = st->zahvat_lvl;
    }
    if (money) last_money = st->players_money;
    last_bonus = st->money_boost;
    seen = true;
}

const main* match_effects::human_controller() {
    const Object* pers = st ? st->pers : nullptr;
    if (pers != pers_) {
        pers_ = pers;
        human_ = pers ? pers->get<main>() : nullptr;
    }
    return human_;
}

// A capture and an upgrade in the same frame (an opponent buys and upgrades at once) play both.
void match_effects::tile_changes(const Tiles& tiles) {
    const size_t n = std::min({tiles.size(), st->zahvat_type.size(), last_owner.size(),
                               st->zahvat_lvl.size(), last_level.size()});
    for (size_t t = 0; t < n; ++t) {
        const int owner = st->zahvat_type[t];
        if (owner == 0 || !tiles[t]) continue;  // a tile freed by a knock-out goes quietly
        const bool captured = owner != last_owner[t];
        const bool upgraded = st->zahvat_lvl[t] > last_level[t];
        if (captured) play_burst(*tiles[t], owner - 1, burst_kind::capture);
        if (upgraded) play_burst(*tiles[t], owner - 1, burst_kind::upgrade);
        glm::vec2 at;
        if ((captured || upgraded) && flights && on_screen(tiles[t]->position(), at))
            flights->fly_from(owner - 1, at, purchase_coins);
    }
}

// A player's coins grew: the coin bonus flies from the human's pawn, a payout from the tiles
// that paid it.
void match_effects::coin_gains(const Tiles& tiles) {
    if (!flights) return;
    const size_t players = std::min(st->players_money.size(), last_money.size());
    for (size_t p = 0; p < players; ++p) {
        if (st->players_money[p] <= last_money[p]) continue;
        const bool bonus = int(p) == st->id_pers && st->money_boost < last_bonus;
        int owned = 0;
        for (size_t t = 0; t < st->zahvat_type.size() && t < tiles.size(); ++t)
            owned += st->zahvat_type[t] == int(p) + 1;
        glm::vec2 at;
        if (bonus || owned == 0) {
            const Object* pawn = p < st->all_players.size() ? st->all_players[p] : nullptr;
            if (pawn && on_screen(pawn->position() + glm::vec3(0, 0.6f, 0), at))
                flights->fly_to(at, int(p), bonus ? bonus_coins : income_coins);
            continue;
        }
        // Coin k leaves the owned tile k * owned / income_coins along the loop: spread over
        // many tiles, a few from each of few.
        for (int k = 0; k < income_coins; ++k) {
            const Object* from = nth_owned(tiles, int(p), k * owned / income_coins);
            if (from && on_screen(from->position(), at))
                flights->fly_to(at, int(p), 1, flights->stagger * float(k));
        }
    }
}

const Object* match_effects::nth_owned(const Tiles& tiles, int player, int n) const {
    for (size_t t = 0; t < st->zahvat_type.size() && t < tiles.size(); ++t)
        if (st->zahvat_type[t] == player + 1 && n-- == 0) return tiles[t];
    return nullptr;
}

void match_effects::play_burst(const Object& tile, int player, burst_kind kind) {
    burst* play = burst_at(tile.position());
    if (!play) return;
    Object& b = play->object();
    // A capture scatters a low ring of the owner's confetti; an upgrade throws a fountain of
    // the owner's colour and gold.
    const bool up = kind == burst_kind::upgrade;
    play->reach = up ? 0.5f : 0.95f;
    play->rise = up ? 1.5f : 0.6f;
    play->life = up ? 0.8f : 0.6f;
    play->size = up ? 0.15f : 0.17f;
    const glm::vec3 own = color_of(player);
    const glm::vec3 second = up ? glm::vec3(1.0f, 0.84f, 0.3f) : glm::mix(own, glm::vec3(1), 0.55f);
    for (int i = 0; i < b.child_count(); ++i)
        if (auto* r = b.child(i)->get<MeshRenderer>()) r->color = i % 2 ? second : own;
}

burst* match_effects::burst_at(glm::vec3 at) {
    if (!burst_prefab) return nullptr;
    for (Object* b : bursts)
        if (b && !b->active_self() && !b->destroy_pending())
            if (burst* again = b->get<burst>()) {
                again->play_again(at);
                return again;
            }
    Object& b = scene().instantiate(*burst_prefab, at, glm::quat(1, 0, 0, 0));
    burst* fresh = b.get<burst>();
    if (!fresh) return nullptr;
    fresh->stays = true;
    bursts.push_back(&b);
    return fresh;
}

bool match_effects::on_screen(glm::vec3 world, glm::vec2& out) const {
    if (!eye) return false;
    const glm::vec3 p = eye->world_to_screen(world);
    if (p.z <= 0) return false;
    out = {p.x, p.y};
    return true;
}

glm::vec3 match_effects::color_of(int player) const {
    return size_t(player) < colors.size() ? colors[size_t(player)] : glm::vec3(1.0f);
}

}  // namespace sky
