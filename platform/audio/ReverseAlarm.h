#pragma once
// A machine's reverse alarm: plays its (looping) source while the object moves backwards
// along its own forward axis, and stops it once it no longer does. It measures the
// object's own motion, so it serves any vehicle, driven by any controller.

#include "platform/audio/Audio.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace hy {

class ReverseAlarm : public Behaviour {
    HY_TYPE(ReverseAlarm)
  public:
    AudioSource* sound = nullptr; // the alarm; its own object's when left out
    float startSpeed = 0.3f;      // m/s backwards at which it starts
    float stopSpeed = 0.1f;       // m/s backwards below which it stops
    float smoothing = 0.15f;      // seconds over which the measured speed is eased

    void onStart() override;
    void onFrame() override;
    // Signed speed along the object's forward axis, eased, m/s (read, for tests).
    float speed() const { return speed_; }

  private:
    Vec3 last_;
    float speed_ = 0;
};

} // namespace hy
