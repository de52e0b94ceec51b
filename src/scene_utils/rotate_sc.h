#pragma once
#include "platform/core/scene.h"

namespace sky {

// Spins its object a fixed angle each frame, or keeps it facing the camera.
class rotate_sc final : public Behaviour<rotate_sc> {
public:
    float _speed_rotate = 1.5f;  // degrees per frame, whatever the frame time
    bool rotate = true;          // true: spin; false: face the camera
    Object* cam = nullptr;       // the camera faced, found at start
    bool y = false;              // spin about the own y axis (true) or z axis (false)

    void start() override { cam = scene().find_with_tag("camera_fr"); }

    void update() override {
        if (rotate) {
            object().rotate(y ? glm::vec3(0, _speed_rotate, 0) : glm::vec3(0, 0, _speed_rotate));
        } else if (cam) {
            object().look_at(cam->position());
        }
    }

    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(rotate_sc, _speed_rotate),
        SKY_FIELD(rotate_sc, rotate),
        SKY_FIELD(rotate_sc, cam),
        SKY_FIELD(rotate_sc, y));
    // clang-format on
};

}  // namespace sky
