#pragma once
#include <cmath>

#include "platform/core/object.h"

namespace sky {

// Whirls its children round its own Y axis as a funnel: each climbs from the foot to `height`
// and starts again, turning faster and wider the higher it is, spread evenly in angle and
// height by its place among the children. A tornado's dust and debris.
class swirl final : public Behaviour<swirl> {
public:
    float height = 1.6f;       // world units from the foot to the top
    float radius_foot = 0.1f;  // of the funnel at its foot
    float radius_top = 0.55f;  // and at its top
    float climb = 0.7f;        // funnel heights a second
    float turn = 7;            // radians a second at the foot
    float time = 0;            // seconds whirled

    void update() override {
        time += frame_time();
        const int n = object().child_count();
        for (int i = 0; i < n; ++i) {
            const float share = float(i) / float(n);
            const float h = fraction(share * 7.0f + time * climb);
            const float a = share * 6.2831853f * 3 + time * turn * (1 + h);
            const float r = radius_foot + (radius_top - radius_foot) * h;
            // The turn by a about Y and the place at angle a, from one sine and cosine of a / 2.
            const float c2 = std::cos(a * 0.5f), s2 = std::sin(a * 0.5f);
            Object& c = *object().child(i);
            c.local_position = {(c2 * c2 - s2 * s2) * r, h * height, 2 * s2 * c2 * r};
            c.local_rotation = glm::quat(c2, 0, s2, 0);
        }
    }

    // std::fmod(x, 1.0f), bit for bit, at a small part of its cost: the difference is exact,
    // and the sign is the one fmod gives a zero.
    static float fraction(float x) { return std::copysign(x - std::trunc(x), x); }

    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(swirl, height),
        SKY_FIELD(swirl, radius_foot),
        SKY_FIELD(swirl, radius_top),
        SKY_FIELD(swirl, climb),
        SKY_FIELD(swirl, turn),
        SKY_FIELD(swirl, time));
    // clang-format on
};

}  // namespace sky
