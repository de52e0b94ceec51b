// The world's render quality, stepped down while frames run long: anti-aliasing, then scale.
#include "platform/gl/render_scale.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace sky {

bool software_rasteriser(std::string_view gl_renderer) {
    std::string lower(gl_renderer);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    for (std::string_view name : {"llvmpipe", "softpipe", "swiftshader", "software"})
        if (lower.find(name) != std::string::npos) return true;
    return false;
}

float RenderScale::add_frame(double ms) {
    if (ms > settings_.pause_ms) return scale_;
    window_.push_back(ms);
    window_ms_ += ms;
    if (window_ms_ < settings_.window_s * 1000) return scale_;
    // The window is whole: judge it by its 95th percentile, then start the next one.
    auto p95 = window_.begin() + std::ptrdiff_t(double(window_.size() - 1) * 0.95);
    std::nth_element(window_.begin(), p95, window_.end());
    if (*p95 > settings_.budget_ms) {
        if (antialias_)
            antialias_ = false;
        else
            scale_ = std::max(settings_.floor, scale_ - settings_.step);
    }
    window_.clear();
    window_ms_ = 0;
    return scale_;
}

}  // namespace sky
