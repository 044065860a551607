#pragma once
// A machine's hydraulics are heard while they work: this sets its source's volume from how
// fast the watched parts move and turn against their parents (the boom luffing, the
// superstructure slewing, a mast lifting), so driving the whole machine does not count.

#include "platform/audio/Audio.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

#include <vector>

namespace hy {

class MotionSound : public Behaviour {
    HY_TYPE(MotionSound)
  public:
    AudioSource* sound = nullptr;    // the source to set; its own object's when left out
    std::vector<SceneObject*> parts; // the parts that move; its own object when empty
    float quietVolume = 0;           // 0 to 1, while nothing moves
    float fullVolume = 1;            // 0 to 1, at full speed or faster
    float fullSpeed = 0.1f;          // m/s of a part against its parent
    float fullTurn = 2;              // degrees/s of a part against its parent
    float fade = 0.15f;              // seconds from quiet to full and back

    void onStart() override;
    void onFrame() override;
    // 0 still, 1 at full speed (read, for tests).
    float motion() const { return motion_; }

  private:
    struct Seen {
        Vec3 position;
        Quat rotation;
    };
    std::vector<Seen> seen_;
    float motion_ = 0;
};

} // namespace hy
