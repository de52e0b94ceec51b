#pragma once
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "platform/core/scene.h"

namespace sky {

// A short burst from its object's foot: the children fly out in a ring, arc up and fall back
// as confetti, tumbling and shrinking away, and the object removes itself when the burst is
// over. Each child's share of the ring, the length of its throw and the height of its arc come
// from its place among the children, so a burst draws nothing from the match's random numbers.
// One that `stays` hides instead, to be played again where the next one goes off: a copy spared.
class burst final : public Behaviour<burst> {
public:
    float life = 0.7f;   // seconds from the start to the end
    float reach = 0.8f;  // world units the ring spreads to
    float rise = 0.6f;   // world units the highest arc climbs
    float size = 0.12f;  // of a piece at the start
    float age = 0;       // seconds burst
    bool stays = false;  // at the end: true hides the object, false removes it

    // From the start again at `at`, its pieces unseen until they set off with the next frame, as
    // a fresh copy's would.
    void play_again(glm::vec3 at) {
        object().set_position(at);
        for (int i = 0; i < object().child_count(); ++i)
            object().child(i)->local_scale = glm::vec3(0.0f);
        age = 0;
        played_in_ = scene().time().frame_count();
        object().set_active(true);
    }

    void update() override {
        if (played_in_ == scene().time().frame_count()) return;
        age += frame_time();
        if (age >= life) {
            if (stays)
                object().set_active(false);
            else
                destroy(object());
            return;
        }
        const float t = age / life;
        const float out = 1 - (1 - t) * (1 - t);  // fast, then slowing
        const int n = object().child_count();
        aim_pieces(n);
        // Every piece tumbles about the same axis, by its own angle and the same spin; the
        // frame's reach, arc and size are taken once, each piece's own share of them kept.
        const glm::quat spin = glm::angleAxis(t * 9, tumble_axis());
        const float spread = reach * out, climb = rise * 4 * t * (1 - t);
        const glm::vec3 scale(size * (1 - t * t));
        for (int i = 0; i < n; ++i) {
            const Aim& aim = aims_[size_t(i)];
            const float throw_ = spread * aim.reach, arc = climb * aim.height;
            Object& c = *object().child(i);
            c.local_position = {aim.cos * throw_, 0.1f + arc, aim.sin * throw_};
            c.local_rotation = spin * aim.turn;
            c.local_scale = scale;
        }
    }

private:
    int64_t played_in_ = -1;  // the frame it was played again in, which it stands still for
    static glm::vec3 tumble_axis() { return glm::normalize(glm::vec3(1, 0.5f, 0.2f)); }
    // A piece's share of the ring, as its cosine and sine and its turn about the tumble's axis
    // by that angle, and its shares of the throw and of the arc: the same every frame.
    struct Aim {
        float cos, sin;
        glm::quat turn;
        float reach, height;
    };
    std::vector<Aim> aims_;
    void aim_pieces(int n) {
        if (aims_.size() == size_t(n)) return;
        aims_.resize(size_t(n));
        for (int i = 0; i < n; ++i) {
            const float a = 6.2831853f * (float(i) + 0.37f * float(i % 3)) / float(n);
            aims_[size_t(i)] = {std::cos(a), std::sin(a), glm::angleAxis(a, tumble_axis()),
                                0.65f + 0.35f * float((i * 7) % 5) / 4,
                                0.5f + 0.5f * float((i * 3) % 4) / 3};
        }
    }

public:
    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(burst, life),
        SKY_FIELD(burst, reach),
        SKY_FIELD(burst, rise),
        SKY_FIELD(burst, size),
        SKY_FIELD(burst, age),
        SKY_FIELD(burst, stays));
    // clang-format on
};

}  // namespace sky
