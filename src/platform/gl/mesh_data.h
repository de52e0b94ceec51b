#pragma once
// The meshes MeshRenderer names, made by code. Every mesh fits the unit cube centred on its
// object's origin, so an object's scale is its size: "box" 1x1x1; "cylinder" 1 across and 1
// high along Y; "capsule" 0.5 across and 1 high; "sphere" 1 across; "puff" a coarse sphere for
// specks; "cone" a base 1 across at y = -0.5 and its tip at y = +0.5; "plane" 1x1 in XZ facing +Y;
// "ground_THEME" the plane as a grid whose vertices carry the theme's mottle, for a ground 400
// across; "die" the box with its faces in a 3x2 atlas (face value v in column (v-1) % 3, row (v-1)
// / 3): 1 up (+Y), 6 down, 2 at +Z, 5 at -Z, 3 at +X, 4 at -X. Two are shaped for their place:
// "slab", a board tile 0.92 across with its top at y = 0, bevelled, 0.22 deep, the texture whole on
// the top. Four make characters: "torso" a rounded pear 1 across and 1 high; "eye" a ball 1 across
// whose front (+Z) is a dark pupil; "cap" the top of a sphere 1 across, down to a little under its
// middle, open below (hair, a helmet); "crown" a band 1 across rising to five points. "ball" and
// "limb" are the sphere and the capsule with fewer faces, for small parts.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace sky {

struct MeshVertex {
    float position[3];
    float normal[3];
    float uv[2];
    float shade = 1;  // multiplies the lit colour: a mottle baked into the mesh
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;  // triangles
};

// The mesh of a name, or nothing for a name no mesh has.
std::optional<MeshData> make_mesh(std::string_view name);
// Every name make_mesh knows.
const std::vector<std::string_view>& mesh_names();

}  // namespace sky
