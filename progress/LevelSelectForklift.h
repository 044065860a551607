#pragma once
// Forklift series select screen: hides the locks of unlocked levels, accepts an unlocked
// level, stores its index and loads "oyun2" behind the loading screen.

#include "platform/core/Registry.h"

#include <vector>

class LevelSelectForklift : public hy::Behaviour {
    HY_TYPE(LevelSelectForklift)
  public:
    std::vector<hy::SceneObject*> Locks; // entry i covers level index i

    void onStart() override;
    // Lock refresh from "TruckLevelNumforklift".
    void check();
    void SelectLevel(int id);
    void SelectLevelNow();

  private:
    int temp = 0;   // unlocked count at the last refresh
    int tempID = 0; // level index last accepted
};
