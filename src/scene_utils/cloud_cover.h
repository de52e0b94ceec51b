#pragma once
#include <algorithm>
#include <vector>

#include "platform/ui/widgets.h"

namespace sky {

// Slides the two halves of the clouds in from the sides over one second once the animator's
// "close" is set; until then they wait just outside the screen. They move by their anchors, in
// fractions of the screen, so they stay out of sight on a landscape screen too.
class cloud_cover final : public Behaviour<cloud_cover> {
public:
    Animator* clouds = nullptr;
    std::vector<UiRect*> halves = std::vector<UiRect*>(2);  // left, right
    float closed = 0;                                       // 0 open to 1 closed

    void update() override {
        if (clouds && clouds->get_bool("close")) closed = std::min(closed + frame_time(), 1.0f);
        float away = (1 - closed) * 0.5f;  // a half's width
        for (size_t i = 0; i < halves.size(); ++i) {
            if (!halves[i]) continue;
            float left = i == 0 ? -away : 0.5f + away;
            halves[i]->anchor_min.x = left;
            halves[i]->anchor_max.x = left + 0.5f;
        }
    }

    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(cloud_cover, clouds),
        SKY_FIELD(cloud_cover, halves),
        SKY_FIELD(cloud_cover, closed));
    // clang-format on
};

}  // namespace sky
