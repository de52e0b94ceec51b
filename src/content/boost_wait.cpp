// The match's waiting looks: the ice strike's prompt, pulse and keyboard aim, the tornado's hint.
#include "content/boost_wait.h"

#include <cmath>

#include "match/board.h"
#include "platform/core/input.h"

namespace sky {

void boost_wait::show(bool ice, bool waiting) {
    shown_idle_.reset();
    if (ice_prompt) ice_prompt->set_active(ice);
    // The ice strike's prompt says more; one hint at a time.
    if (tornado_hint) tornado_hint->set_active(match->tornado_have && !ice);
    for (Object* look : waiting_looks)
        if (look) look->set_active(waiting);
    if (!ice) {
        clock_ = 0;
        aimed_ = -1;
        if (aim) aim->set_active(false);
        if (!waiting) shown_idle_ = idle_key();
        return;
    }
    const std::vector<int> tiles = highlighted();
    pulse_highlights(tiles);
    move_aim(tiles);
    strike_with_keys();
}

std::vector<int> boost_wait::highlighted() const {
    std::vector<int> out;
    for (size_t t = 0; t < human->obj.size(); ++t) {
        Object* mark = tile_part_of(human->obj, int(t), tile_part::ice_target);
        if (mark && mark->active_self()) out.push_back(int(t));
    }
    return out;
}

void boost_wait::pulse_highlights(const std::vector<int>& tiles) {
    clock_ += frame_time();
    const float wave = std::sin(clock_ * pulse_per_second * 2 * 3.14159265f);
    const float scale = highlight_scale * (1 + pulse_depth * 0.5f * (1 + wave));
    for (int t : tiles)
        tile_part_of(human->obj, t, tile_part::ice_target)->local_scale = glm::vec3(scale);
}

// Tab, Right and Down step forward along the path, Left and Up back; the cursor starts on the
// first highlighted tile and stays on its tile while that one is highlighted.
void boost_wait::move_aim(const std::vector<int>& tiles) {
    if (tiles.empty()) {
        aimed_ = -1;
        if (aim) aim->set_active(false);
        return;
    }
    const Input& in = scene().input();
    const int step = (in.key_pressed("Tab") || in.key_pressed("Right") || in.key_pressed("Down"))
                         ? 1
                     : (in.key_pressed("Left") || in.key_pressed("Up")) ? -1
                                                                        : 0;
    int at = 0;
    for (size_t k = 0; k < tiles.size(); ++k)
        if (tiles[k] == aimed_) at = int(k);
    const int n = int(tiles.size());
    aimed_ = tiles[size_t(((at + step) % n + n) % n)];
    if (aim) {
        aim->set_active(true);
        aim->set_position(human->obj[size_t(aimed_)]->position() + glm::vec3(0, 1.6f, 0));
    }
}

// Enter taps the marked tile's centre: the ice strike's own step casts its ray from there.
void boost_wait::strike_with_keys() {
    Input& in = scene().input();
    if (aimed_ < 0 || !human->camer || time_scale() <= 0 || !in.key_pressed("Enter")) return;
    // The middle of the tile's collider, under its top face.
    const glm::vec3 middle = human->obj[size_t(aimed_)]->position() - glm::vec3(0, 0.1f, 0);
    const glm::vec3 p = human->camer->world_to_screen(middle);
    if (p.z > 0) in.press(glm::vec2(p));
}

}  // namespace sky
