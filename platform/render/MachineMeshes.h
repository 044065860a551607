#pragma once
// The machines' own shapes, made from a few generic builders the primitives lack: a
// convex side profile extruded across with chamfered edges (cab shells, counterweights),
// a tapering hollow box section (boom sections), an open channel (mast rails), a turned
// profile (sheaves, tanks, stacks) and a track loop. Unit-sized like the primitives unless
// the name says otherwise, so a scene scales them to its machine.

#include "platform/render/MeshData.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hy {

// "cab", "cab_glass", "boom_section", "channel", "sheave", "tank", "stack",
// "counterweight", "track", "grille"; nullopt for any other name.
std::optional<MeshData> machineMesh(std::string_view name);
const std::vector<std::string>& machineMeshNames();

// A convex polygon in (z, y), counter-clockwise seen from +x, extruded from x -0.5 to 0.5
// with its side edges cut `chamfer` wide.
MeshData extrudeProfile(const std::vector<Vec2>& zy, float chamfer);
// A hollow box section along z from -0.5 to 0.5: 1 x 1 at the back, `taper` times that at
// the front, walls `wall` thick, corners cut `corner` wide.
MeshData hollowSection(float taper, float wall, float corner);

} // namespace hy
