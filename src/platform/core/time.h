#pragma once
// Frame and fixed-step time. Time is counted in integer microseconds so that frames of exactly
// one fixed step run exactly one fixed step each.
#include <cmath>
#include <cstdint>

namespace sky {

class Time {
public:
    static constexpr int64_t fixed_step_us = 20000;
    static constexpr int64_t max_frame_us = 333333;  // a frame never counts for more than 1/3 s

    float frame_time() const { return in_fixed_step_ ? fixed_step() : frame_time_; }
    float unscaled_frame_time() const { return unscaled_frame_time_; }
    float fixed_step() const { return float(fixed_step_us) / 1e6f; }
    float time_scale() const { return time_scale_; }
    void set_time_scale(float s) { time_scale_ = s < 0 ? 0 : s; }
    double unscaled_time() const { return double(unscaled_us_) / 1e6; }
    int64_t frame_count() const { return frames_; }
    int64_t fixed_step_count() const { return fixed_steps_; }

    // The loop's side: begin a frame of `dt_us`; returns how many fixed steps it runs.
    // In line: it runs once a frame, and a headless frame is short.
    int begin_frame(int64_t dt_us) {
        if (dt_us < 0) dt_us = 0;
        if (dt_us > max_frame_us) dt_us = max_frame_us;
        ++frames_;
        unscaled_us_ += dt_us;
        unscaled_frame_time_ = float(dt_us) / 1e6f;
        const int64_t scaled_us =
            time_scale_ == 1.0f ? dt_us : std::llround(double(dt_us) * time_scale_);
        frame_time_ = float(scaled_us) / 1e6f;
        accumulator_us_ += scaled_us;
        const int steps = int(accumulator_us_ / fixed_step_us);
        accumulator_us_ -= int64_t(steps) * fixed_step_us;
        return steps;
    }
    void set_in_fixed_step(bool f) {
        in_fixed_step_ = f;
        if (f) ++fixed_steps_;
    }

private:
    friend class SnapshotAccess;
    float time_scale_ = 1;
    float frame_time_ = 0;
    float unscaled_frame_time_ = 0;
    int64_t accumulator_us_ = 0;
    int64_t unscaled_us_ = 0;
    int64_t frames_ = 0;
    int64_t fixed_steps_ = 0;
    bool in_fixed_step_ = false;
};

}  // namespace sky
