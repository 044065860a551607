#pragma once
// Scrolls the picture on its object sideways with game time.

#include "platform/core/Registry.h"

class Parallax : public hy::Behaviour {
    HY_TYPE(Parallax)
  public:
    float speed = 0.5f; // texture widths per second
    float start = 0;    // offset at time zero
    hy::Vec2 offset;    // last applied

    void onFrame() override;
};
