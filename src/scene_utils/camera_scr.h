#pragma once
#include "platform/core/object.h"

namespace sky {

// Follows a target's position and rotation, a bounded amount each fixed step.
class camera_scr final : public Behaviour<camera_scr> {
public:
    Object* targer = nullptr;  // the target followed
    float _speed = 0;          // distance moved per fixed step
    float _speed2 = 0;         // degrees turned per second

    void fixed_update() override {
        if (!targer) return;
        Object& self = object();
        // 1. Straight towards the target's position, never past it.
        self.set_position(move_towards(self.position(), targer->position(), _speed));
        // 2. Towards the target's rotation, stopping exactly on it.
        self.set_rotation(
            rotate_towards(self.rotation(), targer->rotation(), _speed2 * frame_time()));
    }

    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(camera_scr, targer),
        SKY_FIELD(camera_scr, _speed),
        SKY_FIELD(camera_scr, _speed2));
    // clang-format on
};

}  // namespace sky
