#pragma once
// Shows the level group that "TruckLevelIDvinc" names when the scene starts (the crane series' index (the
// same key as LevelLoadervinc)).

#include "platform/core/Registry.h"

#include <vector>

class LevelLoader : public hy::Behaviour {
    HY_TYPE(LevelLoader)
  public:
    std::vector<hy::SceneObject*> Levels; // level groups; entry i is level index i

    void onStart() override;
};
