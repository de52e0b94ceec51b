// The cloud transition every scene change waits behind.
#include "content/clouds.h"

#include "scene_utils/cloud_cover.h"
#include "scene_utils/scene_parts.h"

namespace sky {

// Sets up a holder with an Animator and a cloud_cover, then two images half a screen wide, parked
// just outside: the left spans x anchors -0.5 to 0, the right 1 to 1.5. The cover points at both.
Animator& build_clouds(Scene& s, Object& ui) {
    Object& clouds = ui_layer(s, &ui, "clouds");
    auto& animator = clouds.add<Animator>();
    auto& cover = clouds.add<cloud_cover>();
    cover.clouds = &animator;
    for (int side = 0; side < 2; ++side) {
        Object& half = s.create(side == 0 ? "left" : "right", &clouds);
        auto& r = add_fill(half);
        r.anchor_min.x = side == 0 ? -0.5f : 1.0f;  // outside the screen
        r.anchor_max.x = r.anchor_min.x + 0.5f;
        half.add<Image>().sprite = "clouds";
        cover.halves[size_t(side)] = &r;
    }
    return animator;
}

}  // namespace sky
