#pragma once
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "match/stats.h"
#include "platform/ui/widgets.h"

namespace sky {

// A die in the world beside the die display: it tumbles in the air while the match's die
// animation runs and, when it stops, drops onto the rolled value, that face up. It only reads
// the match; the display's text stays the match's own.
class die_view final : public Behaviour<die_view> {
public:
    stats* match = nullptr;
    glm::vec3 rest{0.0f};  // where it lies, in world space
    float hop = 0.9f;      // height of its tumble above the rest
    float spin = 0;        // the tumble's angle, radians
    float settle = 1;      // 0 just stopped to 1 at rest
    int shown = 1;         // the face up at rest

    void start() override { rest = object().position(); }
    void update() override {
        if (match && match->dice_change) {
            spin += frame_time() * 11;
            settle = 0;
            object().set_position(
                rest + glm::vec3(0, hop * (0.6f + 0.4f * std::abs(std::sin(spin * 0.7f))), 0));
            object().local_rotation =
                glm::angleAxis(spin, glm::normalize(glm::vec3(1, 0.6f, 0.35f))) * face_up(shown);
            return;
        }
        if (match && match->number >= 1 && match->number <= 6) shown = match->number;
        if (settle >= 1 && lies_as_left()) return;  // at rest, as the last frame left it
        settle = std::min(settle + frame_time() * 4, 1.0f);
        // Falls and rolls onto the face: a bounce that dies away.
        const float t = settle;
        const float drop = hop * 0.6f * (1 - t) * (1 - t) * std::abs(std::cos(t * 7.0f));
        object().set_position(rest + glm::vec3(0, drop, 0));
        object().local_rotation =
            glm::angleAxis((1 - t) * (1 - t) * 2.5f, glm::vec3(1, 0, 0)) * face_up(shown);
        if (t >= 1) left_ = {shown, object().local_rotation};
    }

    // The turn that brings face v of the "die" mesh up.
    static glm::quat face_up(int v) {
        const float q = glm::half_pi<float>();
        switch (v) {
            case 2:
                return glm::angleAxis(-q, glm::vec3(1, 0, 0));
            case 3:
                return glm::angleAxis(q, glm::vec3(0, 0, 1));
            case 4:
                return glm::angleAxis(-q, glm::vec3(0, 0, 1));
            case 5:
                return glm::angleAxis(q, glm::vec3(1, 0, 0));
            case 6:
                return glm::angleAxis(2 * q, glm::vec3(1, 0, 0));
            default:
                return glm::quat(1, 0, 0, 0);
        }
    }

private:
    // The face and the turn the die was left with at rest, which a frame at rest would give it
    // again: nothing to do while it still lies so.
    struct Left {
        int shown = 0;
        glm::quat turn{1, 0, 0, 0};
    };
    Left left_;
    bool lies_as_left() const {
        const Object& o = object();
        return left_.shown == shown && !o.parent() && o.local_position == rest &&
               o.local_rotation == left_.turn;
    }

public:
    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(die_view, match),
        SKY_FIELD(die_view, rest),
        SKY_FIELD(die_view, hop),
        SKY_FIELD(die_view, spin),
        SKY_FIELD(die_view, settle),
        SKY_FIELD(die_view, shown));
    // clang-format on
};

}  // namespace sky
