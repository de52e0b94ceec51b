#pragma once
#include <algorithm>
#include <cstdint>

#include "platform/core/scene.h"
#include "platform/ui/widgets.h"

namespace sky {

// A bar that drains visibly, drawn over a slider. When the slider's value drops, `fill` covers the
// slider's fill from the new value up to what is shown and eases down onto it, and `lost`, lighter,
// holds what was lost a moment before it shrinks after the fill. Gains show at once. The slider's
// value is left as it is: the bar only draws over it.
class ghost_bar final : public Behaviour<ghost_bar> {
public:
    Slider* slider = nullptr;
    float drain_time = 0.25f;  // seconds the fill takes to ease down to a new value
    float hold = 0.3f;         // seconds the lost part waits before it follows
    float catch_up = 1.5f;     // bar widths a second the lost part then shrinks by
    Object* fill = nullptr;    // over the slider from its value up to `shown`
    Object* lost = nullptr;    // from `shown` up to `ghost`
    float shown = -1;          // the fill's end as drawn; below 0 until the first frame
    float ghost = 0;           // the lost part's end
    float target = 0;          // the slider's value as last seen
    float from = 0;            // where the present drain set off
    float drain_age = 0;       // seconds into the present drain
    float hold_left = 0;       // seconds until the lost part follows

    // The slider's own fill colour, which `fill` continues.
    static constexpr glm::vec4 fill_color = Slider::fill_colour;
    static constexpr glm::vec4 lost_color{0.93f, 0.42f, 0.36f, 1.0f};

    void update() override {
        if (!slider) return;
        // At rest most frames: the slider's value as last seen, and no write through reflection
        // since that could have moved the bar's own fields.
        if (rest_.on && slider->value == rest_.value && scene().text_changes() == rest_.writes)
            return;
        const float v = std::clamp(slider->value, 0.0f, 1.0f);
        if (shown < 0) shown = ghost = target = from = v;
        if (shown == v && ghost == v && target == v)
            return void(rest_ = {true, slider->value, scene().text_changes()});
        rest_.on = false;  // moving, it follows every frame
        follow(v, frame_time());
        place(fill, v, shown);
        place(lost, shown, ghost);
    }

    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(ghost_bar, slider),
        SKY_FIELD(ghost_bar, drain_time),
        SKY_FIELD(ghost_bar, hold),
        SKY_FIELD(ghost_bar, catch_up),
        SKY_FIELD(ghost_bar, fill),
        SKY_FIELD(ghost_bar, lost),
        SKY_FIELD(ghost_bar, shown),
        SKY_FIELD(ghost_bar, ghost),
        SKY_FIELD(ghost_bar, target),
        SKY_FIELD(ghost_bar, from),
        SKY_FIELD(ghost_bar, drain_age),
        SKY_FIELD(ghost_bar, hold_left));
    // clang-format on

private:
    struct Rest {
        bool on = false;      // at rest
        float value = 0;      // on the slider's value
        uint64_t writes = 0;  // the scene's text_changes() when it came to rest
    };
    Rest rest_;
    void follow(float v, float dt) {
        if (v < target) {  // a new loss: the drain sets off from what shows now
            from = shown;
            drain_age = 0;
            hold_left = hold;
        }
        target = v;
        if (v >= shown) {
            shown = v;
        } else {
            drain_age += dt;
            const float e = std::min(drain_age / drain_time, 1.0f);
            shown = from + (v - from) * (1 - (1 - e) * (1 - e));
            if (e >= 1) shown = v;
        }
        if (hold_left > 0)
            hold_left -= dt;
        else
            ghost -= catch_up * dt;
        ghost = std::max(ghost, shown);
    }
    // A part spanning the bar from `a` to `b` of its width; hidden when it spans nothing.
    static void place(Object* part, float a, float b) {
        if (!part) return;
        UiRect* r = part->get<UiRect>();
        if (!r || b <= a) return part->set_active(false);
        r->anchor_min = {a, 0};
        r->anchor_max = {b, 1};
        part->set_active(true);
    }
};

}  // namespace sky
