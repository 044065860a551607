#pragma once
// Heavy-machinery kit: a part that turns about one of its local axes (a slewing ring, a
// boom pivot), driven by an input from -1 to 1 and held within optional limits.

#include "platform/core/Registry.h"

namespace hy {

class RotatingPart : public Behaviour {
    HY_TYPE(RotatingPart)
  public:
    Vec3 axis{0, 1, 0};   // local axis of the turn
    float speed = 30;     // degrees per second at full input
    bool limited = false; // hold the angle within [minAngle, maxAngle]
    float minAngle = -90; // degrees from the start pose
    float maxAngle = 90;  // degrees from the start pose
    float input = 0;      // -1 to 1

    // Slider or button value, clamped to [-1, 1].
    void setInput(float value);
    void stop() { input = 0; }
    // Degrees turned from the start pose.
    float angle() const { return angle_; }

    void onStart() override;
    void onFrame() override;

  private:
    Quat rest_;
    float angle_ = 0;
};

} // namespace hy
