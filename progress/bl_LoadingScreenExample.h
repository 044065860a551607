#pragma once
// Loads a scene behind the loading screen at the first press of Space.

#include "platform/core/Registry.h"
#include "progress/Keys.h"

#include <string>

class bl_LoadingScreenExample : public hy::Behaviour {
    HY_TYPE(bl_LoadingScreenExample)
  public:
    std::string SceneName = scenes::LoadExample;
    bool loaded = false; // true once the load has been asked for

    void onFrame() override;
};
