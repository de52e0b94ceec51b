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

namespace detail {
// The place of the nearest UiRect at or above `o` (the screen when none), and the product of
// the local scales of `o` and everything above it: one walk up the chain, each level worked
// out once.
struct ui_chain {
    ui_place place;
    glm::vec2 scales;
};
// One step of that walk: the place of `o` in its parent's `up`.
inline ui_chain ui_level(const ui_chain& up, const Object& o, float s) {
    const glm::vec2 own(o.local_scale);
    const UiRect* r = o.get<UiRect>();
    if (!r) return {up.place, up.scales * own};
    const ui_place& parent = up.place;
    const glm::vec2 size = parent.max - parent.min, k = up.scales;
    ui_place here{parent.min + r->anchor_min * size + r->offset_min * s * k,
                  parent.min + r->anchor_max * size + r->offset_max * s * k};
    const glm::vec2 centre = here.centre();
    here.min = centre + (here.min - centre) * own;
    here.max = centre + (here.max - centre) * own;
    return {here, up.scales * own};
}
inline ui_chain ui_chain_of(const Object* o, glm::vec2 screen, float s) {
    if (!o) return {{{0.0f, 0.0f}, screen}, glm::vec2(1.0f)};
    return ui_level(ui_chain_of(o->parent(), screen, s), *o, s);
}
}  // namespace detail

inline ui_place ui_place_of(const Object& o, glm::vec2 screen) {
    if (!o.get<UiRect>()) return {{0.0f, 0.0f}, screen};
    return detail::ui_chain_of(&o, screen, ui_scale(screen)).place;
}

}  // namespace sky
