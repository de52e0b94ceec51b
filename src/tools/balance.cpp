// The progression simulator's run (careers by index over worker threads) and its report.
#include "tools/balance.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <thread>

#include "tools/svg_chart.h"

namespace sky {

namespace {

// Takes its own copy to sort, so the caller's order survives. An even count gives the lower of the
// two middle values, never their mean: {1, 2, 3, 10} has index 3 / 2 = 1 and gives 2. No values
// give zero.
template <class T>
T median(std::vector<T> v) {
    if (v.empty()) return T{};
    std::sort(v.begin(), v.end());
    return v[(v.size() - 1) / 2];
}

// Zero for an empty denominator keeps NaN and infinity out of the tables and charts.
double ratio(double a, double b) { return b > 0 ? a / b : 0; }

// Text beyond 255 characters is cut off, so each call should format one short piece.
std::string printf_string(const char* format, auto... args) {
    char b[256];
    std::snprintf(b, sizeof b, format, args...);
    return b;
}

std::vector<const PlayerModel*> models_of(const BalanceConfig& config) {
    if (!config.models.empty()) return config.models;
    std::vector<const PlayerModel*> all;
    for (const PlayerModel& m : player_models()) all.push_back(&m);
    return all;
}

// Pointer subtraction, so the model must be an element of player_models() itself, not a copy. The
// index counts the full list, so picking fewer models leaves each one's seeds unchanged.
int model_index(const PlayerModel* m) { return int(m - player_models().data()); }

}  // namespace

std::vector<ModelRun> run_balance(const BalanceConfig& config, BalanceProgress* progress) {
    std::vector<ModelRun> runs;
    for (const PlayerModel* m : models_of(config))
        runs.push_back({m, std::vector<CareerResult>(size_t(config.players))});
    // With no players the total is 0 and the loop that divides by config.players never runs its
    // body.
    const int total = int(runs.size()) * config.players;
    std::atomic<int> next{0};
    auto work = [&] {
        // Relaxed order is enough: the counter is only a tally and publishes no other data.
        std::function<void()> counted = [progress] {
            if (progress) progress->matches.fetch_add(1, std::memory_order_relaxed);
        };
        // Each fetch_add hands out a different job, so every career slot has a single writer and
        // needs no lock; the vectors are sized beforehand and never grow here. With 200 players,
        // job 450 is career 50 of the third model.
        for (int job; (job = next.fetch_add(1)) < total;) {
            ModelRun& run = runs[size_t(job / config.players)];
            int index = job % config.players;
            // The seed depends on the model and the career's index, not on the thread or the order
            // of finishing, which keeps results the same for any number of jobs.
            uint64_t seed = career_seed(config.seed, model_index(run.model), index);
            run.careers[size_t(index)] = play_career(*run.model, seed, config.limits, counted);
            if (progress) progress->careers_done.fetch_add(1);
        }
    };
    std::vector<std::thread> workers;
    for (int j = 1; j < config.jobs; ++j) workers.emplace_back(work);
    // The calling thread works too: 4 jobs start three extra threads, and 1 job starts none. The
    // joins must come before the return, since the workers write into these locals.
    work();
    for (std::thread& t : workers) t.join();
    return runs;
}

// Rows are indexed by level, with the tutorial at 0. The first pass leaves plain sums in the
// fields described as means; the second divides them in place.
std::vector<LevelRow> level_rows(const ModelRun& run, int levels) {
    std::vector<LevelRow> rows(size_t(levels) + 1);
    std::vector<std::vector<int>> to_win(rows.size());
    std::vector<std::vector<double>> seconds(rows.size());
    for (size_t l = 0; l < rows.size(); ++l) rows[l].level = int(l);
    for (const CareerResult& c : run.careers) {
        // Both are fresh for each career, so tries[l] is that career's own count of matches on the
        // level so far.
        std::vector<int> tries(rows.size());
        std::vector<bool> won(rows.size());
        for (const MatchRecord& m : c.matches) {
            if (m.level < 0 || m.level > levels) continue;
            size_t l = size_t(m.level);
            LevelRow& r = rows[l];
            // Adds one only at the career's first match on this level, so replays do not count the
            // career again.
            r.careers += ++tries[l] == 1;
            ++r.tries;
            r.turns += m.turns;
            r.boosts += m.boosts;
            r.diamonds += m.diamonds;
            r.cases += m.cases;
            seconds[l].push_back(m.seconds);
            if (!m.won) continue;
            ++r.wins;
            r.best_stars = std::max(r.best_stars, m.stars);
            // Later wins of a cleared level still raise wins and best_stars, but the figures below
            // describe the first win alone.
            if (won[l]) continue;
            won[l] = true;
            ++r.cleared;
            r.first_try_wins += tries[l] == 1;
            r.stars += m.stars;
            // The winning match is included: two losses and then a win record 3.
            to_win[l].push_back(tries[l]);
        }
    }
    for (size_t l = 0; l < rows.size(); ++l) {
        LevelRow& r = rows[l];
        // The divisor sets the meaning: matches for turns and boosts, careers for diamonds and
        // cases, first wins for stars. If 3 careers earn 90 diamonds over 12 matches, the row
        // shows 30, not 7.5.
        r.turns = ratio(r.turns, r.tries);
        r.boosts = ratio(r.boosts, r.tries);
        r.diamonds = ratio(r.diamonds, r.careers);
        r.cases = ratio(r.cases, r.careers);
        r.stars = ratio(r.stars, r.cleared);
        r.to_win_median = median(to_win[l]);
        r.minutes = median(seconds[l]) / 60;
    }
    return rows;
}

// The medians cover only the careers that won the level, so read them beside the count of those
// careers.
std::vector<Milestone> milestones(const ModelRun& run, const std::vector<int>& levels) {
    std::vector<Milestone> out;
    for (int level : levels) {
        Milestone m;
        m.level = level;
        std::vector<int> matches, days;
        for (const CareerResult& c : run.careers)
            for (size_t i = 0; i < c.matches.size(); ++i)
                if (c.matches[i].level == level && c.matches[i].won) {
                    // Counts matches on all levels up to this win, not just tries at this one. A
                    // win at index 41 on stored day 6 gives 42 matches and 7 days.
                    matches.push_back(int(i) + 1);
                    days.push_back(c.matches[i].day + 1);
                    ++m.careers;
                    break;
                }
        m.matches_median = median(matches);
        m.days_median = median(days);
        out.push_back(m);
    }
    return out;
}

MatchTimes match_minutes(const ModelRun& run, int levels) {
    std::vector<double> minutes;
    for (const CareerResult& c : run.careers)
        for (const MatchRecord& m : c.matches)
            if (m.level > 0 && m.level <= levels) minutes.push_back(m.seconds / 60);
    MatchTimes t;
    t.matches = int(minutes.size());
    // Must precede the quantiles: size() - 1 would wrap round on an empty list.
    if (minutes.empty()) return t;
    std::sort(minutes.begin(), minutes.end());
    // The position is rounded down, without interpolation: ten matches give indexes 2, 4 and 6 for
    // the quartiles and median.
    auto at = [&](double q) { return minutes[size_t(q * double(minutes.size() - 1))]; };
    t.median = at(0.5), t.lower_quartile = at(0.25), t.upper_quartile = at(0.75);
    return t;
}

std::string balance_report(const BalanceConfig& config, const std::vector<ModelRun>& runs) {
    const int levels = config.limits.levels;
    std::string s = printf_string("balance: %d careers per model, seed %llu\n", config.players,
                                  (unsigned long long)config.seed);
    for (const ModelRun& run : runs) {
        s += printf_string("\n== %s ==\n", run.model->name);
        s += "level careers cleared tries first%  all%  to-win turns  minutes stars best boosts "
             "diamonds cases\n";
        for (const LevelRow& r : level_rows(run, levels)) {
            if (r.careers == 0) continue;
            s += printf_string(
                "%5s %7d %7d %5d %6.1f %5.1f %7d %5.1f %8.2f %5.2f %4d %6.2f %8.1f %5.2f\n",
                r.level == 0 ? "tut" : std::to_string(r.level).c_str(), r.careers, r.cleared,
                r.tries, 100 * ratio(r.first_try_wins, r.careers), 100 * ratio(r.wins, r.tries),
                r.to_win_median, r.turns, r.minutes, r.stars, r.best_stars, r.boosts, r.diamonds,
                r.cases);
        }
        const MatchTimes t = match_minutes(run, levels);
        s += printf_string(
            "game time per match (%d matches): median %.2f min, middle half %.2f "
            "to %.2f\n",
            t.matches, t.median, t.lower_quartile, t.upper_quartile);
        s += "reached (first win)  careers  matches  days (medians)\n";
        for (const Milestone& m : milestones(run, {10, 20, 30}))
            s += printf_string("level %2d %16d/%d %8d %5d\n", m.level, m.careers,
                               int(run.careers.size()), m.matches_median, m.days_median);
        // The map keeps its keys sorted, so stalls print in level order.
        std::map<int, int> stalls;
        int completed = 0, stuck = 0;
        for (const CareerResult& c : run.careers) {
            // Counted apart from the completed and stalled split, so a stuck career also appears
            // in one of those.
            if (c.stuck) ++stuck;
            if (c.stalled == 0)
                ++completed;
            else
                ++stalls[c.stalled];
        }
        s += printf_string("completed %d/%d", completed, int(run.careers.size()));
        if (!stalls.empty()) {
            s += "; stalled at";
            for (auto [level, n] : stalls) s += printf_string(" level %d: %d,", level, n);
            // Drops the comma after the last level.
            s.pop_back();
        }
        s += printf_string("; stuck %d\n", stuck);
        for (const CareerResult& c : run.careers)
            if (c.stuck) s += "  stuck: " + c.why + "\n";
    }
    return s;
}

std::string coin_bonus_odds(const ModelRun& run, int levels) {
    struct Odds {
        int tries[2] = {}, wins[2] = {};  // [0] without a coin bonus, [1] with one
    };
    std::vector<Odds> by_level(size_t(levels) + 1);
    for (const CareerResult& c : run.careers)
        for (const MatchRecord& m : c.matches) {
            if (m.level < 1 || m.level > levels) continue;
            // Index 2 is the coin bonus, matching the tornado, ice, coins order in career_trace.
            int with = m.held_boosts[2] > 0;
            ++by_level[size_t(m.level)].tries[with];
            by_level[size_t(m.level)].wins[with] += m.won;
        }
    // A losing day: the model's losses on one level, the first with the coin bonus (one advert
    // pays for it) and the others without; a stall is 14 such days in a row.
    const int without = run.model->losses_per_day - 1;
    std::string s = printf_string(
        "%s: level tries-with win%% tries-without win%% day-win%% 14-lost-days\n", run.model->name);
    for (int l = 1; l <= levels; ++l) {
        const Odds& o = by_level[size_t(l)];
        double p = ratio(o.wins[0], o.tries[0]), pb = ratio(o.wins[1], o.tries[1]);
        // One minus the chance of losing every try that day, taking tries as independent. With 3
        // losses a day, pb 0.5 and p 0.2, this is 1 - 0.5 * 0.8^2 = 0.68, and 14 lost days come to
        // 0.32^14, about 1.2e-7. A side without tries enters as 0.
        double day = 1 - (1 - pb) * std::pow(1 - p, without);
        s += printf_string("%5d %10d %5.1f %13d %5.1f %7.1f %12.2g\n", l, o.tries[1], 100 * pb,
                           o.tries[0], 100 * p, 100 * day, std::pow(1 - day, 14));
    }
    return s;
}

std::string career_trace(const CareerResult& career) {
    std::string s =
        "level try day result stars turns minutes diamonds tornado ice coins health damage "
        "defense\n";
    for (const MatchRecord& m : career.matches)
        s += printf_string("%5d %3d %3d %-6s %5d %5d %7.2f %8d %7d %3d %5d %6d %6d %7d\n", m.level,
                           m.attempt, m.day, m.won ? "won" : "lost", m.stars, m.turns,
                           m.seconds / 60, m.held_diamonds, m.held_boosts[0], m.held_boosts[1],
                           m.held_boosts[2], m.health, m.damage, m.defense);
    return s;
}

std::string win_rate_chart(const std::vector<ModelRun>& runs, int levels) {
    LineChart chart;
    chart.title = "Win rate by level (all tries)";
    chart.x_label = "level";
    chart.y_label = "win rate";
    chart.x_min = 1, chart.x_max = levels, chart.x_step = levels >= 10 ? 5 : 1;
    chart.y_min = 0, chart.y_max = 1, chart.y_step = 0.1;
    for (const ModelRun& run : runs) {
        // Untried levels get no point, so they are not mistaken for a win rate of 0.
        ChartSeries series{run.model->name, {}};
        for (const LevelRow& r : level_rows(run, levels))
            if (r.level > 0 && r.tries > 0)
                series.points.push_back({r.level, ratio(r.wins, r.tries)});
        chart.series.push_back(std::move(series));
    }
    return chart.svg();
}

std::string matches_to_clear_chart(const std::vector<ModelRun>& runs, int levels) {
    LineChart chart;
    chart.title = "Matches to the first win by level (median)";
    chart.x_label = "level";
    chart.y_label = "matches";
    chart.x_min = 1, chart.x_max = levels, chart.x_step = levels >= 10 ? 5 : 1;
    // Starting at 1 gives the axis some height even when no level was cleared.
    int most = 1;
    for (const ModelRun& run : runs) {
        ChartSeries series{run.model->name, {}};
        for (const LevelRow& r : level_rows(run, levels))
            if (r.level > 0 && r.cleared > 0) {
                series.points.push_back({r.level, double(r.to_win_median)});
                most = std::max(most, r.to_win_median);
            }
        chart.series.push_back(std::move(series));
    }
    chart.y_step = most > 20 ? 5 : most > 10 ? 2 : 1;
    // Rounds the top up to a whole step: a largest median of 23 uses step 5 and ends at 25, while
    // 13 uses step 2 and ends at 14.
    chart.y_min = 0, chart.y_max = std::ceil(most / chart.y_step) * chart.y_step;
    return chart.svg();
}

}  // namespace sky
