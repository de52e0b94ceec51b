#pragma once
// Plays the human's side of a loaded match headless, as a player would, and tells in words what
// happens on the board: rolls, walks, landings, purchases, fights, income, hit points, boosts,
// eliminations and the end. In the tutorial it follows the lessons. Its styles are the match
// play of the player models of docs/balance.md.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/runtime.h"

namespace sky {

class stats;
class main;
class AI;

class MatchBot {
public:
    enum class Style {
        casual,   // buys every tile it can pay for, uses each boost as soon as it has one
        thrifty,  // buys only while a reserve of coins stays, keeps the boosts until losing
        skilled,  // buys like casual; ice on the most opponents, tornado once they stand apart
        grinder,  // plays like casual (its difference is outside the match)
        greedy = casual,  // the first bot's name, kept for the tools that use it
    };
    static constexpr int thrifty_reserve = 20;  // coins thrifty keeps after a purchase
    using Sink = std::function<void(const std::string&)>;

    // `rt` holds a match scene; `say` receives each line (none: play silently). Without
    // `boosts` it never touches the boost buttons.
    MatchBot(Runtime& rt, Style style, Sink say = {}, bool boosts = true);

    // How a match stands: still going, won or lost, with the win panel's stars.
    struct Outcome {
        bool won = false, lost = false;
        int stars = 0;
        int steps = 0;       // the human's dice total
        int turns = 0;       // the human's rolls
        int boosts = 0;      // boosts the human used
        double seconds = 0;  // game time played
        bool over() const { return won || lost; }
    };

    // Frames of `dt` seconds until the match is over or `seconds` of game time have passed.
    Outcome play(double seconds, double dt);
    Outcome outcome() const;
    // One frame, then the bot's presses.
    void frame(double dt);

    int presses() const { return presses_; }
    // Closing lines: each player's hit points, coins and tiles.
    void summary();

    static bool style_named(const std::string& name, Style& out);

private:
    struct Walk {
        int number = 0, number_moment = 0, krug = 0, krug_moment = 0;
        bool standing() const { return krug_moment == krug && number_moment == number; }
    };
    struct Snapshot {
        Walk walk[4];
        std::vector<float> hp;
        std::vector<int> money, owner, level;
        int attacks[4] = {}, hurts[4] = {};
        std::vector<bool> death;
    };

    Snapshot look() const;
    void tell(const Snapshot& before, const Snapshot& after);
    void act();
    bool use_boosts();
    bool losing() const;
    void aim_ice();
    bool press(Object* button);
    void line(const std::string& text);
    std::string who(int p) const;

    Runtime* rt_;
    Style style_;
    Sink say_;
    bool boosts_;
    stats* st_ = nullptr;
    int64_t scene_loads_ = 0;  // the runtime's count of loads when st_ was found
    main* human_ = nullptr;
    AI* ai_[4] = {};
    Snapshot last_;
    double time_ = 0;
    int presses_ = 0;
    int turns_ = 0;
    int boosts_used_ = 0;
    int64_t continue_seen_ = -1;  // fixed step in which the continue button was first seen
    int64_t ice_aimed_ = -1;      // fixed step of the last tap on an ice target
    int64_t lesson_read_ = -1;    // fixed step of the last press of the lesson button
};

}  // namespace sky
