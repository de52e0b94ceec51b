#pragma once
// A whole career played headless on the real game, from a new profile: the language window and
// the tutorial, then day after simulated day the daily case, adverts, the store, the cases, the
// best skin and weapon, and the levels in order, each replayed until it is won or the player
// gives up for the day. The player models are described in docs/balance.md.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/bot.h"

namespace sky {

struct PlayerModel {
    const char* name;
    MatchBot::Style style;    // how it plays a match
    int adverts_per_day;      // rewarded adverts it watches in a day at most
    bool waits_for_adverts;   // sits through the 30 s until the next advert is ready
    int daily_claim_percent;  // chance that it claims the daily case on a day it plays
    int diamond_reserve;      // diamonds it keeps in the store
    bool buys_boosts;         // buys a boost of a kind it has run out of
    bool best_case_only;      // buys only the biggest case (the cheapest card), else any
    int losses_per_day;       // losses on one level before it gives up for the day
    int matches_per_day;      // matches it plays in a day at most
};

// casual, thrifty, skilled, grinder, in that order.
const std::vector<PlayerModel>& player_models();
const PlayerModel* player_model(const std::string& name);

// One match of a career. Level 0 is the tutorial.
struct MatchRecord {
    int level = 0;
    int attempt = 0;  // 1 for the first try at the level
    int day = 0;      // 0 for the first simulated day
    bool won = false;
    int stars = 0;
    int turns = 0;
    int boosts = 0;
    double seconds = 0;  // game time
    int diamonds = 0;    // paid into the profile by the match
    int cases = 0;
    // What the player brought to the match, from the profile: diamonds, boosts and the
    // character statistics of the gear chosen.
    int held_diamonds = 0;
    int held_boosts[3] = {};  // tornado, ice, coins
    int health = 0, damage = 0, defense = 0;
};

struct CareerResult {
    std::vector<MatchRecord> matches;
    int cleared = 0;     // the highest level won (levels are won in order)
    int stalled = 0;     // the level it could not win, 0 when it cleared the last
    int days = 0;        // simulated days played
    int adverts = 0;     // rewarded adverts watched to the end
    bool stuck = false;  // a match or a scene change that never ended
    std::string why;     // what was stuck
};

struct CareerLimits {
    int levels = 30;
    int stall_days = 14;          // days without a new level before the career counts as stalled
    int max_matches = 1500;       // a career stops here at the latest
    double match_seconds = 3600;  // game time after which a match counts as stuck
};

// Plays one career on a runtime of its own. `on_match` (if any) hears of each match as it ends,
// from the calling thread.
CareerResult play_career(const PlayerModel& model, uint64_t seed, const CareerLimits& limits,
                         const std::function<void()>& on_match = {});

// The seed of career `index` of a run seeded `seed`, for the model at `model_index`.
uint64_t career_seed(uint64_t seed, int model_index, int index);

}  // namespace sky
