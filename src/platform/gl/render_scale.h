#pragma once
// How finely the world is drawn on a slow device. The frame times of the last seconds are
// watched; while their 95th percentile stays over the budget for a whole window, the world's
// share of the framebuffer's resolution steps down, to a floor. The UI is always drawn at the
// framebuffer's full resolution, so texts stay crisp. A scale that was lowered stays lowered
// for the visit: stepping back up would make the picture pump.
#include <vector>

namespace sky {

class RenderScale {
public:
    struct Settings {
        double budget_ms = 20;  // a frame slower than this runs long
        double window_s = 3;    // frame times judged together
        float step = 0.125f;    // the world's scale falls by this much at a time
        float floor = 0.5f;     // and never below this
        double pause_ms = 250;  // a gap this long is a hidden page or a load, not drawing
    };
    RenderScale() : RenderScale(Settings{}) {}
    explicit RenderScale(Settings settings) : settings_(settings) {}

    // One frame's wall-clock time; returns the world's scale for the next frame.
    float add_frame(double ms);
    float world_scale() const { return scale_; }

private:
    Settings settings_;
    float scale_ = 1;
    std::vector<double> window_;  // this window's frame times
    double window_ms_ = 0;
};

}  // namespace sky
