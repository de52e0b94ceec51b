#pragma once
#include <cmath>
#include <string>

#include "platform/core/scene.h"

namespace sky {

// Lifts a floating number above the others still showing near it when it appears, so that
// "-17" beside "-10" never reads as "-1710". Numbers find each other by their object's tag.
class stack_apart final : public Behaviour<stack_apart> {
public:
    float line = 0.6f;   // world height of one row of numbers
    float reach = 1.2f;  // numbers closer than this across stand in each other's way

    void start() override {
        const glm::vec3 base = object().position();
        int row = 0;
        while (taken(base + glm::vec3(0, line * float(row), 0))) ++row;
        if (row > 0) object().set_position(base + glm::vec3(0, line * float(row), 0));
    }

    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(stack_apart, line),
        SKY_FIELD(stack_apart, reach));
    // clang-format on

private:
    bool taken(glm::vec3 at) const {
        bool hit = false;
        scene().each_component<stack_apart>([&](const stack_apart& other) {
            const Object& o = other.object();
            if (hit || &o == &object() || o.tag != object().tag || o.destroy_pending() ||
                !o.active_in_hierarchy())
                return;
            const glm::vec3 d = o.position() - at;
            hit = std::abs(d.y) < 0.5f * line && std::hypot(d.x, d.z) < reach;
        });
        return hit;
    }
};

}  // namespace sky
