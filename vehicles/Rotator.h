#pragma once
// Spins its own object about its local axes at a constant rate.

#include "platform/core/Registry.h"

class Rotator : public hy::Behaviour {
    HY_TYPE(Rotator)
    hy::Transform* target = nullptr;

  public:
    hy::Vec3 dir;
    float speed = 100;

    void onStart() override;
    void onFrame() override;
};
