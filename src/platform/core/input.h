#pragma once
// Pointer input. A press stays visible until the end of the next fixed step that sees it, so a
// press is never lost in a frame that runs no fixed step.
#include <glm/vec2.hpp>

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

    // Game side.
    bool pointer_down() const { return down_; }
    glm::vec2 pointer_position() const { return pointer_; }

private:
    glm::vec2 pointer_{0.0f};
    bool down_ = false;
};

}  // namespace sky
