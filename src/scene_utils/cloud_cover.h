#pragma once
#include <algorithm>
#include <vector>

#include "platform/ui/widgets.h"

namespace sky {

// Slides the two halves of the clouds in from the sides over one second once the animator's
// "close" is set; until then they wait outside the screen.
class cloud_cover final : public Behaviour<cloud_cover> {
public:
    Animator* clouds = nullptr;
    std::vector<UiRect*> halves = std::vector<UiRect*>(2);  // left, right
    float closed = 0;                                       // 0 open to 1 closed

    void update() override {
        if (clouds && clouds->get_bool("close")) closed = std::min(closed + frame_time(), 1.0f);
        float away = (1 - closed) * 540;  // half the reference width
        for (size_t i = 0; i < halves.size(); ++i) {
            if (!halves[i]) continue;
            float x = i == 0 ? -away : away;
            halves[i]->offset_min.x = halves[i]->offset_max.x = x;
        }
    }

    static constexpr auto fields = reflect(&cloud_cover::clouds, "clouds", &cloud_cover::halves,
                                           "halves", &cloud_cover::closed, "closed");
};

}  // namespace sky
