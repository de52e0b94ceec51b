#pragma once
#include <algorithm>

#include "platform/ui/widgets.h"

namespace sky {

// Lifts a floating number as it lives and fades it out over its last part, so a gain or a
// loss drifts up off the pawn instead of blinking out. It only dresses the object's Text3D;
// when the number goes is up to whatever removes it.
class rise_fade final : public Behaviour<rise_fade> {
public:
    float speed = 0.9f;  // world units a second upwards
    float life = 1;      // seconds the number lives
    float fade = 0.4f;   // seconds at the end over which it fades out
    float age = 0;       // seconds lived

    void start() override { age = 0; }
    void update() override {
        const float dt = frame_time();
        age += dt;
        object().local_position.y += speed * dt * std::max(0.0f, 1 - age / life);
        if (Text3D* t = object().get<Text3D>())
            t->opacity = std::clamp((life - age) / fade, 0.0f, 1.0f);
    }

    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(rise_fade, speed),
        SKY_FIELD(rise_fade, life),
        SKY_FIELD(rise_fade, fade),
        SKY_FIELD(rise_fade, age));
    // clang-format on
};

}  // namespace sky
