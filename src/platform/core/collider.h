#pragma once
// The collider the scene's ray cast hits: the engine's one piece of physics.
#include <glm/vec3.hpp>

#include "platform/core/component.h"

namespace sky {

// An axis-aligned box in the object's own space.
class BoxCollider final : public Behaviour<BoxCollider> {
public:
    glm::vec3 center{0.0f};
    glm::vec3 size{1.0f};

    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(BoxCollider, center),
        SKY_FIELD(BoxCollider, size));
    // clang-format on
};

}  // namespace sky
