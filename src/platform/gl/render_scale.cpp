// The world's render scale, stepped down while frames run long.
#include "platform/gl/render_scale.h"

#include <algorithm>

namespace sky {

float RenderScale::add_frame(double ms) {
    if (ms > settings_.pause_ms) return scale_;
    window_.push_back(ms);
    window_ms_ += ms;
    if (window_ms_ < settings_.window_s * 1000) return scale_;
    // The window is whole: judge it by its 95th percentile, then start the next one.
    auto p95 = window_.begin() + std::ptrdiff_t(double(window_.size() - 1) * 0.95);
    std::nth_element(window_.begin(), p95, window_.end());
    if (*p95 > settings_.budget_ms) scale_ = std::max(settings_.floor, scale_ - settings_.step);
    window_.clear();
    window_ms_ = 0;
    return scale_;
}

}  // namespace sky
