#pragma once
// A crawler track's links run with the ground: the material's texture is moved along the
// loop by the distance the track's own object travels forward, so the lower run stands
// still on the ground while the upper run goes over twice as fast. Each side measures its
// own motion, so turning on the spot runs the two sides against each other.

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/render/Render.h"

namespace hy {

class TrackScroll : public Behaviour {
    HY_TYPE(TrackScroll)
  public:
    Material* material = nullptr; // the track's own material (one a side)
    float linkLength = 0.2f;      // metres a texture repeat stands for along the loop

    void onStart() override;
    void onLateFrame() override;

  private:
    Vec3 last_;
};

} // namespace hy
