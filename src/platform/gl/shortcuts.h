#pragma once
// Keys a desktop player expects. A key presses the button the player could click for it: the
// first button bound to one of the key's methods that is active, interactable and not covered
// at its centre by a modal panel or another button. Escape (and the web page's back gesture,
// which sends it) first presses the topmost button the scene marks as its dialog's close, the
// one tagged "back", so a dialog closes by its own close or No button. Every key also reaches
// the scene's input, where components that aim with keys (the ice strike's cursor) read it. No
// GL here, so tests run it headless.
#include <string_view>
#include <vector>

#include "platform/core/runtime.h"

namespace sky {

struct Shortcut {
    std::string_view key;                   // "Space", "Enter", "Escape", "B", "1", ...
    std::vector<std::string_view> methods;  // earlier names are tried first; none: input only
};

// Space rolls, Enter ends the turn, Escape closes a dialog or pauses, B buys or upgrades, 1 2 3
// the boosts; Tab and the arrows only reach the scene's input.
const std::vector<Shortcut>& desktop_shortcuts();

// The tag of a dialog's close button.
inline constexpr std::string_view back_tag = "back";

// Presses the button as above; the object pressed, or nullptr when none could be.
Object* press_bound_button(Runtime& runtime, const std::vector<std::string_view>& methods);
// The topmost button tagged back_tag that a click at its centre reaches, pressed.
Object* press_back_button(Runtime& runtime);
// A key of desktop_shortcuts(): hands it to the input, then presses as above; unknown keys
// press nothing.
Object* press_shortcut(Runtime& runtime, std::string_view key);

}  // namespace sky
