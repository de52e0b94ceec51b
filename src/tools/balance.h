#pragma once
// The progression simulator: many careers of each player model on every core, and the report
// of how far they get: a table per level, the pace of the careers, where they stall, and two
// charts. A seed gives the same report whatever the number of workers.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/career.h"

namespace sky {

struct BalanceConfig {
    int players = 200;                       // careers per model
    std::vector<const PlayerModel*> models;  // empty: every model
    uint64_t seed = 1;
    int jobs = 1;  // worker threads, one runtime at a time each
    CareerLimits limits;
};

struct ModelRun {
    const PlayerModel* model = nullptr;
    std::vector<CareerResult> careers;  // by index
};

// How far a run is, for a progress line; written by the workers.
struct BalanceProgress {
    std::atomic<int> careers_done{0};
    std::atomic<int64_t> matches{0};
};

// One row of the table per level (level 0 is the tutorial).
struct LevelRow {
    int level = 0;
    int careers = 0;         // careers that played it
    int cleared = 0;         // careers that won it
    int tries = 0;           // matches played on it
    int wins = 0;            // matches won on it
    int first_try_wins = 0;  // careers that won it at the first try
    int to_win_median = 0;   // matches to the first win, median over the careers that won it
    double turns = 0;        // per match, mean
    double minutes = 0;      // game time per match, median
    double stars = 0;        // of the first win, mean
    int best_stars = 0;      // of any win
    double boosts = 0;       // per match, mean
    double diamonds = 0;     // earned on the level per career, mean
    double cases = 0;        // likewise
};
std::vector<LevelRow> level_rows(const ModelRun& run, int levels);

// When the careers first won a level: how many did, and the median matches and days it took.
struct Milestone {
    int level = 0;
    int careers = 0;
    int matches_median = 0;
    int days_median = 0;
};
std::vector<Milestone> milestones(const ModelRun& run, const std::vector<int>& levels);

// Game time per match over every level but the tutorial, in minutes: the median and the
// middle half.
struct MatchTimes {
    int matches = 0;
    double median = 0, lower_quartile = 0, upper_quartile = 0;
};
MatchTimes match_minutes(const ModelRun& run, int levels);

// Plays every career of the run; careers are handed out by index.
std::vector<ModelRun> run_balance(const BalanceConfig& config, BalanceProgress* progress = nullptr);

// The text report (the same on standard output and in the report file).
std::string balance_report(const BalanceConfig& config, const std::vector<ModelRun>& runs);

// Per level, the tries with a coin bonus in stock and without, and the wins of each: what turns
// a hard level for a losing player. Text, one row a level, after the report with --odds.
std::string coin_bonus_odds(const ModelRun& run, int levels);

// One career match by match: level, try, day, the result and what the player brought to it.
std::string career_trace(const CareerResult& career);

// The charts: win rate (all tries) by level per model, and matches to the first win by level.
std::string win_rate_chart(const std::vector<ModelRun>& runs, int levels);
std::string matches_to_clear_chart(const std::vector<ModelRun>& runs, int levels);

}  // namespace sky
