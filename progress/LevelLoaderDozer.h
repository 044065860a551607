#pragma once
// Shows the level group that "TruckLevelID" names when the scene starts (the dozer levels share the truck
// series' index).

#include "platform/core/Registry.h"

#include <vector>

class LevelLoaderDozer : public hy::Behaviour {
    HY_TYPE(LevelLoaderDozer)
  public:
    std::vector<hy::SceneObject*> Levels; // level groups; entry i is level index i

    void onStart() override;
};
