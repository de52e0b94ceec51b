#pragma once
// What a player sees happen to the board's economy: a burst on every tile captured or upgraded,
// in its owner's colour, and coins that fly from the paying tiles (or the pawn, for the coin
// bonus) to the card whose coins grew, and from a card to the tile its coins bought.
//
// It watches the match from outside, each frame comparing coins, owners and levels with what
// it saw the frame before, so the match's code and results are the same with it or without it,
// and it draws nothing from the match's random numbers. The sounds of these events are spawned
// by the match in the same frame as the change it sees.
#include <glm/vec3.hpp>
#include <optional>
#include <vector>

#include "match/stats.h"
#include "scene_utils/burst.h"
#include "scene_utils/coin_flight.h"

namespace sky {

class match_effects final : public Behaviour<match_effects> {
public:
    stats* st = nullptr;
    coin_flight* flights = nullptr;  // its figures are the players' coin texts
    Camera* eye = nullptr;           // what the board is seen through
    Object* burst_prefab = nullptr;  // carries `burst`; its children are the pieces
    std::vector<glm::vec3> colors;   // per player
    int income_coins = 3;            // coins of one player's payout, from his tiles
    int bonus_coins = 8;             // coins of the coin bonus, from the human's pawn
    int purchase_coins = 3;          // coins a capture or an upgrade sends to its tile
    bool seen = false;               // the lists below hold the last frame
    std::vector<int> last_money;
    std::vector<int> last_owner;
    std::vector<int> last_level;
    int last_bonus = 0;           // the coin bonus's stock
    std::vector<Object*> bursts;  // copies of burst_prefab, hidden between their plays

    void update() override;

    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(match_effects, st),
        SKY_FIELD(match_effects, flights),
        SKY_FIELD(match_effects, eye),
        SKY_FIELD(match_effects, burst_prefab),
        SKY_FIELD(match_effects, colors),
        SKY_FIELD(match_effects, income_coins),
        SKY_FIELD(match_effects, bonus_coins),
        SKY_FIELD(match_effects, purchase_coins),
        SKY_FIELD(match_effects, seen),
        SKY_FIELD(match_effects, last_money),
        SKY_FIELD(match_effects, last_owner),
        SKY_FIELD(match_effects, last_level),
        SKY_FIELD(match_effects, last_bonus),
        SKY_FIELD(match_effects, bursts));
    // clang-format on

private:
    // The lists' key when the copies above were compared last; unset, they are compared.
    std::optional<lists_key> compared_at_;
    // The human's controller on st->pers, looked up again only when st->pers is another object.
    const main* human_controller();
    const Object* pers_ = nullptr;
    const main* human_ = nullptr;
    // `tiles` are the board's tiles in path order, as the human's controller holds them.
    using Tiles = std::vector<Object*>;
    void tile_changes(const Tiles& tiles);
    void coin_gains(const Tiles& tiles);
    // The n-th tile of `player`'s in path order, or none.
    const Object* nth_owned(const Tiles& tiles, int player, int n) const;

    enum class burst_kind { capture, upgrade };
    void play_burst(const Object& tile, int player, burst_kind kind);
    // A hidden copy of burst_prefab played again from `at`, or a new one.
    burst* burst_at(glm::vec3 at);
    // Where a world point shows on the screen; false behind the eye.
    bool on_screen(glm::vec3 world, glm::vec2& out) const;
    glm::vec3 color_of(int player) const;
};

}  // namespace sky
