#pragma once
// Where the UI sits on a real screen, and which element a pointer press reaches. No GL here, so
// the window, the web page and headless tests share it.
//
// Layout: a UiRect's anchors are fractions of its parent's rectangle (the nearest ancestor with
// a UiRect, else the whole screen); its offsets are pixels of the reference of the screen's
// shape (1080x1920 upright, 1920x1080 wide), scaled by ui_scale so the reference fits. The whole
// screen is the root rectangle, so stretched elements fill any screen and fixed-size ones keep
// their proportions; a scene arranges itself for a wide screen (scene_utils/screen_shape.h),
// as an upright arrangement would not fit 1080 rows. An object's
// local_scale shrinks or grows its rectangle about the centre, and with it everything inside
// (the die's flicker).
//
// Order: elements draw depth-first in hierarchy order (a parent before its children, siblings
// in order), so the last one drawn under a point is the topmost.
#include <glm/vec2.hpp>
#include <string>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/ui/widgets.h"

namespace sky {

struct ScreenRect {
    glm::vec2 min{0.0f}, max{0.0f};  // pixels from the top-left corner, y down
    bool contains(glm::vec2 p) const {
        return p.x >= min.x && p.y >= min.y && p.x < max.x && p.y < max.y;
    }
    glm::vec2 size() const { return max - min; }
};

struct UiElement {
    Object* object;
    const UiRect* rect;
    ScreenRect screen;
    float scale = 1;  // of its texts: the layout scale times the local scales down to it
};

// Every UiRect active in hierarchy, in drawing order.
std::vector<UiElement> layout_ui(const Scene& scene, glm::vec2 screen);

// What a press at a screen point reaches.
struct PointerTarget {
    enum class Kind { world, button, blocked } kind = Kind::world;
    Object* button = nullptr;  // the object with the Button, for Kind::button
};

// The topmost element under the point decides: an element that is or sits inside a Button
// gives that button; one that blocks the pointer swallows the press; any other is looked
// through. A press that reaches no element goes to the world.
PointerTarget pointer_target(const std::vector<UiElement>& ui, glm::vec2 point);

// Routes a press: to Runtime::press for a button, to Runtime::pointer_press for the world, to
// nothing behind a modal rectangle. Screen points are in the runtime's screen_size pixels.
PointerTarget route_press(Runtime& runtime, glm::vec2 point);

// A modal card over everything: a shade over the screen, a panel with a title, a text and one
// button, which takes presses only when enabled.
struct ModalCard {
    ScreenRect shade, panel, title, body, button;
    std::string title_text, body_text, button_text;
    bool button_enabled = false;
    float title_px = 0, body_px = 0;  // text heights in pixels
};

// The card's rectangles on a screen: a phone card, centred, scaled like the UI.
ModalCard lay_out_card(glm::vec2 screen, std::string title, std::string body, std::string button,
                       bool enabled);

}  // namespace sky
