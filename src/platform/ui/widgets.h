#pragma once
// The engine's own components: UI widgets, animation parameters, audio sources, colliders,
// cameras and mesh renderers. They hold the model; backends draw and play it.
#include <atomic>
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/collider.h"
#include "platform/core/component.h"
#include "platform/core/scene.h"

namespace sky {

// Where a UI element sits on screen: anchors are fractions of the parent's rectangle (0,0 top left,
// 1,1 bottom right), offsets are pixels of the reference (1080x1920 on a screen taller than wide,
// 1920x1080 on a wider one) added to the anchored corners. Objects without a UiRect are world
// objects. A rectangle that blocks the pointer takes presses meant for anything drawn behind it
// (modal panels).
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

// The reference screens: a phone held upright, and held on its side or a desktop window. Each
// has the other's pixel size, so a phone shows the same sizes whichever way it is held, and the
// two rules meet on a square screen.
inline constexpr glm::vec2 ui_reference{1080.0f, 1920.0f};
inline constexpr glm::vec2 ui_reference_wide{1920.0f, 1080.0f};

// Whether a screen takes the wide reference and the scenes' wide arrangements.
inline bool is_wide(glm::vec2 screen) { return screen.x > screen.y; }

// Screen pixels per reference pixel: the reference of the screen's shape fits the screen.
float ui_scale(glm::vec2 screen);

// A UI text. Keeps <color=#rrggbbaa> markup exactly as given. Its text is written through
// set_text; once a writer watches it, each change is counted in the scene
// (Scene::text_changes), so that the writer can tell that nobody changed it since its own last
// write.
class Text final : public Behaviour<Text> {
    std::string text_;
    bool watched_ = false;

public:
    float font_size = 32;
    glm::vec4 color{1.0f};

    const std::string& text() const { return text_; }
    // Writes only a different text. Texts are short and mostly unchanged: a compare in line
    // costs less than a call to the library's.
    void set_text(std::string_view text) {
        if (text.size() == text_.size()) {
            size_t i = 0;
            while (i < text.size() && text_[i] == text[i]) ++i;
            if (i == text.size()) return;
        }
        change_text(text);
    }
    void watch() { watched_ = true; }
    void awake() override;

private:
    void change_text(std::string_view text);

public:
    // clang-format off
    static constexpr auto fields = reflect(
        &Text::text_, "text",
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

    // The filled part's colour, as the renderer draws it and overlays that follow it match.
    static constexpr glm::vec4 fill_colour{0.36f, 0.82f, 0.36f, 1.0f};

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
    // Drawn as not interactable, yet still takes presses: for a press whose handler answers it
    // itself, or does work of its own even when its conditions fail.
    bool dimmed = false;
    int presses = 0;  // presses that ran the bound method so far

    // Calls the bound method; false when the binding does not resolve.
    bool click();

    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(Button, target),
        SKY_FIELD(Button, method),
        SKY_FIELD(Button, has_argument),
        SKY_FIELD(Button, argument),
        SKY_FIELD(Button, interactable),
        SKY_FIELD(Button, dimmed),
        SKY_FIELD(Button, presses));
    // clang-format on
};

// A click on the UI button of `button`, as a player's press: runs its method only while the
// object is active in hierarchy and the button interactable. Returns whether the method ran.
bool press(Object& button);

// Animation parameters by name: booleans and triggers (counted each time they fire). The
// parameters are kept as reflected lists, in the order first set, so a saved match keeps them.
class Animator final : public Behaviour<Animator> {
public:
    void set_bool(std::string_view name, bool v);  // a change counts in the scene
    bool get_bool(std::string_view name) const {
        int i = find(bool_names_, name);
        return i >= 0 && bool_values_[size_t(i)];
    }
    void set_trigger(std::string_view name) { ++trigger_counts_[slot(trigger_names_, name)]; }
    int trigger_count(std::string_view name) const {
        int i = find(trigger_names_, name);
        return i < 0 ? 0 : trigger_counts_[size_t(i)];
    }
    bool has_bool(std::string_view name) const { return find(bool_names_, name) >= 0; }

private:
    static int find(const std::vector<std::string>& names, std::string_view name) {
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == name) return int(i);
        return -1;
    }
    // The index of `name`, appended (with a false or 0 value) when new.
    size_t slot(std::vector<std::string>& names, std::string_view name) {
        if (int i = find(names, name); i >= 0) return size_t(i);
        names.emplace_back(name);
        if (&names == &bool_names_)
            bool_values_.push_back(false);
        else
            trigger_counts_.push_back(0);
        return names.size() - 1;
    }

    std::vector<std::string> bool_names_;
    std::vector<bool> bool_values_;
    std::vector<std::string> trigger_names_;
    std::vector<int> trigger_counts_;

public:
    // The parameters' private lists, by names of their own: a snapshot keeps them.
    // clang-format off
    static constexpr auto fields = reflect(
        &Animator::bool_names_, "bool_names",
        &Animator::bool_values_, "bool_values",
        &Animator::trigger_names_, "trigger_names",
        &Animator::trigger_counts_, "trigger_counts");
    // clang-format on
};

class AudioSource final : public Behaviour<AudioSource> {
public:
    std::string clip;
    float volume = 1;
    bool loop = false;
    bool play_on_awake = true;

    // Numbers each time it is switched on, unique across the program: the mixer starts it again
    // for a new number, though no shown frame saw it switched off (a sped-up turn runs several
    // frames a picture) and though a new source may take a gone one's address.
    void on_enable() override { play_ = next_play_.fetch_add(1, std::memory_order_relaxed) + 1; }
    uint64_t play() const { return play_; }

    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(AudioSource, clip),
        SKY_FIELD(AudioSource, volume),
        SKY_FIELD(AudioSource, loop),
        SKY_FIELD(AudioSource, play_on_awake));
    // clang-format on

private:
    uint64_t play_ = 0;
    inline static std::atomic<uint64_t> next_play_{0};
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
