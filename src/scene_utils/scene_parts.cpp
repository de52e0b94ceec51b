// The shared pieces of the scene builders: boxes, texts, labels, images, buttons, panels, sounds.
#include "scene_utils/scene_parts.h"

#include "scene_utils/lung.h"
#include "scene_utils/remove_time.h"

namespace sky {

Object& ui_layer(Scene& s, Object* parent, std::string name) {
    Object& o = s.create(std::move(name), parent);
    add_fill(o);
    return o;
}

Object& ui_box(Scene& s, Object& parent, std::string name, box b, glm::vec4 color) {
    Object& o = s.create(std::move(name), &parent);
    add_centred(o, b.anchor, {b.x, b.y}, {b.w, b.h}, color);
    return o;
}

// Handed back inactive, so whoever opens it must call set_active(true), as open_panel does; while
// shown, its fill stops the pointer.
Object& panel(Scene& s, Object& parent, std::string name, glm::vec4 color) {
    Object& p = s.create(std::move(name), &parent);
    add_fill(p, color).blocks_pointer = true;
    return hidden(p);
}

// Starts without a string and gets no lung, so the caller sets the text and a language change
// leaves it alone.
Text& value_text(Scene& s, Object& parent, std::string name, box b, float font) {
    auto& t = ui_box(s, parent, std::move(name), b).add<Text>();
    t.font_size = font;
    return t;
}

// Shows the English text at first; the lung that add_label attaches swaps it once the profile
// names a language.
Text& label(Scene& s, Object& parent, std::string name, box b, const char* eng, const char* rus,
            float font) {
    return add_label(ui_box(s, parent, std::move(name), b), eng, rus, font);
}

Object& image(Scene& s, Object& parent, std::string name, box b, std::string sprite) {
    Object& o = ui_box(s, parent, std::move(name), b);
    o.add<Image>().sprite = std::move(sprite);
    return o;
}

// The handler is given by name, so a renamed method must be renamed at its bind calls too.
Button& bind(Object& o, Component& target, const char* method) {
    auto& b = o.add<Button>();
    b.target = &target;
    b.method = method;
    return b;
}

Object& button(Scene& s, Object& parent, std::string name, box b, Component& target,
               const char* method, const char* eng, const char* rus, const button_look& look) {
    Object& o = ui_box(s, parent, std::move(name), b, look.color);
    bind(o, target, method);
    // The inset comes off both sides: a 200 by 80 button with inset 10 gets a 180 by 60 label.
    const float in = 2 * look.inset;
    label(s, o, "label", {0, 0, b.w - in, b.h - in}, eng, rus, look.font);
    return o;
}

Object& back(Object& o) {
    o.tag = "back";
    return o;
}

Object& hidden(Object& o) {
    o.set_active(false);
    return o;
}

// Each copy counts its own seconds in remove_time, so `seconds` should cover the clip; at 0 the
// copy goes on its first update.
Object& sound_template(Scene& s, const char* name, const char* clip, int seconds) {
    Object& t = s.create_template(name);
    t.add<AudioSource>().clip = clip;
    auto& gone = t.add<remove_time>();
    gone.remove_t = seconds;
    // With false, played copies would only be deactivated and would pile up in the scene.
    gone.dest = true;
    return t;
}

}  // namespace sky
