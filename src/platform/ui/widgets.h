#pragma once
// The engine's own components: UI widgets, animation parameters, audio sources, colliders,
// cameras and mesh renderers. They hold the model; backends draw and play it.
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <map>
#include <string>

#include "platform/core/collider.h"
#include "platform/core/component.h"
#include "platform/core/scene.h"

namespace sky {

// Where a UI element sits on screen: anchors are fractions of the parent's rectangle (0,0 top left,
// 1,1 bottom right), offsets are pixels of a 1080x1920 portrait reference added to the anchored
// corners. Objects without a UiRect are world objects. A rectangle that blocks the pointer takes
// presses meant for anything drawn behind it (modal panels).
class UiRect final : public Behaviour<UiRect> {
public:
    glm::vec2 anchor_min{0.5f};
    glm::vec2 anchor_max{0.5f};
    glm::vec2 offset_min{-50.0f};
    glm::vec2 offset_max{50.0f};
    glm::vec4 color{0.0f};  // background fill; alpha 0 draws none
    bool blocks_pointer = false;
};

// Rectangles as scene code writes them: by anchors and offsets, centred on an anchor point of
// the parent (`centre` offsets that point), or filling the parent.
UiRect& add_rect(Object& o, glm::vec2 anchor_min, glm::vec2 anchor_max, glm::vec2 offset_min,
                 glm::vec2 offset_max, glm::vec4 color = glm::vec4(0.0f));
UiRect& add_centred(Object& o, glm::vec2 anchor, glm::vec2 centre, glm::vec2 size,
                    glm::vec4 color = glm::vec4(0.0f));
UiRect& add_fill(Object& o, glm::vec4 color = glm::vec4(0.0f));

inline constexpr glm::vec2 ui_reference{1080.0f, 1920.0f};

// Screen pixels per reference pixel: the reference fits the screen.
float ui_scale(glm::vec2 screen);

// A UI text. Keeps <color=#rrggbbaa> markup exactly as given.
class Text final : public Behaviour<Text> {
public:
    std::string text;
    float font_size = 32;
    glm::vec4 color{1.0f};

    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(Text, text),
        SKY_FIELD(Text, font_size));
    // clang-format on
};

// A text drawn in the world, facing where its object faces.
class Text3D final : public Behaviour<Text3D> {
public:
    std::string text;
    float font_size = 1;
    float opacity = 1;  // how much of it shows, 0 to 1: a fading number

    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(Text3D, text),
        SKY_FIELD(Text3D, font_size));
    // clang-format on
};

class Slider final : public Behaviour<Slider> {
public:
    float value = 0;  // 0 to 1

    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(Slider, value));
    // clang-format on
};

class Image final : public Behaviour<Image> {
public:
    std::string sprite;

    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(Image, sprite));
    // clang-format on
};

// A UI button bound to a button method of a component, with or without an int argument.
class Button final : public Behaviour<Button> {
public:
    Component* target = nullptr;
    std::string method;
    bool has_argument = false;
    int argument = 0;
    bool interactable = true;

    // Calls the bound method; false when the binding does not resolve.
    bool click();

    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(Button, target),
        SKY_FIELD(Button, method),
        SKY_FIELD(Button, has_argument),
        SKY_FIELD(Button, argument),
        SKY_FIELD(Button, interactable));
    // clang-format on
};

// A click on the UI button of `button`, as a player's press: runs its method only while the
// object is active in hierarchy and the button interactable. Returns whether the method ran.
bool press(Object& button);

// Animation parameters by name: booleans and triggers (counted each time they fire).
class Animator final : public Behaviour<Animator> {
public:
    void set_bool(const std::string& name, bool v) { bools_[name] = v; }
    bool get_bool(const std::string& name) const {
        auto it = bools_.find(name);
        return it != bools_.end() && it->second;
    }
    void set_trigger(const std::string& name) { ++triggers_[name]; }
    int trigger_count(const std::string& name) const {
        auto it = triggers_.find(name);
        return it == triggers_.end() ? 0 : it->second;
    }
    bool has_bool(const std::string& name) const { return bools_.count(name) != 0; }

private:
    std::map<std::string, bool> bools_;
    std::map<std::string, int> triggers_;
};

class AudioSource final : public Behaviour<AudioSource> {
public:
    std::string clip;
    float volume = 1;
    bool loop = false;
    bool play_on_awake = true;

    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(AudioSource, clip),
        SKY_FIELD(AudioSource, volume),
        SKY_FIELD(AudioSource, loop),
        SKY_FIELD(AudioSource, play_on_awake));
    // clang-format on
};

// A perspective camera looking along its object's +Z. Screen points are pixels from the top-left
// corner of a screen of the runtime's size.
class Camera final : public Behaviour<Camera> {
public:
    float field_of_view = 60;  // vertical, degrees
    float near_plane = 0.3f;
    float far_plane = 1000;
    // Degrees that always show across: on a screen narrower than that allows (a phone held
    // upright) the vertical view widens instead of cropping the sides. 0 keeps field_of_view.
    float min_horizontal_fov = 0;

    // The vertical view, in degrees, on a screen of this width over height.
    float vertical_fov(float aspect) const;
    Ray screen_point_to_ray(glm::vec2 point) const;
    // Screen point of a world position; z is the depth along the view (negative: behind).
    glm::vec3 world_to_screen(glm::vec3 world) const;
    glm::vec2 screen_size() const;

    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(Camera, field_of_view),
        SKY_FIELD(Camera, near_plane),
        SKY_FIELD(Camera, far_plane),
        SKY_FIELD(Camera, min_horizontal_fov));
    // clang-format on
};

// The sky behind the world, on the camera's object: a gradient from the top of the screen
// down to the horizon, whose colour also fills what the ground leaves.
class Sky final : public Behaviour<Sky> {
public:
    glm::vec3 top{0.32f, 0.58f, 0.92f};
    glm::vec3 horizon{0.78f, 0.89f, 0.97f};
};

// What the renderer draws for an object: a named mesh with a colour and a main texture. The
// mesh "blob" is a soft round shadow on the ground rather than a solid.
class MeshRenderer final : public Behaviour<MeshRenderer> {
public:
    std::string mesh;
    glm::vec3 color{1.0f};
    Texture texture;

    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(MeshRenderer, mesh),
        SKY_FIELD(MeshRenderer, color),
        SKY_FIELD(MeshRenderer, texture));
    // clang-format on
};

}  // namespace sky
