#pragma once
// Shows the level group that "TruckLevelIDvinc" names when the scene starts (crane series).

#include "platform/core/Registry.h"

#include <vector>

class LevelLoadervinc : public hy::Behaviour {
    HY_TYPE(LevelLoadervinc)
  public:
    std::vector<hy::SceneObject*> Levels; // level groups; entry i is level index i

    void onStart() override;
};
