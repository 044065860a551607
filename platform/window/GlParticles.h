#pragma once
// The renderer's particle pass: steps the puffs by the frame's game time and draws them
// as instanced camera-facing quads, blended farthest first over the opaque scene, without
// writing depth. Needs a current GL 3.3 context; kept apart from the mesh passes.

#include "platform/render/Mat4.h"
#include "platform/window/GlRenderer.h"

#include <memory>

namespace hy {

class GlParticles {
  public:
    GlParticles();
    ~GlParticles();
    bool init();
    // Steps the system by `dt` (0 while paused: they hold), then draws what is live; the
    // view's framebuffer is bound, depth from the opaque passes in it. Returns draw calls.
    int draw(float dt, const Mat4& viewProj, Vec3 camRight, Vec3 camUp, const Lighting& lit);
    int drawn() const { return drawn_; }

  private:
    unsigned program_ = 0, vao_ = 0, vbo_ = 0;
    int viewProj_ = -1, right_ = -1, up_ = -1;
    int drawn_ = 0;
};

} // namespace hy
