#include "platform/gl/shortcuts.h"

#include "platform/gl/ui_layout.h"

namespace sky {

const std::vector<Shortcut>& desktop_shortcuts() {
    static const std::vector<Shortcut> table = {
        {"Space", {"button_start"}}, {"Enter", {"button_continue"}},
        {"Escape", {"btn_pause"}},   {"B", {"button_buy", "button_update"}},
        {"1", {"tornado_but"}},      {"2", {"ice_but"}},
        {"3", {"money_but"}},
    };
    return table;
}

Object* press_bound_button(Runtime& runtime, const std::vector<std::string_view>& methods) {
    if (!runtime.scene()) return nullptr;
    const std::vector<UiElement> ui = layout_ui(*runtime.scene(), runtime.screen_size);
    for (std::string_view method : methods)
        for (const UiElement& e : ui) {
            const Button* b = e.object->get<Button>();
            if (!b || b->method != method || !b->interactable) continue;
            glm::vec2 centre = (e.screen.min + e.screen.max) * 0.5f;
            if (pointer_target(ui, centre).button != e.object) continue;
            if (press(*e.object)) return e.object;
        }
    return nullptr;
}

Object* press_shortcut(Runtime& runtime, std::string_view key) {
    for (const Shortcut& s : desktop_shortcuts())
        if (s.key == key) return press_bound_button(runtime, s.methods);
    return nullptr;
}

}  // namespace sky
