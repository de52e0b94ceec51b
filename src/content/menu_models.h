#pragma once
// Skin and weapon models: compositions of simple meshes built by code, for every scene that shows
// a character (the menu's lists, the case cards, the pawns of a match).
namespace sky {

class Object;
class Scene;

inline constexpr int skin_models = 60;
inline constexpr int weapon_models = 16;

// A model of skin `id` (0-59) or weapon `id` (0-15) under `parent` (nullptr: the top level),
// named "skin_<id>" or "weapon_<id>", active, with one MeshRenderer per part.
Object& build_skin_model(Scene& s, int id, Object* parent);
Object& build_weapon_model(Scene& s, int id, Object* parent);

}  // namespace sky
