#pragma once
// Skin and weapon models: compositions of simple meshes built by code, for every scene that shows
// a character (the menu's lists, the case cards, the pawns of a match).
#include <glm/vec3.hpp>

namespace sky {

class Object;
class Scene;

inline constexpr int skin_models = 60;
inline constexpr int weapon_models = 16;

// A skin stands on its origin facing +z, about 2 high. Its hands are at this point and at its
// mirror image in x: a weapon's grip, its origin, goes there.
inline constexpr glm::vec3 skin_hand{0.55f, 0.6f, 0.02f};

// A model of skin `id` (0-59) or weapon `id` (0-15) under `parent` (nullptr: the top level),
// named "skin_<id>" or "weapon_<id>", active, with one MeshRenderer per part.
Object& build_skin_model(Scene& s, int id, Object* parent);
Object& build_weapon_model(Scene& s, int id, Object* parent);

}  // namespace sky
