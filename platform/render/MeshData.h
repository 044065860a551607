#pragma once
// The built-in meshes, made on the CPU so that tests can check them without a GL context.
// Every mesh is unit-sized like the primitives it stands beside: boxes span -0.5 to 0.5,
// round shapes have radius 0.5 and run from y -1 to 1 (the cylinder collider's defaults),
// so a scene can swap "cylinder" for "wheel" or "cube" for "bevel_box" without moving parts.

#include "platform/core/Math.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hy {

struct MeshVertex {
    Vec3 position;
    Vec3 normal; // unit length
    Vec2 uv;     // 0 to 1 across a face; the material's tiling repeats it
    // A colour of the mesh's own (a wheel's grey rim) and how much of the material shows
    // instead: 1 takes the material's colour and texture, 0 this colour alone.
    Color tint{1, 1, 1, 1};
};

struct MeshData {
    std::vector<MeshVertex> vertices; // triangles, counter-clockwise seen from outside
    Vec3 boundsMin, boundsMax;
    void addTriangle(const MeshVertex& a, const MeshVertex& b, const MeshVertex& c);
    void computeBounds();
};

// The same triangles over shared vertices: each distinct vertex once, three indices a
// triangle in the original order. A software rasteriser shades a vertex once however many
// triangles share it (a wheel has a quarter as many distinct vertices as corners).
struct IndexedMesh {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;
};
IndexedMesh indexed(const MeshData& m);

// "cube", "sphere", "cylinder", "capsule", "plane", "quad", "bevel_box", "tube", "wheel",
// "wedge"; nullopt for any other name.
std::optional<MeshData> builtInMesh(std::string_view name);
const std::vector<std::string>& builtInMeshNames();
// A coarser solid drawn into the shadow map in place of a built-in mesh whose detail is
// finer than a shadow texel (the wheel); nullopt where the mesh itself casts.
std::optional<MeshData> shadowCasterMesh(std::string_view name);

} // namespace hy
