/*
 * Clamps a frame's duration, scales it and splits it into whole fixed steps, carrying the
 * remainder into the next frame.
 */
#include "platform/core/time.h"

#include <cmath>

namespace sky {

int Time::begin_frame(int64_t dt_us) {
    if (dt_us < 0) dt_us = 0;
    if (dt_us > max_frame_us) dt_us = max_frame_us;
    ++frames_;
    unscaled_us_ += dt_us;
    unscaled_frame_time_ = float(dt_us) / 1e6f;
    auto scaled_us = time_scale_ == 1.0f ? dt_us : std::llround(double(dt_us) * time_scale_);
    frame_time_ = float(scaled_us) / 1e6f;
    accumulator_us_ += scaled_us;
    // From an empty accumulator, 50000 us runs 2 steps and carries 10000.
    int steps = int(accumulator_us_ / fixed_step_us);
    accumulator_us_ -= int64_t(steps) * fixed_step_us;
    return steps;
}

}  // namespace sky
