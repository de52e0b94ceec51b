#pragma once
#include <vector>

#include "platform/core/object.h"

namespace sky {

// Snaps each path point onto the vertical line through its terrain piece when the level starts.
class create_lvl final : public Behaviour<create_lvl> {
public:
    std::vector<Object*> points = std::vector<Object*>(2);    // the path points to place
    std::vector<Object*> terrains = std::vector<Object*>(2);  // terrain piece k carries point k
    Object* all_points = nullptr;                             // common parent of placed points

    void start() override {
        // A point without a terrain piece (fewer pieces than points, or an empty entry) stays
        // where the scene put it.
        for (size_t k = 0; k < points.size() && k < terrains.size(); ++k) {
            Object* point = points[k];
            Object* terrain = terrains[k];
            if (!point || !terrain) continue;
            point->set_parent(terrain, true);
            point->local_position = {0.0f, point->local_position.y, 0.0f};
            point->set_parent(all_points, true);
        }
    }

    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(create_lvl, points),
        SKY_FIELD(create_lvl, terrains),
        SKY_FIELD(create_lvl, all_points));
    // clang-format on
};

}  // namespace sky
