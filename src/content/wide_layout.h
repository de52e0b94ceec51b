#pragma once
// The game scenes' arrangements for a screen wider than tall (a phone on its side, a desktop
// window), in pixels of the 1920x1080 wide reference: the board in the middle with the player
// cards and the controls in columns at its sides, and a menu that uses the width. The scenes are
// built upright; each builder hands its finished scene to one of these, which fill a
// screen_shape on the scene's UI root.
#include "platform/core/scene.h"

namespace sky {

// Exit `i` of `count` along the foot of a match panel, in either arrangement: the x of its
// centre from the panel's middle and its width. Three share the width of a phone held upright.
struct ExitSlot {
    float x, w;
};
inline ExitSlot exit_slot(int i, int count) {
    const float w = count >= 3 ? 320 : 420, gap = count >= 3 ? 350 : 460;
    return {gap * (float(i) - float(count - 1) / 2), w};
}

void arrange_wide_menu(Scene& s, Object& ui, Object& camera);
void arrange_wide_match(Scene& s, Object& canvas, bool lessons);

}  // namespace sky
