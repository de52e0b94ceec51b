#include "platform/gl/ui_layout.h"

#include <algorithm>
#include <functional>

namespace sky {

float ui_scale(glm::vec2 screen) {
    return std::min(screen.x / ui_reference.x, screen.y / ui_reference.y);
}

std::vector<UiElement> layout_ui(const Scene& scene, glm::vec2 screen) {
    std::vector<UiElement> out;
    const float s = ui_scale(screen);
    std::function<void(Object&, ScreenRect)> walk = [&](Object& o, ScreenRect parent) {
        if (!o.active_self()) return;
        ScreenRect here = parent;
        if (const UiRect* r = o.get<UiRect>()) {
            glm::vec2 size = parent.size();
            here.min = parent.min + r->anchor_min * size + r->offset_min * s;
            here.max = parent.min + r->anchor_max * size + r->offset_max * s;
            out.push_back({&o, r, here});
        }
        for (int i = 0; i < o.child_count(); ++i) walk(*o.child(i), here);
    };
    for (const auto& root : scene.roots()) walk(*root, {{0.0f, 0.0f}, screen});
    return out;
}

PointerTarget pointer_target(const std::vector<UiElement>& ui, glm::vec2 point) {
    for (auto it = ui.rbegin(); it != ui.rend(); ++it) {
        if (!it->screen.contains(point)) continue;
        for (Object* o = it->object; o; o = o->parent())
            if (o->get<Button>()) return {PointerTarget::Kind::button, o};
        if (it->rect->blocks_pointer) return {PointerTarget::Kind::blocked, nullptr};
    }
    return {};
}

PointerTarget route_press(Runtime& runtime, glm::vec2 point) {
    runtime.input().move(point);
    if (!runtime.scene()) return {};
    PointerTarget t = pointer_target(layout_ui(*runtime.scene(), runtime.screen_size), point);
    if (t.kind == PointerTarget::Kind::button) runtime.press(*t.button);
    if (t.kind == PointerTarget::Kind::world) runtime.pointer_press(point);
    return t;
}

}  // namespace sky
