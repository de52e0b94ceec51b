#pragma once
#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <optional>
#include <utility>
#include <vector>

#include "platform/ui/widgets.h"

namespace sky {

// Keeps the whole board in sight between the HUD and the buttons, on a phone held upright as on
// a wide desktop window: the camera keeps its angle and moves nearer, further or sideways until
// the board's corners fill the screen's free band. A fixed camera cut the board's sides off on
// a portrait screen and left it small on a landscape one.
class board_view final : public Behaviour<board_view> {
public:
    Camera* camera = nullptr;
    std::vector<glm::vec3> corners;  // world points that must stay in sight
    // Bands kept free, in reference pixels as the UI scales them. Upright: the HUD above, the
    // buttons below, a margin at the sides. Wide: the cards and the controls stand in columns
    // at the sides, the prompts above and the lesson window below.
    float top = 440;
    float bottom = 520;
    float side = 30;
    float top_wide = 130;
    float bottom_wide = 30;
    float side_wide = 560;

    // The screen's rectangle the board is fitted into, in pixels: its top-left and bottom-right.
    std::pair<glm::vec2, glm::vec2> free_band(glm::vec2 screen) const {
        const float s = ui_scale(screen);
        const bool wide = is_wide(screen);
        const float above = wide ? top_wide : top, below = wide ? bottom_wide : bottom,
                    beside = wide ? side_wide : side;
        return {{beside * s, above * s}, {screen.x - beside * s, screen.y - below * s}};
    }

    void start() override { fit(); }
    void update() override { fit(); }

    // Fits again only when something the fit reads changed since the last fit: the screen's
    // size, the lens, the bands, the corners, or the camera's place (something else moved it).
    void fit() {
        if (!camera || corners.empty()) return;
        const glm::vec2 screen = camera->screen_size();
        if (screen.x < 1 || screen.y < 1) return;
        if (fitted_ && *fitted_ == basis(screen) && fitted_corners_ == corners) return;
        if (settle(screen)) {
            fitted_ = basis(screen);
            fitted_corners_ = corners;
        } else {
            fitted_.reset();  // the next frame goes on from here
        }
    }

    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(board_view, camera),
        SKY_FIELD(board_view, corners),
        SKY_FIELD(board_view, top),
        SKY_FIELD(board_view, bottom),
        SKY_FIELD(board_view, side),
        SKY_FIELD(board_view, top_wide),
        SKY_FIELD(board_view, bottom_wide),
        SKY_FIELD(board_view, side_wide));
    // clang-format on

private:
    // Everything but the corners that a fit reads.
    struct Basis {
        const Camera* camera;
        glm::vec2 screen;
        glm::vec3 lens;               // field of view, narrowest horizontal view, near plane
        glm::vec3 bands, wide_bands;  // top, bottom, side; the same on a wide screen
        glm::vec3 place;
        glm::quat turn;
        bool operator==(const Basis&) const = default;
    };
    Basis basis(glm::vec2 screen) const {
        const Object& eye = camera->object();
        return {camera,
                screen,
                {camera->field_of_view, camera->min_horizontal_fov, camera->near_plane},
                {top, bottom, side},
                {top_wide, bottom_wide, side_wide},
                eye.position(),
                eye.rotation()};
    }

    // False when the rounds ran out before the picture settled.
    bool settle(glm::vec2 screen) {
        const auto [lo, hi] = free_band(screen);
        if (hi.x - lo.x < 1 || hi.y - lo.y < 1) return true;  // no band to fit into
        Object& eye = camera->object();
        const glm::quat turn = eye.rotation();
        const glm::vec3 forward = turn * glm::vec3(0, 0, 1), right = turn * glm::vec3(1, 0, 0),
                        up = turn * glm::vec3(0, 1, 0);
        glm::vec3 middle(0.0f);
        for (glm::vec3 c : corners) middle += c;
        middle /= float(corners.size());
        const float tan_half =
            std::tan(glm::radians(camera->vertical_fov(screen.x / screen.y)) * 0.5f);
        // Zoom, then slide the picture's middle onto the band's middle, round after round until
        // a round moves it by less than a hundredth of a pixel.
        for (int round = 0; round < 64; ++round) {
            glm::vec2 a(1e9f), b(-1e9f);
            bool behind = false;
            for (glm::vec3 c : corners) {
                glm::vec3 p = camera->world_to_screen(c);
                if (p.z <= camera->near_plane) behind = true;
                a = glm::min(a, glm::vec2(p));
                b = glm::max(b, glm::vec2(p));
            }
            float depth = glm::dot(middle - eye.position(), forward);
            if (behind || depth <= 0) {
                eye.local_position -= forward;
                continue;
            }
            const glm::vec2 size = glm::max(b - a, glm::vec2(1.0f));
            const float k = std::min((hi.x - lo.x) / size.x, (hi.y - lo.y) / size.y);
            const float wanted = depth / k;
            const glm::vec2 off = (a + b) * 0.5f - (lo + hi) * 0.5f;
            const float per_pixel = 2 * wanted * tan_half / screen.y;  // world units at the board
            const glm::vec3 move =
                forward * (depth - wanted) + right * (off.x * per_pixel) - up * (off.y * per_pixel);
            // A move under a hundredth of a pixel is not made: fitting a fitted camera again
            // leaves it exactly where it is, so a resumed match frames the board as the
            // uninterrupted one did.
            if (glm::length(move) < 0.01f * per_pixel) return true;
            eye.local_position += move;
        }
        return false;
    }

    std::optional<Basis> fitted_;  // what the camera was last fitted for
    std::vector<glm::vec3> fitted_corners_;
};

}  // namespace sky
