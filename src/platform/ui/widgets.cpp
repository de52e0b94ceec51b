// The engine's widgets: button presses, rectangles and their scale, the camera's projection.
#include "platform/ui/widgets.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/runtime.h"

namespace sky {

// A new Text may stand where a watched one stood, even at its address: a writer that skips
// its texts must look again.
void Text::awake() { scene().note_text_change(object()); }

void Text::change_text(std::string_view text) {
    text_.assign(text);
    // A Text not yet attached is left uncounted here; awake counts it once it comes to life.
    if (watched_ && attached()) scene().note_text_change(object());
}

// Only a change counts: the dead and the running are told their flag again every frame.
void Animator::set_bool(std::string_view name, bool v) {
    // A new name is appended as false, so setting it to false registers it for has_bool but counts
    // no change.
    const size_t i = slot(bool_names_, name);
    if (bool_values_[i] == v) return;
    bool_values_[i] = v;
    if (attached()) scene().note_animator_change();
}

bool press(Object& button) {
    if (!button.active_in_hierarchy()) return false;
    auto* b = button.get<Button>();
    if (!b || !b->interactable) return false;
    return b->click();
}

bool Button::click() {
    if (!target) return false;
    const Method* m = target->info().method(method);
    if (!m) return false;
    // Counted before the call, so the handler already sees its own press; nothing of the button is
    // touched after the handler returns.
    ++presses;
    m->call(*target, argument);
    return true;
}

UiRect& add_rect(Object& o, glm::vec2 anchor_min, glm::vec2 anchor_max, glm::vec2 offset_min,
                 glm::vec2 offset_max, glm::vec4 color) {
    auto& r = o.add<UiRect>();
    r.anchor_min = anchor_min;
    r.anchor_max = anchor_max;
    r.offset_min = offset_min;
    r.offset_max = offset_max;
    r.color = color;
    return r;
}

UiRect& add_centred(Object& o, glm::vec2 anchor, glm::vec2 centre, glm::vec2 size,
                    glm::vec4 color) {
    // Both anchors are the same point, so the size does not follow the parent: centre (0, 0) with
    // size (200, 100) gives offsets (-100, -50) and (100, 50).
    return add_rect(o, anchor, anchor, centre - size * 0.5f, centre + size * 0.5f, color);
}

UiRect& add_fill(Object& o, glm::vec4 color) {
    return add_rect(o, {0, 0}, {1, 1}, {0, 0}, {0, 0}, color);
}

float ui_scale(glm::vec2 screen) {
    const glm::vec2 ref = is_wide(screen) ? ui_reference_wide : ui_reference;
    // The smaller ratio keeps the whole reference visible: 1080x2400 gives min(1, 1.25) = 1.
    return std::min(screen.x / ref.x, screen.y / ref.y);
}

glm::vec2 Camera::screen_size() const { return scene().runtime().screen_size; }

float Camera::vertical_fov(float aspect) const {
    // Written as a negation so that a NaN aspect also falls back to field_of_view.
    if (min_horizontal_fov <= 0 || !(aspect > 0)) return field_of_view;
    // For 60 degrees across at aspect 0.5, tan(30) / 0.5 = 1.155, which needs about 98 degrees of
    // vertical view. The 170 cap below keeps the half angle's tangent from blowing up on very
    // narrow screens.
    float needed = 2 * std::atan(std::tan(glm::radians(min_horizontal_fov) * 0.5f) / aspect);
    return std::max(field_of_view, std::min(glm::degrees(needed), 170.0f));
}

Ray Camera::screen_point_to_ray(glm::vec2 point) const {
    glm::vec2 size = screen_size();
    float aspect = size.x / size.y;
    float t = std::tan(glm::radians(vertical_fov(aspect)) * 0.5f);
    float nx = point.x / size.x * 2.0f - 1.0f;
    // Pixels count downwards while the view's y points up, hence the flip; the screen's centre
    // gives (0, 0), a ray straight along +Z.
    float ny = 1.0f - point.y / size.y * 2.0f;
    glm::vec3 local(nx * t * aspect, ny * t, 1.0f);
    const Object& o = object();
    Ray r;
    r.origin = o.position();
    r.direction = glm::normalize(o.rotation() * local);
    return r;
}

glm::vec3 Camera::world_to_screen(glm::vec3 world) const {
    glm::vec2 size = screen_size();
    float aspect = size.x / size.y;
    float t = std::tan(glm::radians(vertical_fov(aspect)) * 0.5f);
    const Object& o = object();
    glm::vec3 local = glm::inverse(o.rotation()) * (world - o.position());
    // Keeps the divisions below finite for a point level with the camera. Points behind keep their
    // negative depth and come out mirrored, so callers must check z.
    if (std::abs(local.z) < 1e-6f) local.z = 1e-6f;
    float nx = local.x / local.z / (t * aspect);
    float ny = local.y / local.z / t;
    return {(nx + 1.0f) * 0.5f * size.x, (1.0f - ny) * 0.5f * size.y, local.z};
}

}  // namespace sky
