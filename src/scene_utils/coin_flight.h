#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <glm/geometric.hpp>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/ui/widgets.h"
#include "scene_utils/ui_place.h"

namespace sky {

// Coins flying over the screen on a curve: from where coins were earned to the figure they add
// to, or from a figure to where they were spent. The figure gives a little pulse as the coins
// leave it or land on it. One component moves every coin: its children are the coins, hidden
// until a flight takes them, so a flight spawns nothing, and it sleeps while no coin flies. The
// figures' texts are left as they are; the coins only dress them.
class coin_flight final : public Behaviour<coin_flight> {
public:
    float duration = 0.55f;        // seconds a coin takes
    float stagger = 0.07f;         // seconds between the coins of one flight
    float size = 64;               // reference pixels across a coin
    float bow = 0.25f;             // the most a curve bows, a share of the way's length
    float pulse_time = 0.3f;       // seconds a figure's pulse lasts
    float pulse = 0.3f;            // how much larger a figure grows at the pulse's height
    std::vector<Object*> figures;  // what the coins fly to or from, by index
    std::vector<glm::vec3> from;   // per coin: screen pixels it sets off from (z unused)
    std::vector<glm::vec3> to;     // per coin: screen pixels it lands on
    std::vector<float> age;        // per coin: seconds flown; below 0 waits its turn
    std::vector<int> lands_on;     // per coin: the figure it pulses on landing, -1 none
    std::vector<float> pulse_age;  // per figure: seconds into its pulse, -1 none
    int busy = 0;                  // coins in the air and figures pulsing

    // `count` coins from screen point `a` to figure f, which pulses as each lands; the first
    // sets off after `delay` seconds.
    void fly_to(glm::vec2 a, int f, int count, float delay = 0) {
        if (valid(f)) launch(a, place_of(f), f, count, delay);
    }
    // `count` coins from figure f, which pulses as they leave, to screen point `b`.
    void fly_from(int f, glm::vec2 b, int count) {
        if (!valid(f) || launch(place_of(f), b, -1, count, 0) == 0) return;
        start_pulse(f);
    }
    // Where figure f sits on the screen.
    glm::vec2 place_of(int f) const { return ui_place_of(*figures[size_t(f)], screen()).centre(); }

    void update() override {
        if (busy == 0) return sleep();  // until the next launch
        const float dt = frame_time();
        const float s = ui_scale(screen());
        // The coins move before any figure pulses: a figure stands where it is for all of them.
        ++pass_;
        placed_.resize(figures.size());
        for (size_t i = 0; i < age.size(); ++i)
            if (flying(i)) move_coin(i, dt, s);
        for (size_t f = 0; f < pulse_age.size() && f < figures.size(); ++f)
            if (pulse_age[f] >= 0) pulse_figure(f, dt);
    }

    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(coin_flight, duration),
        SKY_FIELD(coin_flight, stagger),
        SKY_FIELD(coin_flight, size),
        SKY_FIELD(coin_flight, bow),
        SKY_FIELD(coin_flight, pulse_time),
        SKY_FIELD(coin_flight, pulse),
        SKY_FIELD(coin_flight, figures),
        SKY_FIELD(coin_flight, from),
        SKY_FIELD(coin_flight, to),
        SKY_FIELD(coin_flight, age),
        SKY_FIELD(coin_flight, lands_on),
        SKY_FIELD(coin_flight, pulse_age),
        SKY_FIELD(coin_flight, busy));
    // clang-format on

    static constexpr float idle = -1e9f;  // the age of a coin that is not flying

private:
    // An object above a figure as its place was worked out from, byte for byte: its scale
    // across, and its rectangle's anchors and offsets, or, with none, how many components it
    // had (a rectangle added since would change that).
    struct Above {
        const Object* o = nullptr;
        const UiRect* r = nullptr;
        size_t components = 0;
        glm::vec2 scale{1.0f}, anchor_min{0.0f}, anchor_max{0.0f}, offset_min{0.0f},
            offset_max{0.0f};
        static Above of(const Object& o) {
            Above a{&o, o.get<UiRect>(), o.components().size(), glm::vec2(o.local_scale)};
            if (a.r) {
                a.anchor_min = a.r->anchor_min;
                a.anchor_max = a.r->anchor_max;
                a.offset_min = a.r->offset_min;
                a.offset_max = a.r->offset_max;
            }
            return a;
        }
        static bool same(glm::vec2 a, glm::vec2 b) { return std::memcmp(&a, &b, sizeof a) == 0; }
        bool stands() const {
            if (!same(scale, glm::vec2(o->local_scale))) return false;
            if (!r) return o->components().size() == components;
            return same(anchor_min, r->anchor_min) && same(anchor_max, r->anchor_max) &&
                   same(offset_min, r->offset_min) && same(offset_max, r->offset_max);
        }
    };
    // Per figure: where it sat in the pass that last placed it (passes count from 1), and the
    // walk down to its parent with what that was worked out from: the hierarchy's count of
    // changes (its objects stand while it does), the screen and the objects above.
    struct Placed {
        uint64_t pass = 0;
        glm::vec2 place{0.0f};
        uint64_t hierarchy = ~uint64_t{0};
        glm::vec2 screen{-1.0f};
        std::vector<Above> above;
        detail::ui_chain up{};
    };
    std::vector<Placed> placed_;
    bool valid(int f) const { return f >= 0 && size_t(f) < figures.size() && figures[size_t(f)]; }
    glm::vec2 screen() const { return scene().runtime().screen_size; }
    bool flying(size_t i) const { return age[i] > idle * 0.5f; }

    // Hands the flight to free coins, as many as there are up to `count`; how many took it.
    int launch(glm::vec2 a, glm::vec2 b, int pulses, int count, float delay) {
        fit_lists();
        int sent = 0;
        for (size_t i = 0; i < age.size() && sent < count; ++i) {
            if (flying(i)) continue;
            from[i] = {a, 0};
            to[i] = {b, 0};
            age[i] = -delay - stagger * float(sent);
            lands_on[i] = pulses;
            ++sent;
            ++busy;
        }
        if (sent > 0) wake();
        return sent;
    }
    // The per-coin and per-figure lists as long as the coins and the figures.
    void fit_lists() {
        const size_t n = size_t(object().child_count());
        if (age.size() != n) {
            from.resize(n);
            to.resize(n);
            age.resize(n, idle);
            lands_on.resize(n, -1);
        }
        if (pulse_age.size() != figures.size()) pulse_age.resize(figures.size(), -1);
    }
    void start_pulse(int f) {
        if (size_t(f) >= pulse_age.size()) return;
        if (pulse_age[size_t(f)] < 0) ++busy;
        pulse_age[size_t(f)] = 0;
    }

    void move_coin(size_t i, float dt, float s) {
        Object& coin = *object().child(int(i));
        age[i] += dt;
        if (age[i] < 0) return coin.set_active(false);
        const float t = std::min(age[i] / duration, 1.0f);
        if (t >= 1) {
            age[i] = idle;
            --busy;
            coin.set_active(false);
            if (valid(lands_on[i])) start_pulse(lands_on[i]);
            return;
        }
        // A figure is followed where it is now: the layout may have moved it since the launch.
        if (const int f = lands_on[i]; valid(f)) to[i] = {place_now(size_t(f), s), 0};
        // A quadratic curve bowed down the screen, away from the HUD along its top, each coin
        // by its own amount so that a flight's coins fan out.
        const glm::vec2 a(from[i]), b(to[i]), d = b - a;
        glm::vec2 n(-d.y, d.x);
        if (n.y < 0) n = -n;
        const glm::vec2 c = (a + b) * 0.5f + n * bow * (0.35f + 0.65f * float(i % 4) / 3);
        const float e = t * t * (3 - 2 * t);  // sets off and lands gently
        const glm::vec2 p = (1 - e) * (1 - e) * a + 2 * (1 - e) * e * c + e * e * b;
        const float half = 0.5f * size * (0.85f + 0.35f * std::sin(3.1415927f * t));
        if (UiRect* r = coin.get<UiRect>()) {
            r->offset_min = p / s - glm::vec2(half);
            r->offset_max = p / s + glm::vec2(half);
        }
        coin.set_active(true);
    }
    // Where figure f sits this frame, worked out for its first coin only. What lies above the
    // figure seldom moves: its part of the walk is kept while its inputs stand, and the figure's
    // own step, which its pulse changes, is taken every time.
    glm::vec2 place_now(size_t f, float s) {
        Placed& p = placed_[f];
        if (p.pass == pass_) return p.place;
        p.pass = pass_;
        const Object& figure = *figures[f];
        const glm::vec2 sc = screen();
        if (!figure.get<UiRect>()) return p.place = ui_place{{0.0f, 0.0f}, sc}.centre();
        if (!above_stands(p, sc)) keep_above(p, figure, sc, s);
        return p.place = detail::ui_level(p.up, figure, s).place.centre();
    }
    bool above_stands(const Placed& p, glm::vec2 sc) const {
        if (p.hierarchy != scene().hierarchy_changes() || p.screen != sc) return false;
        for (const Above& a : p.above)
            if (!a.stands()) return false;
        return true;
    }
    void keep_above(Placed& p, const Object& figure, glm::vec2 sc, float s) {
        p.hierarchy = scene().hierarchy_changes();
        p.screen = sc;
        p.above.clear();
        for (const Object* o = figure.parent(); o; o = o->parent())
            p.above.push_back(Above::of(*o));
        p.up = detail::ui_chain_of(figure.parent(), sc, s);
    }
    void pulse_figure(size_t f, float dt) {
        pulse_age[f] += dt;
        float grow = 0;
        if (pulse_age[f] >= pulse_time) {
            pulse_age[f] = -1;
            --busy;
        } else {
            grow = pulse * std::sin(3.1415927f * pulse_age[f] / pulse_time);
        }
        if (figures[f]) figures[f]->local_scale = glm::vec3(1 + grow);
    }

    uint64_t pass_ = 0;  // the frames that moved coins
};

}  // namespace sky
