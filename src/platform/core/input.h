#pragma once
// Pointer input. A press stays visible until the end of the next fixed step that sees it, so a
// press is never lost in a frame that runs no fixed step.
#include <glm/vec2.hpp>

namespace sky {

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
