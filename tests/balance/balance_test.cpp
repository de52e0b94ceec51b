// The progression simulator on small runs: careers end where they say, the table adds up, and a
// seed gives the same report and charts whatever the number of workers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/posix/house_adverts.h"
#include "tools/balance.h"

namespace sky {
namespace {

double ratio_of(int a, int b) { return b > 0 ? double(a) / b : 0; }

// Careers over the first levels only, so a run takes a moment.
BalanceConfig small_run(const char* model, int players, int levels, int jobs) {
    BalanceConfig c;
    if (model) c.models = {player_model(model)};
    c.players = players;
    c.seed = 7;
    c.jobs = jobs;
    c.limits.levels = levels;
    return c;
}

TEST(Balance, EveryCareerClearsTheRunOrStallsAtANamedLevel) {
    // Twenty casual careers over eight levels, then twenty cut short by a match budget.
    for (int max_matches : {1500, 6}) {
        BalanceConfig config = small_run("casual", 20, 8, 3);
        config.limits.max_matches = max_matches;
        std::vector<ModelRun> runs = run_balance(config);
        ASSERT_EQ(runs.size(), 1u);
        ASSERT_EQ(runs[0].careers.size(), 20u);
        std::string report = balance_report(config, runs);
        int stalled = 0;
        for (const CareerResult& c : runs[0].careers) {
            SCOPED_TRACE(report);
            EXPECT_FALSE(c.stuck) << c.why;
            ASSERT_FALSE(c.matches.empty());
            EXPECT_EQ(c.matches.front().level, 0) << "the tutorial comes first";
            EXPECT_GE(c.days, 1);
            if (c.cleared == config.limits.levels) {
                EXPECT_EQ(c.stalled, 0);
            } else {
                EXPECT_EQ(c.stalled, c.cleared + 1);
                EXPECT_NE(report.find("level " + std::to_string(c.stalled) + ": "),
                          std::string::npos);
                ++stalled;
            }
            // Levels come in order, each replayed until won.
            int level = 0;
            for (const MatchRecord& m : c.matches) {
                EXPECT_EQ(m.level, level);
                if (m.won) ++level;
            }
            EXPECT_EQ(level, c.cleared + 1);  // the tutorial's win counts too
        }
        if (max_matches < 9) {
            EXPECT_EQ(stalled, 20) << "six matches cannot clear eight levels";
        }
    }
}

TEST(Balance, TheTableAddsUp) {
    BalanceConfig config = small_run(nullptr, 3, 6, 3);
    std::vector<ModelRun> runs = run_balance(config);
    ASSERT_EQ(runs.size(), player_models().size());
    for (const ModelRun& run : runs) {
        SCOPED_TRACE(run.model->name);
        for (const CareerResult& c : run.careers) EXPECT_FALSE(c.stuck) << c.why;
        std::vector<LevelRow> rows = level_rows(run, config.limits.levels);
        ASSERT_EQ(rows.size(), 7u);
        EXPECT_EQ(rows[0].careers, 3) << "every career plays the tutorial";
        for (const LevelRow& r : rows) {
            SCOPED_TRACE(r.level);
            EXPECT_LE(r.wins, r.tries);
            EXPECT_LE(r.cleared, r.careers);
            EXPECT_LE(r.cleared, r.wins);
            EXPECT_LE(r.first_try_wins, r.cleared);
            EXPECT_LE(r.careers, r.tries);
            if (r.level > 0) {
                EXPECT_LE(r.careers, rows[size_t(r.level) - 1].cleared);
            }
            if (r.cleared > 0) {
                EXPECT_GE(r.to_win_median, 1);
                EXPECT_GE(r.stars, 1.0);
                EXPECT_LE(r.stars, 3.0);
                // A first win pays 25 diamonds and a case.
                EXPECT_GE(r.diamonds * r.careers, 25.0 * r.cleared - 1e-9);
            }
            if (r.level > 0 && r.first_try_wins == r.careers && r.careers > 0) {
                EXPECT_EQ(r.to_win_median, 1);
            }
        }
        for (const Milestone& m : milestones(run, {1, 3, 6})) {
            EXPECT_LE(m.careers, 3);
            EXPECT_EQ(m.careers, rows[size_t(m.level)].cleared);
            if (m.careers > 0) {
                EXPECT_GE(m.matches_median, m.level + 1);
            }
        }
    }
}

// The careers watch the provider the game ships: a grinder, who waits for every advert, gets
// exactly the daily cap of them on each day it plays.
TEST(Balance, AdvertsKeepToTheProvidersDailyCap) {
    BalanceConfig config = small_run("grinder", 4, 12, 3);
    const std::vector<ModelRun> runs = run_balance(config);
    for (const CareerResult& c : runs[0].careers) {
        EXPECT_FALSE(c.stuck) << c.why;
        EXPECT_GE(c.days, 1);
        EXPECT_EQ(c.adverts, HouseAdvertSettings{}.daily_cap * c.days);
    }
}

// The tuned levels on a small fixed run: casual careers over the first levels, where every
// career starts. The pacing aims are casual's, and the bounds are the tuning's targets: at the
// first try 85 % on level 1 and 75 % on level 2, a median of at most three tries to the first
// win on the plain levels and the breather, a mild first hard level, a median match of 3 to 8
// minutes of game time, three stars reached, and no career that stalls. A change of the levels,
// the models, the store or the match that moves a figure past them shows here before a long run
// does. 200 careers take about 6 to 10 s on three workers in a release build; the sanitizer build,
// several times slower, plays the first 40 of them (the same careers, by index).
TEST(Balance, TheTunedLevelsHoldTheirFiguresOnASmallRun) {
#if defined(__SANITIZE_ADDRESS__)
    const int careers = 40;
#else
    const int careers = 200;
#endif
    BalanceConfig config = small_run("casual", careers, 4, 3);
    config.seed = 1;
    std::vector<ModelRun> runs = run_balance(config);
    const std::string report = balance_report(config, runs);
    SCOPED_TRACE(report);
    for (const CareerResult& c : runs[0].careers) {
        EXPECT_FALSE(c.stuck) << c.why;
        EXPECT_EQ(c.stalled, 0) << "no career stalls on the first levels";
    }
    const std::vector<LevelRow> rows = level_rows(runs[0], config.limits.levels);
    EXPECT_GE(ratio_of(rows[1].first_try_wins, rows[1].careers), 0.85);
    EXPECT_GE(ratio_of(rows[2].first_try_wins, rows[2].careers), 0.75);
    constexpr size_t first_hard = 3;
    for (size_t l = 1; l < rows.size(); ++l) {
        SCOPED_TRACE(l);
        EXPECT_EQ(rows[l].cleared, careers);
        EXPECT_LE(rows[l].to_win_median, l == first_hard ? 5 : 3);
        EXPECT_EQ(rows[l].best_stars, 3);
    }
    // Level 3, the first hard one, where the opponents start to capture, is a new player's third
    // level: neither free nor a wall. About a quarter of the careers win it at the first try and
    // one try in six wins (a casual player tries five times a day, and a day's later tries come
    // without a coin bonus, so a try wins less often than the first-try rate suggests). The
    // breather after it is won more often a try, at a median of at most two.
    const double first_hard_try =
        ratio_of(rows[first_hard].first_try_wins, rows[first_hard].careers);
    EXPECT_GE(first_hard_try, 0.20);
    EXPECT_LE(first_hard_try, 0.50);
    EXPECT_GE(ratio_of(rows[first_hard].wins, rows[first_hard].tries), 0.10);
    EXPECT_LE(ratio_of(rows[first_hard].wins, rows[first_hard].tries), 0.25);
    EXPECT_GT(ratio_of(rows[4].wins, rows[4].tries), ratio_of(rows[3].wins, rows[3].tries));
    EXPECT_LE(rows[4].to_win_median, 2);
    const MatchTimes t = match_minutes(runs[0], config.limits.levels);
    EXPECT_GE(t.median, 3.0);
    EXPECT_LE(t.median, 8.0);
}

// The odds split a level's tries by whether a coin bonus was in stock, and leave out the tutorial
// and levels past the run's last.
TEST(Balance, TheOddsSplitTheTriesByTheCoinBonusInStock) {
    auto match = [](int level, bool won, int coin_bonuses) {
        MatchRecord m;
        m.level = level, m.won = won, m.held_boosts[2] = coin_bonuses;
        return m;
    };
    ModelRun run{player_model("casual"), {CareerResult{}, CareerResult{}}};
    run.careers[0].matches = {match(0, true, 1), match(1, false, 1), match(1, false, 0),
                              match(1, true, 2), match(3, false, 0)};
    run.careers[1].matches = {match(1, true, 0), match(1, false, 0), match(2, false, 0)};
    const std::string odds = coin_bonus_odds(run, 2);
    int level = 0, with = 0, without = 0;
    double with_rate = 0, without_rate = 0, day = 0, lost = 0;
    const size_t row = odds.find("\n    1 ");
    ASSERT_NE(row, std::string::npos) << odds;
    ASSERT_EQ(std::sscanf(odds.c_str() + row, "%d %d %lf %d %lf %lf %lf", &level, &with, &with_rate,
                          &without, &without_rate, &day, &lost),
              7)
        << odds;
    EXPECT_EQ(with, 2);
    EXPECT_DOUBLE_EQ(with_rate, 50.0);
    EXPECT_EQ(without, 3);
    EXPECT_NEAR(without_rate, 100.0 / 3, 0.05);
    // A casual losing day is five tries, one with the bonus and four without: 1 - 1/2 * (2/3)^4
    // of them end in a win.
    const double lose_day = 0.5 * std::pow(2.0 / 3, 4);
    EXPECT_NEAR(day, 100 * (1 - lose_day), 0.05);
    EXPECT_NEAR(lost / std::pow(lose_day, 14), 1.0, 0.01);
    EXPECT_EQ(odds.find("\n    3 "), std::string::npos) << "level 3 is past the run's last";
}

TEST(Balance, ASeedGivesTheSameReportWhateverTheJobs) {
    BalanceConfig one = small_run(nullptr, 2, 4, 1), three = small_run(nullptr, 2, 4, 3);
    std::vector<ModelRun> a = run_balance(one), b = run_balance(three);
    EXPECT_EQ(balance_report(one, a), balance_report(three, b));
    EXPECT_EQ(win_rate_chart(a, 4), win_rate_chart(b, 4));
    EXPECT_EQ(matches_to_clear_chart(a, 4), matches_to_clear_chart(b, 4));
    // And another seed other careers (the first line names the seed).
    BalanceConfig other = one;
    other.seed = 8;
    auto body = [](const std::string& r) { return r.substr(r.find('\n')); };
    EXPECT_NE(body(balance_report(one, a)), body(balance_report(other, run_balance(other))));
}

}  // namespace
}  // namespace sky
