#pragma once
// How finely the world is drawn. It starts anti-aliased (the world multisampled) unless told
// that the rasteriser is software, where four samples a pixel cost more than a frame's budget
// at a phone's resolution. The frame times of the last seconds are watched; while their 95th
// percentile stays over the budget for a whole window, the quality steps down: anti-aliasing
// goes first, then the world's share of the framebuffer's resolution falls a step at a time, to
// a floor. The UI is always drawn at the framebuffer's full resolution, so texts stay crisp. A
// step down stays for the visit: stepping back up would make the picture pump.
#include <string_view>
#include <vector>

namespace sky {

// Whether the GL's renderer string names a rasteriser that runs on the CPU (Mesa's llvmpipe and
// softpipe, SwiftShader, in a browser or not).
bool software_rasteriser(std::string_view gl_renderer);

class RenderScale {
public:
    struct Settings {
        double budget_ms = 20;  // a frame slower than this runs long
        double window_s = 3;    // frame times judged together
        float step = 0.125f;    // the world's scale falls by this much at a time
        float floor = 0.5f;     // and never below this
        double pause_ms = 250;  // a gap this long is a hidden page or a load, not drawing
        bool antialias = true;  // at the start; false on a software rasteriser
    };
    RenderScale() : RenderScale(Settings{}) {}
    explicit RenderScale(Settings settings) : settings_(settings), antialias_(settings.antialias) {}

    // One frame's wall-clock time; returns the world's scale for the next frame.
    float add_frame(double ms);
    float world_scale() const { return scale_; }
    bool antialias() const { return antialias_; }

private:
    Settings settings_;
    float scale_ = 1;
    bool antialias_;
    std::vector<double> window_;  // this window's frame times
    double window_ms_ = 0;
};

}  // namespace sky
