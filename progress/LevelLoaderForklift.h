#pragma once
// Shows the level group that "TruckLevelIDforklift" names when the scene starts (forklift series).

#include "platform/core/Registry.h"

#include <vector>

class LevelLoaderForklift : public hy::Behaviour {
    HY_TYPE(LevelLoaderForklift)
  public:
    std::vector<hy::SceneObject*> Levels; // level groups; entry i is level index i

    void onStart() override;
};
