#pragma once
// The OpenGL back end of the 3D view: one pass over a draw list that is rebuilt only when
// a scene's structure changes; meshes drawn instanced, batched per mesh and material,
// culled against the view (and the sun's shadow box) and from behind; a sun with a
// filtered shadow map, hemisphere ambient, specular, point and spot lights, emission,
// a sky gradient with a sun disc and distance fog. The quality level picks the shadow
// map's size and filter, multisampling and the render scale. Needs a current GL 3.3
// context; private to the window and the benchmark.

#include "platform/core/Scene.h"
#include "platform/render/Mat4.h"

#include <memory>
#include <vector>

namespace hy {

class Light;
class Material;
class PolylineRenderer;
struct QualityPreset;

// The sun and sky a frame is lit by.
struct Lighting {
    Vec3 sunDir;   // towards the sun, unit length
    Vec3 sunColor; // times its intensity
    Vec3 zenith, horizon;
    Vec3 camPos;
};
// From the scene's sky material (its colour is the zenith's) and its first directional
// light (the default warm sun 45 degrees up when there is none).
Lighting defaultLighting(const Material* sky, const Light* sun, Vec3 camPos);
// Sets the lighting uniforms of a mesh, sky or rope program (no local lights); the
// program must be in use.
void setLightingUniforms(unsigned program, const Lighting& l);
// The sun's shadow box: `extent` metres each way around a point ahead of the camera,
// snapped to whole texels of a `mapSize` map so that shadow edges do not crawl.
Mat4 sunShadowMatrix(Vec3 camPos, Vec3 camForward, Vec3 sunDir, float extent, int mapSize);

// The sun's shadow cascades: one, or a sharp near one and a coarse far one, drawn side by
// side into one depth texture (`cascades` x `mapSize` wide, `mapSize` high).
struct SunShadow {
    int cascades = 0; // 0: no shadows
    int mapSize = 0;  // texels across a cascade
    Mat4 viewProj[2]; // near, far (the same when there is one)
    float extent[2] = {0, 0};
};
SunShadow sunShadow(Vec3 camPos, Vec3 camForward, Vec3 sunDir, const QualityPreset& q);
// Sets a mesh program's shadow uniforms (the shadow texture on unit 1); in use.
void setShadowUniforms(unsigned program, const SunShadow& s, int taps);
// How a material shines: the sun's highlight and the sky it mirrors; and what it emits.
void materialShine(const Material* m, float& specular, float& reflectivity);
Vec3 materialEmission(const Material* m);
// A rope's ribbon: two vertices a point (position, direction along, side -1 or 1, half
// width), drawn as a triangle strip by the rope program; empty under two points.
std::vector<float> ropeVertices(const PolylineRenderer& rope);

struct RenderStats {
    int drawCalls = 0;       // mesh batches drawn in the view (shadow pass not counted)
    int instances = 0;       // mesh instances drawn in the view
    int culled = 0;          // live meshes outside the view
    int ropeUploads = 0;     // rope buffers written this frame
    int samples = 0;         // samples per pixel the view's target really has (0: none)
    int casters = 0;         // instances drawn into the shadow map, all cascades
    bool shadowKept = false; // the shadow map was kept from an earlier frame (nothing moved)
    int cascadesDrawn = 0;   // shadow cascades redrawn this frame (the others were kept)
    int particles = 0;       // smoke, dust and soil puffs drawn (platform/window/GlParticles)
};

class GlRenderer {
  public:
    GlRenderer();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Compiles the programs and uploads the built-in meshes and textures.
    bool init();
    // Draws the live scene from its camera into the current framebuffer (w x h pixels),
    // at the quality level of the render settings.
    void render(Runtime& rt, int w, int h);
    const RenderStats& stats() const;

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

} // namespace hy
