#pragma once
// Shows the level group that "TruckLevelIDTraktor" names when the scene starts (tractor series).

#include "platform/core/Registry.h"

#include <vector>

class LevelLoaderTraktor : public hy::Behaviour {
    HY_TYPE(LevelLoaderTraktor)
  public:
    std::vector<hy::SceneObject*> Levels; // level groups; entry i is level index i

    void onStart() override;
};
