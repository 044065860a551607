#pragma once
// Removes its own object in garage scenes.

#include "platform/core/Registry.h"

class MenuCamera : public hy::Behaviour {
    HY_TYPE(MenuCamera)
  public:
    void onStart() override;
};
