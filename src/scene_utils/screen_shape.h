#pragma once
#include <glm/vec3.hpp>
#include <vector>

#include "platform/core/assert.h"
#include "platform/core/object.h"
#include "platform/core/runtime.h"
#include "platform/ui/widgets.h"

namespace sky {

// Lays its scene out for the screen's shape. A scene is built for a screen taller than wide;
// for a wider one (a phone on its side, a desktop window) each entry gives an object a second
// rectangle in pixels of the wide reference, or a model a second place and size. The built
// placement is kept and comes back when the screen turns upright again. Applied when the scene
// starts and whenever the shape changes, before the frame is drawn.
class screen_shape final : public Behaviour<screen_shape> {
public:
    struct rect_entry {
        Object* object;
        UiRect upright, wide;
    };
    struct place_entry {
        Object* object;
        glm::vec3 upright_position, upright_scale, wide_position, wide_scale;
    };
    std::vector<rect_entry> rects;
    std::vector<place_entry> places;
    Camera* camera = nullptr;  // its min_horizontal_fov switches with the shape
    float wide_min_horizontal_fov = 0;

    // The wide rectangle of `o`: its built one with these anchors and offsets.
    void wide(Object& o, glm::vec2 anchor_min, glm::vec2 anchor_max, glm::vec2 offset_min,
              glm::vec2 offset_max) {
        const UiRect* r = o.get<UiRect>();
        SKY_ASSERT(r, "screen_shape: an object without a UiRect");
        UiRect w = *r;
        w.anchor_min = anchor_min;
        w.anchor_max = anchor_max;
        w.offset_min = offset_min;
        w.offset_max = offset_max;
        rects.push_back({&o, *r, w});
    }
    // Centred on an anchor point of the parent, as scene_parts' boxes are.
    void wide_centred(Object& o, glm::vec2 anchor, glm::vec2 centre, glm::vec2 size) {
        wide(o, anchor, anchor, centre - size * 0.5f, centre + size * 0.5f);
    }
    void wide_place(Object& o, glm::vec3 position, float scale) {
        places.push_back({&o, o.local_position, o.local_scale, position, glm::vec3(scale)});
    }

    void start() override { apply(); }
    void update() override { apply(); }

    void apply() {
        const int shape = is_wide(scene().runtime().screen_size) ? 1 : 0;
        if (shape == applied_) return;
        applied_ = shape;
        for (rect_entry& e : rects) {
            UiRect& r = *e.object->get<UiRect>();
            const UiRect& from = shape ? e.wide : e.upright;
            r.anchor_min = from.anchor_min;
            r.anchor_max = from.anchor_max;
            r.offset_min = from.offset_min;
            r.offset_max = from.offset_max;
        }
        for (place_entry& e : places) {
            e.object->local_position = shape ? e.wide_position : e.upright_position;
            e.object->local_scale = shape ? e.wide_scale : e.upright_scale;
        }
        if (camera) {
            if (applied_fov_ < 0) upright_fov_ = camera->min_horizontal_fov;
            applied_fov_ = shape;
            camera->min_horizontal_fov = shape ? wide_min_horizontal_fov : upright_fov_;
        }
    }

private:
    int applied_ = -1;  // the shape applied: -1 none yet, 0 upright, 1 wide
    int applied_fov_ = -1;
    float upright_fov_ = 0;
};

}  // namespace sky
