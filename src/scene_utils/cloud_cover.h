#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/core/scene.h"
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
        // Open or closed, the halves stand for many frames; nothing else moves them but a write
        // through reflection.
        Laid now{0, scene().text_changes()};
        std::memcpy(&now.closed, &closed, sizeof closed);
        if (laid_ == now) return;
        laid_ = now;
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

private:
    // What the halves were last laid out for: `closed`, by its bits, and the scene's count of
    // reflected writes.
    struct Laid {
        uint32_t closed = 0;
        uint64_t writes = 0;
        bool operator==(const Laid&) const = default;
    };
    std::optional<Laid> laid_;
};

}  // namespace sky
