#pragma once
// Plays the human's side of a loaded match headless, as a player would, and tells in words what
// happens on the board: rolls, walks, landings, purchases, fights, income and hit points.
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
        greedy,   // captures and upgrades whenever it can pay
        thrifty,  // captures, never upgrades
    };
    using Sink = std::function<void(const std::string&)>;

    // `rt` holds a match scene; `say` receives each line (none: play silently).
    MatchBot(Runtime& rt, Style style, Sink say = {});

    // Frames of `dt` seconds until `seconds` of game time have passed.
    void play(double seconds, double dt);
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
    };

    Snapshot look() const;
    void tell(const Snapshot& before, const Snapshot& after);
    void act();
    bool press(Object* button);
    void line(const std::string& text);
    std::string who(int p) const;

    Runtime* rt_;
    Style style_;
    Sink say_;
    stats* st_ = nullptr;
    main* human_ = nullptr;
    AI* ai_[4] = {};
    Snapshot last_;
    double time_ = 0;
    int presses_ = 0;
    int64_t continue_seen_ = -1;  // fixed step in which the continue button was first seen
};

}  // namespace sky
