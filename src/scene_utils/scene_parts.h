#pragma once
// The pieces every scene builder puts its screens together from: boxes, texts, labels in two
// languages, images, buttons, modal panels and self-removing sound templates. UI sizes are
// pixels of the 1080x1920 reference (platform/ui/widgets.h), y down.
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <string>

#include "platform/core/scene.h"
#include "platform/ui/widgets.h"

namespace sky {

// A rectangle by its centre, offset from an anchor point of the parent (the parent's centre
// unless given), and its size.
struct box {
    float x, y, w, h;
    glm::vec2 anchor{0.5f, 0.5f};
};

// How a scene's buttons look: the face's colour, and the label's font size and inset from the
// face's edges.
struct button_look {
    glm::vec4 color;
    float font;
    float inset = 0;
};

// A UI object filling its parent (or the screen, without one), holding what is drawn on it.
Object& ui_layer(Scene& s, Object* parent, std::string name);
// A UI object in `b`, filled with `color` (alpha 0 draws nothing).
Object& ui_box(Scene& s, Object& parent, std::string name, box b,
               glm::vec4 color = glm::vec4(0.0f));
// A modal panel over the whole of its parent, taking the pointer, hidden until opened.
Object& panel(Scene& s, Object& parent, std::string name, glm::vec4 color);

// A text the game writes (numbers, statistics).
Text& value_text(Scene& s, Object& parent, std::string name, box b, float font);
// A text the player reads, in English and Russian.
Text& label(Scene& s, Object& parent, std::string name, box b, const char* eng, const char* rus,
            float font);
Object& image(Scene& s, Object& parent, std::string name, box b, std::string sprite);

// Binds the UI button of `o` to a button method of `target`.
Button& bind(Object& o, Component& target, const char* method);
// A button with its label as child "label".
Object& button(Scene& s, Object& parent, std::string name, box b, Component& target,
               const char* method, const char* eng, const char* rus, const button_look& look);

// Marks `o` as the button that closes its dialog: Escape and the web page's back gesture press
// the topmost one (platform/gl/shortcuts.h).
Object& back(Object& o);

// Deactivates `o` and hands it back, for parts that wait hidden until the game shows them.
Object& hidden(Object& o);

// A sound template: a copy plays `clip` once and removes itself after `seconds`.
Object& sound_template(Scene& s, const char* name, const char* clip, int seconds);

}  // namespace sky
