#pragma once
// The trailer's three covers (left, right, back): one key turns them away from their
// start pose and back, smoothly, reversing at once on every press.

#include "platform/core/Registry.h"

class KeyController;

class Trailer2 : public hy::Behaviour {
    HY_TYPE(Trailer2)
  public:
    KeyController* keyControllerScript = nullptr;
    hy::Transform* cover0 = nullptr;
    hy::Transform* cover1 = nullptr;
    hy::Transform* cover2 = nullptr;
    float angelFB_coverLeft = 0;
    float angelFB_coverRight = 0;
    float angelFB_coverBack = 0;

  private:
    float smooth = 0.3f;
    hy::Quat tRotation_coverLeft;
    hy::Quat tRotation_coverRight;
    hy::Quat tRotation_coverBack;
    bool a = true;

  public:
    void onStart() override;
    void onFrame() override;

    bool atStartPose() const { return a; }
};
