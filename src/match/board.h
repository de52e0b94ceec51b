#pragma once
// What the pawn controllers share: the scene contract's child indices, the lap wrap, the walk,
// the tile effect, the fight step, and the tile changes of captures and upgrades.
#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/scene.h"

namespace sky {

class stats;
class main;
class Random;
class Animator;
struct Texture;

// Children of a board tile.
namespace tile_part {
constexpr int level_marker_1 = 0;  // markers 1-3 are children 0-2
constexpr int slots = 3;           // child k: where a pawn stands when k already stand there
constexpr int occupants = 4;       // the standing pawns, in order of arrival
constexpr int ice_hit = 5;
constexpr int ice_target = 6;
constexpr int destination = 7;
}  // namespace tile_part

// Children of a pawn.
namespace pawn_part {
constexpr int body = 0;  // its child body_part::model is the animated model
constexpr int turn_marker = 2;
constexpr int numbers = 3;  // floating numbers are spawned here
constexpr int elimination = 4;
}  // namespace pawn_part

// Children of a pawn's body.
namespace body_part {
constexpr int model = 0;
}  // namespace body_part

// Children of a boost widget (`UI_tornado`, `UI_ice`, `UI_money_boost` of stats).
namespace boost_part {
constexpr int name = 0;
constexpr int cooldown = 1;  // shown while the boost cools down
constexpr int count = 2;     // its child count_part::text shows the stock
}  // namespace boost_part

// Children of a boost widget's count.
namespace count_part {
constexpr int text = 0;  // a doubled text
}  // namespace count_part

// A doubled text (the die, a boost's count) is a shadow whose child 0 is the face over it.
namespace doubled_part {
constexpr int face = 0;
}  // namespace doubled_part

// Children of a player's attack and armour figures in the HUD (`UI_damage`, `UI_armour`).
namespace figure_part {
constexpr int shadow = 0;
constexpr int face = 1;
}  // namespace figure_part

// Children of the win panel's case holder, the parent of `cases_UI_` of stats.
namespace win_cases_part {
constexpr int caption = 0;  // hidden on a repeated win, which pays nothing
}  // namespace win_cases_part

constexpr int capture_price = 15;
int upgrade_price(int level);  // 30, 50, 70 from levels 0, 1, 2; 0: no further upgrade
int tile_income(int level);    // 5, 7, 9, 12 for levels 0-3

// The board's element t, or nullptr outside it.
inline Object* element(const std::vector<Object*>& obj, int t) {
    return t >= 0 && t < int(obj.size()) ? obj[size_t(t)] : nullptr;
}
inline Object* tile_part_of(const std::vector<Object*>& obj, int t, int part) {
    Object* tile = element(obj, t);
    return tile ? tile->child(part) : nullptr;
}
// Whether t is a tile a pawn can stand on: every element but the closing one.
inline bool is_destination(const std::vector<Object*>& obj, int t) {
    return t >= 0 && t < int(obj.size()) - 1;
}

Object* animated_model(const Object& pawn);
Animator* pawn_animator(const Object& pawn);  // the animated model's, if any
// In line: the markers are re-applied every step, and most calls find them as they are.
inline void set_child_active(const Object* parent, int child, bool active) {
    if (Object* c = parent ? parent->child(child) : nullptr) c->set_active(active);
}

// Destinations wrap onto the board one element earlier than walks, since the closing element
// stands where element 0 stands and its passage is no step of the die.
inline void wrap_laps(int L, int& number, int& krug, int& number_moment, int& krug_moment) {
    if (number >= L - 1) {
        ++krug;
        number -= L - 1;
    }
    if (number_moment >= L - 1) {
        ++krug_moment;
        number_moment -= L;
    }
}

// The next roll: the tutorial's scripted value while one is left, else a die.
int draw_roll(main& m, Random& random);

// What a pawn controller keeps from one fixed step to the next, so that a walk looks up its
// pawn's animator and its stand position once rather than every step: both stand until the
// scene's hierarchy changes (the board's tiles never move during a match).
class pawn_walk {
public:
    // Sets the animator's "run", skipping the lookup while it was last set so: in line, as a
    // standing pawn's controller says so every fixed step.
    void set_running(const Object& pawn, bool running) {
        if (pawn_ != &pawn || changes_ != pawn.scene().hierarchy_changes() ||
            running_ != int(running))
            change_running(pawn, running);
    }
    // Whether the last set_running(pawn, false) still holds: the one check a standing pawn's
    // step makes before saying so again.
    bool standing(const Object& pawn) const {
        return pawn_ == &pawn && changes_ == pawn.scene().hierarchy_changes() && running_ == 0;
    }
    // The world position of the stand `spot`.
    glm::vec3 target(const Object& spot);
    // The pawn's world position: the one the last step left it at while it stands there.
    glm::vec3 position(const Object& pawn) const;
    // Puts the pawn at the world position `p` and returns its world position then, as
    // set_position and position() would, with one look up the parent's chain for both.
    glm::vec3 move_to(Object& pawn, glm::vec3 p);
    // Turns the pawn's `body` towards `target`. A walk goes straight at its stand, so the turn
    // is the same all the way: it is worked out again only when the target or the pawn's own
    // turn changed, or something else turned the body since.
    void face(const Object& pawn, Object& body, glm::vec3 target);

private:
    // Forgets everything when `pawn` is another pawn or the hierarchy changed since.
    void check(const Object& pawn);
    void change_running(const Object& pawn, bool running);

    const Object* pawn_ = nullptr;
    uint64_t changes_ = 0;
    Animator* animator_ = nullptr;
    int running_ = -1;  // the "run" last set: 0, 1, or -1 when not known
    const Object* spot_ = nullptr;
    glm::vec3 target_{0.0f};
    glm::mat4 parent_matrix_{0.0f};   // the parent's world matrix last met
    glm::mat4 parent_inverse_{0.0f};  // and its inverse, made again when the matrix differs
    bool inverse_known_ = false;
    bool left_ = false;           // the last step's place below is known
    glm::vec3 left_local_{0.0f};  // the pawn's local position the last step left
    glm::vec3 left_world_{0.0f};  // and its world position then
    bool faced_ = false;          // the body was last turned by face(), as below
    glm::vec3 faced_target_{0.0f};
    glm::quat faced_pawn_turn_{1.0f, 0.0f, 0.0f, 0.0f};  // the pawn's local rotation then
    glm::quat faced_turn_{1.0f, 0.0f, 0.0f, 0.0f};       // the body's local rotation it left
};

// One walking step of `pawn` towards its stand position on element number_moment + 1; returns
// true when the pawn has come within reach of it.
bool walking_step(Object& pawn, pawn_walk& walk, int number_moment, float speed,
                  const std::vector<Object*>& obj, const stats& jj);

// Attaches a standing pawn to the occupants of tile t, keeping its place if already there.
void attach_to_tile(Object& pawn, const std::vector<Object*>& obj, int t);

void spawn_sound(Scene& scene, const Object* tmpl);
// From a fixed step only: a copy that played and hid plays again, else a new one is made that
// hides instead of going. Switched on before the frame pass, it counts this frame as a fresh
// copy does, and the mixer, which saw it go in an earlier frame, starts it afresh.
void replay_sound(Scene& scene, const Object* tmpl);
void floating_number(Scene& scene, const Object* tmpl, const Object& pawn, const std::string& text);

// The tile effect of a landing on tile t by player P.
void tile_effect(stats& jj, Object& pawn, int P, int t, const Object* audio_dmg,
                 const Object* audio_health);

// A landing resolution in progress: the controller's own private fields.
struct Resolution {
    int& a;
    int& b;
    float& time_t;
    bool& raschet_go;
};

// The fight check of a pawn controller, every fixed step after its walk while a landing is being
// resolved (r.raschet_go): most steps nobody has just landed, so the callers test the flag first.
void resolve_landing(stats& jj, Object& attacker, int attacker_index, int t,
                     const std::vector<Object*>& obj, const std::vector<Object*>& damage,
                     Resolution r, float step, Random& random);

void set_owner_texture(const std::vector<Object*>& obj, int t, const Texture& texture);
// For levels i = 1-3, marker i shows exactly when the tile is at level v.
void set_level_markers(const std::vector<Object*>& obj, int t, int v);

}  // namespace sky
