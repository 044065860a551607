#pragma once
// The renderer's GLSL programs, shared by the game's renderer and the benchmark's bare
// OpenGL program so that both shade alike.

#include <string>

namespace hy::shaders {

// Meshes, instanced: per vertex position, normal, uv, tint (locations 0-3); per instance the
// model matrix (locations 4-7). Sun with percentage-closer filtered shadow cascades,
// hemisphere ambient, specular, up to 8 point / spot lights, emission, sky reflection and
// distance fog. The fragment program is made per shadow filter (0: no shadows, 1, 4 or 9
// filtered taps) and for frames with or without local lights.
extern const char* const kMeshVertex;
std::string meshFragment(int shadowTaps, bool localLights);
// Depth only, for the shadow map.
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
// A full-screen sky: gradient, sun disc and glow, haze below the horizon.
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
// Ropes: camera-facing ribbons widened in the vertex shader, so their buffers only change
// when the rope does.
extern const char* const kRopeVertex;
extern const char* const kRopeFragment;
// Smoke, dust and soil: instanced camera-facing quads, soft round puffs lit by the sun as
// if they were balls, fogged like the rest.
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;

} // namespace hy::shaders
