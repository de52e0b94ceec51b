#pragma once
#include "platform/core/object.h"

namespace sky {

// Removes or hides its object after a whole number of seconds of frame time.
class remove_time final : public Behaviour<remove_time> {
    float time = 0;  // seconds counted so far

public:
    int remove_t = 0;   // whole seconds until removal
    bool dest = false;  // true: destroy the object; false: deactivate it

    void start() override { time = 0; }
    void update() override {
        time += frame_time();
        if (time < float(remove_t)) return;
        time = 0;
        if (dest)
            destroy(object());
        else
            object().set_active(false);
    }

    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(remove_time, time),
        SKY_FIELD(remove_time, remove_t),
        SKY_FIELD(remove_time, dest));
    // clang-format on
};

}  // namespace sky
