#pragma once
// Pointer and key input. A press stays visible until the end of the next fixed step that sees
// it, so a press is never lost in a frame that runs no fixed step; a key stays visible for the
// frame it was pressed before.
#include <algorithm>
#include <glm/vec2.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace sky {

// What a window or a canvas reports of the mouse or a finger, in framebuffer pixels from the
// top-left corner.
struct PointerEvent {
    enum class Kind { down, up, move } kind;
    glm::vec2 position;
};

class Input {
public:
    // Platform side.
    void press(glm::vec2 screen_point) {
        pointer_ = screen_point;
        down_ = true;
    }
    void move(glm::vec2 screen_point) { pointer_ = screen_point; }
    void end_fixed_step() { down_ = false; }
    // A key by the name the shortcut table gives it ("Tab", "Left", "Enter").
    void key_press(std::string_view name) { keys_.emplace_back(name); }
    void end_frame() { keys_.clear(); }

    // Game side.
    bool pointer_down() const { return down_; }
    glm::vec2 pointer_position() const { return pointer_; }
    bool key_pressed(std::string_view name) const {
        return std::find(keys_.begin(), keys_.end(), name) != keys_.end();
    }

private:
    std::vector<std::string> keys_;
    glm::vec2 pointer_{0.0f};
    bool down_ = false;
};

}  // namespace sky
