#pragma once
// What the orbit and cabin cameras share: a yaw and pitch turned by dragging the view (the
// right button, or a drag on the 3D view), the pitch limits, the distance from the point they
// circle, and an eye pulled in where the machine or the ground is in the way. The pointer
// stays free for the on-screen controls.

#include "platform/core/Registry.h"

class KeyController;

class OrbitView : public hy::Behaviour {
  public:
    KeyController* keyControllerScript = nullptr;
    float distance = 6; // metres from the point circled

    static float ClampAngle(float angle, float min, float max);

    float yaw() const { return x; }
    float pitch() const { return y; }
    float yawGain() const { return xSpeed; }
    float pitchGain() const { return ySpeed; }

  protected:
    // One frame's turn from the pointer, then the eye placed behind `point`.
    void orbit(hy::Transform* point);
    // The mouse key: held, the view stops turning.
    void mouseKey();

    float x = 0, y = 0;               // yaw and pitch, degrees
    float xSpeed = 250, ySpeed = 120; // degrees per 50 pointer units
    float yMinLi = -30, yMaxLi = 85;  // pitch limits, degrees

    template <class C, class M> static M C::*as(M OrbitView::*m) { return m; }
};
