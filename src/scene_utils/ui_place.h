#pragma once
#include <glm/vec2.hpp>

#include "platform/ui/widgets.h"

namespace sky {

// Where one UI element sits on a screen of `screen` pixels, by the rule the UI is laid out by:
// each UiRect up the chain anchors in its parent's rectangle (the screen at the top), offsets
// are reference pixels times ui_scale and the local scales above, and an element's own scale
// shrinks or grows it about its centre. For effects that fly to a piece of the HUD.
struct ui_place {
    glm::vec2 min{0.0f}, max{0.0f};  // pixels from the top-left corner, y down
    glm::vec2 centre() const { return (min + max) * 0.5f; }
};

inline ui_place ui_place_of(const Object& o, glm::vec2 screen) {
    if (!o.get<UiRect>()) return {{0.0f, 0.0f}, screen};
    // The parent's place, and the product of the local scales above this element.
    ui_place parent{{0.0f, 0.0f}, screen};
    glm::vec2 k(1.0f);
    const Object* up = o.parent();
    while (up && !up->get<UiRect>()) up = up->parent();
    if (up) parent = ui_place_of(*up, screen);
    for (const Object* a = o.parent(); a; a = a->parent()) k *= glm::vec2(a->local_scale);
    const UiRect& r = *o.get<UiRect>();
    const float s = ui_scale(screen);
    const glm::vec2 size = parent.max - parent.min;
    ui_place here{parent.min + r.anchor_min * size + r.offset_min * s * k,
                  parent.min + r.anchor_max * size + r.offset_max * s * k};
    const glm::vec2 own(o.local_scale), centre = here.centre();
    here.min = centre + (here.min - centre) * own;
    here.max = centre + (here.max - centre) * own;
    return here;
}

}  // namespace sky
