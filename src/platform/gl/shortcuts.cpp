// The desktop's keys: which button each presses, and Escape's close-the-topmost-dialog rule.
#include "platform/gl/shortcuts.h"

#include "platform/gl/ui_layout.h"

namespace sky {

const std::vector<Shortcut>& desktop_shortcuts() {
    static const std::vector<Shortcut> table = {
        {"Space", {"button_start"}},
        {"Enter", {"button_continue"}},
        {"Escape", {"btn_pause"}},
        {"B", {"button_buy", "button_update"}},
        {"1", {"tornado_but"}},
        {"2", {"ice_but"}},
        {"3", {"money_but"}},
        {"Tab", {}},
        {"Left", {}},
        {"Right", {}},
        {"Up", {}},
        {"Down", {}},
    };
    return table;
}

namespace {

glm::vec2 centre_of(const UiElement& e) { return (e.screen.min + e.screen.max) * 0.5f; }

// A player could click it: interactable and the topmost button at its centre.
bool reachable(const std::vector<UiElement>& ui, const UiElement& e) {
    const Button* b = e.object->get<Button>();
    // The hit test runs against the whole layout, so a button whose centre is covered by something
    // else that takes the pointer does not count.
    return b && b->interactable && pointer_target(ui, centre_of(e)).button == e.object;
}

}  // namespace

Object* press_bound_button(Runtime& runtime, const std::vector<std::string_view>& methods) {
    if (!runtime.scene()) return nullptr;
    const std::vector<UiElement> ui = layout_ui(*runtime.scene(), runtime.screen_size);
    // Methods are the outer loop, so an earlier method wins over a later one wherever their
    // buttons lie in the layout. A button that refuses the press is passed over and the search
    // goes on.
    for (std::string_view method : methods)
        for (const UiElement& e : ui) {
            const Button* b = e.object->get<Button>();
            if (!b || b->method != method || !reachable(ui, e)) continue;
            if (press(*e.object)) return e.object;
        }
    return nullptr;
}

Object* press_back_button(Runtime& runtime) {
    if (!runtime.scene()) return nullptr;
    const std::vector<UiElement> ui = layout_ui(*runtime.scene(), runtime.screen_size);
    // Walks the layout backwards to meet the topmost element first, and stops at the first press
    // that succeeds.
    for (auto it = ui.rbegin(); it != ui.rend(); ++it)
        if (it->object->tag == back_tag && reachable(ui, *it) && press(*it->object))
            return it->object;
    return nullptr;
}

Object* press_shortcut(Runtime& runtime, std::string_view key) {
    for (const Shortcut& s : desktop_shortcuts()) {
        if (s.key != key) continue;
        // The input gets the key before any button is pressed, and also when no button can be; a
        // key outside the table returns nullptr without reaching it.
        runtime.input().key_press(key);
        // A back button that takes the press ends the matter, so one Escape cannot close a dialog
        // and also press the pause button.
        if (key == "Escape")
            if (Object* o = press_back_button(runtime)) return o;
        return press_bound_button(runtime, s.methods);
    }
    return nullptr;
}

}  // namespace sky
