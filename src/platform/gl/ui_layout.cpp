// UI layout on a real screen, pointer routing, and the modal card's rectangles.
#include "platform/gl/ui_layout.h"

#include <algorithm>
#include <functional>

namespace sky {

// Walks each root depth first and appends a parent before its children, which gives the drawing
// order. An inactive object returns before its children are visited, so its whole branch is left
// out. The elements point into the scene and own nothing, so use the list only while those objects
// live.
std::vector<UiElement> layout_ui(const Scene& scene, glm::vec2 screen) {
    std::vector<UiElement> out;
    const float s = ui_scale(screen);
    // `k` is the product of the local scales above: offsets, which are pixels, shrink with it.
    std::function<void(Object&, ScreenRect, glm::vec2)> walk = [&](Object& o, ScreenRect parent,
                                                                   glm::vec2 k) {
        if (!o.active_self()) return;
        ScreenRect here = parent;
        if (const UiRect* r = o.get<UiRect>()) {
            glm::vec2 size = parent.size();
            // With a parent 1000 wide from 0, both anchors at 0.5, offsets -100 and 100, s 0.5 and
            // k 1, the rectangle spans 450 to 550.
            here.min = parent.min + r->anchor_min * size + r->offset_min * s * k;
            here.max = parent.min + r->anchor_max * size + r->offset_max * s * k;
            const glm::vec2 own(o.local_scale), centre = (here.min + here.max) * 0.5f;
            here.min = centre + (here.min - centre) * own;
            here.max = centre + (here.max - centre) * own;
            k *= own;
            out.push_back({&o, r, here, s * k.y});
        } else {
            // Without a UiRect the parent's rectangle passes down unchanged, but the scale still
            // shrinks the offsets below.
            k *= glm::vec2(o.local_scale);
        }
        for (int i = 0; i < o.child_count(); ++i) walk(*o.child(i), here, k);
    };
    for (const auto& root : scene.roots()) walk(*root, {{0.0f, 0.0f}, screen}, glm::vec2(1.0f));
    return out;
}

PointerTarget pointer_target(const std::vector<UiElement>& ui, glm::vec2 point) {
    for (auto it = ui.rbegin(); it != ui.rend(); ++it) {
        if (!it->screen.contains(point)) continue;
        // Climbs from the element itself, so a label inside a button finds it. This comes before
        // the blocking test, so a button whose own rectangle blocks still gets its press.
        for (Object* o = it->object; o; o = o->parent())
            if (o->get<Button>()) return {PointerTarget::Kind::button, o};
        if (it->rect->blocks_pointer) return {PointerTarget::Kind::blocked, nullptr};
    }
    return {};
}

PointerTarget route_press(Runtime& runtime, glm::vec2 point) {
    runtime.input().move(point);
    if (!runtime.scene()) return {};
    // Laid out afresh for each press, so hits follow the scene as it is now.
    PointerTarget t = pointer_target(layout_ui(*runtime.scene(), runtime.screen_size), point);
    if (t.kind == PointerTarget::Kind::button) press(*t.button);
    if (t.kind == PointerTarget::Kind::world) runtime.pointer_press(point);
    return t;
}

ModalCard lay_out_card(glm::vec2 screen, std::string title, std::string body, std::string button,
                       bool enabled) {
    // Shorter on a wide screen, whose reference is 1080 rows high; the body gives the rows up.
    const float s = ui_scale(screen);
    const glm::vec2 centre = screen * 0.5f, half = glm::vec2(460, is_wide(screen) ? 500 : 560) * s;
    ModalCard c;
    c.shade = {{0, 0}, screen};
    c.panel = {centre - half, centre + half};
    c.title = {c.panel.min + glm::vec2(60, 80) * s,
               {c.panel.max.x - 60 * s, c.panel.min.y + 260 * s}};
    // At s = 1 the body runs from 300 to 780 below the panel's top when upright and to 660 when
    // wide, ending 80 above the button either way.
    c.body = {{c.title.min.x, c.title.max.y + 40 * s}, c.panel.max - glm::vec2(60, 340) * s};
    c.button = {{centre.x - 280 * s, c.panel.max.y - 260 * s},
                {centre.x + 280 * s, c.panel.max.y - 100 * s}};
    c.title_text = std::move(title);
    c.body_text = std::move(body);
    c.button_text = std::move(button);
    c.button_enabled = enabled;
    c.title_px = 84 * s;
    c.body_px = 56 * s;
    return c;
}

}  // namespace sky
