#pragma once
#include <array>
#include <cstdint>
#include <glm/geometric.hpp>
#include <optional>
#include <utility>
#include <vector>

#include "platform/services/profile_keys.h"
#include "platform/services/profile_value.h"
#include "platform/ui/widgets.h"

namespace sky {

// Keeps the whole board in sight between the HUD and the buttons, on a phone held upright as on
// a wide desktop window: the camera keeps its angle and moves nearer, further or sideways until
// the board's corners fill the screen's free band. A fixed camera cut the board's sides off on
// a portrait screen and left it small on a landscape one.
//
// While a pawn walks the camera leans a little towards it, as far as every corner stays in the
// band, and eases back to the whole board once it stands; the player may keep it still
// (profile_key::camera_still), and then it frames the whole board only.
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
    std::vector<Object*> pawns;  // the one walking among them is followed
    float lean = 0.5f;           // share of the way its picture is brought to the band's middle
    float zoom = 0.12f;          // the most the camera comes nearer it, a share of the distance
    float pull_back = 0.05f;     // the most it backs away to make room for the lean
    float ease = 0.45f;          // seconds of game time the lean takes to go two thirds of its way
    float ease_back = 0.4f;      // seconds of game time to get back to the whole board

    // The screen's rectangle the board is fitted into, in pixels: its top-left and bottom-right.
    std::pair<glm::vec2, glm::vec2> free_band(glm::vec2 screen) const;

    void start() override { fit(); }
    void update() override {
        fit();
        follow_walker();
    }

    // Fits again only when something the fit reads changed since the last fit: the screen's
    // size, the lens, the bands, the corners, or the camera's place (something else moved it).
    void fit();
    // Eases the lean towards the walking pawn, then back to the whole board in ease_back
    // seconds, before the next roll shows. No work while the camera rests at the whole board
    // and nobody walks.
    void follow_walker();

    // Where the camera stands for the whole board, and its lean from there (zero when resting).
    glm::vec3 home() const { return home_; }
    glm::vec3 offset() const { return offset_; }

private:
    // Everything but the corners that a fit reads.
    struct Basis {
        const Camera* camera;
        glm::vec2 screen;
        glm::vec3 lens;               // field of view, narrowest horizontal view, near plane
        glm::vec3 bands, wide_bands;  // top, bottom, side; the same on a wide screen
        glm::vec3 place;              // where the camera was left: home_ + offset_
        glm::quat turn;
    };
    static_assert(sizeof(Basis) == sizeof(Camera*) + 8 + 4 * 12 + 16, "a Basis without padding");
    Basis basis(glm::vec2 screen) const;

    // False when the rounds ran out before the picture settled.
    bool settle(glm::vec2 screen);
    const Object* walker();
    const Object* find_walker();
    // The leaned place of the camera for a pawn at `target`: the most of the lean that keeps
    // every corner in the band, as near the pawn as that allows; home_ when none does.
    glm::vec3 leaned_place(glm::vec3 target, glm::vec2 screen);
    // The widest share of the lean that `fits` (share, depth out), and its depth in s, for the
    // pawn `depth` deep and shown at `shown` from the whole board's place, with the band's
    // least bounds `least` (see leaned_place); the share 0 fits.
    template <class Fits>
    float widest_share(float depth, glm::vec2 shown, const std::array<float, 5>& least, Fits fits,
                       float& s) const;
    // Of `steps` steps of the lean, the one where the bounds on the depth first meet.
    int guess_step(float depth, glm::vec2 shown, const std::array<float, 5>& least,
                   int steps) const;
    // leaned_place for the pawn at `target` on this fit's screen, worked out again only when
    // the target or the lean's settings differ bit for bit from the last call's.
    glm::vec3 lean_for(glm::vec3 target);

    // The pawns' animators as walker() last found them, place by place (none until a pawn was
    // first seen active), and the scene's hierarchy changes then.
    struct Animated {
        const Object* pawn = nullptr;
        const Animator* animator = nullptr;
    };
    std::vector<Animated> animated_;
    uint64_t animated_changes_ = 0;
    // What walker() last answered, and what it was worked out from: while the pawns and the
    // scene's counts stand, every pawn's activity and run flag are as they were.
    struct Walker {
        bool known = false;  // none looked for yet
        std::vector<const Object*> pawns;
        uint64_t hierarchy = 0, activity = 0, made = 0, animators = 0, reflected = 0;
        const Object* found = nullptr;
    };
    Walker walker_;
    [[gnu::noinline]] const Object* walker_again();
    // The stand a walker was last seen under, the hierarchy changes then, and its world matrix.
    struct Stand {
        const Object* parent = nullptr;
        uint64_t changes = 0;
        glm::mat4 matrix{1.0f};
    };
    Stand stand_;
    glm::vec3 world_place(const Object& pawn);
    // The share of the way the lean eases in a frame of dt seconds, as last worked out.
    struct Eased {
        float dt = -1, ease = 0, share = 0;
    };
    Eased eased_;

    std::optional<Basis> fitted_;  // what the camera was last fitted for
    std::vector<glm::vec3> fitted_corners_;
    // What the lean was last worked out for in this fit (the settings a fit does not read
    // included), and the place it gave.
    struct Lean {
        glm::vec3 target;
        glm::vec2 screen;
        float lean, zoom, pull_back;
        glm::vec3 place;
    };
    std::optional<Lean> lean_;
    // The fit's screen as leaned_place reads it, worked out once per fit and screen: the
    // camera's turn and its inverse, the pixels per unit of x or y over depth, the band's edges
    // and middle in pixels from the screen's middle (y up for above and below); the whole
    // board's place turned as the camera sees, and per edge (left, right, above, below, near
    // plane) the weights of its bound on a turned point and the least bound over the corners.
    struct Sight {
        glm::vec2 screen;
        glm::quat turn, back;
        float f;
        float left = 0, right = 0, above = 0, below = 0;
        glm::vec2 goal{0.0f};
        glm::vec3 home{0.0f};
        std::array<glm::vec3, 5> edges{};
        std::array<float, 5> least{};
    };
    std::optional<Sight> sight_;
    Sight sight(glm::vec2 screen) const;
    // The lean, kept by a saved match so a resumed one goes on from the same place.
    glm::vec3 home_{0.0f};       // the whole board's place of the camera
    glm::vec3 offset_{0.0f};     // the lean from there, zero when resting
    glm::vec3 back_from_{0.0f};  // the lean when the walk ended
    float back_time_ = 0;        // seconds since then, or 0 while someone walks
    profile_value<int32_t> still_{profile_key::camera_still};

public:
    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(board_view, camera),
        SKY_FIELD(board_view, corners),
        SKY_FIELD(board_view, top),
        SKY_FIELD(board_view, bottom),
        SKY_FIELD(board_view, side),
        SKY_FIELD(board_view, top_wide),
        SKY_FIELD(board_view, bottom_wide),
        SKY_FIELD(board_view, side_wide),
        SKY_FIELD(board_view, pawns),
        SKY_FIELD(board_view, lean),
        SKY_FIELD(board_view, zoom),
        SKY_FIELD(board_view, pull_back),
        SKY_FIELD(board_view, ease),
        SKY_FIELD(board_view, ease_back),
        SKY_FIELD(board_view, home_),
        SKY_FIELD(board_view, offset_),
        SKY_FIELD(board_view, back_from_),
        SKY_FIELD(board_view, back_time_));
    // clang-format on
};

}  // namespace sky
