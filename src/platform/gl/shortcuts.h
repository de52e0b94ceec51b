#pragma once
// Keys a desktop player expects. A key presses the button the player could click for it: the
// first button bound to one of the key's methods that is active, interactable and not covered
// at its centre by a modal panel or another button. No GL here, so tests run it headless.
#include <string_view>
#include <vector>

#include "platform/core/runtime.h"

namespace sky {

struct Shortcut {
    std::string_view key;                   // "Space", "Enter", "Escape", "B", "1", ...
    std::vector<std::string_view> methods;  // earlier names are tried first
};

// Space rolls, Enter ends the turn, Escape pauses, B buys or upgrades, 1 2 3 the boosts.
const std::vector<Shortcut>& desktop_shortcuts();

// Presses the button as above; the object pressed, or nullptr when none could be.
Object* press_bound_button(Runtime& runtime, const std::vector<std::string_view>& methods);
// The same for a key of desktop_shortcuts(); unknown keys press nothing.
Object* press_shortcut(Runtime& runtime, std::string_view key);

}  // namespace sky
