#pragma once
// Truck series select screen: hides the locks of unlocked levels, accepts an unlocked
// level, stores its index and loads "oyun" behind the loading screen.

#include "platform/core/Registry.h"

#include <vector>

class LevelSelect : public hy::Behaviour {
    HY_TYPE(LevelSelect)
  public:
    std::vector<hy::SceneObject*> Locks; // entry i covers level index i
    hy::SceneObject* currentMenu = nullptr;
    hy::SceneObject* nextMenu = nullptr;
    hy::SceneObject* selectDialog = nullptr;
    hy::SceneObject* loading = nullptr;

    void onStart() override;
    // Lock refresh from "TruckLevelNum".
    void check();
    void SelectLevel(int id);
    void SelectLevelNow();

  private:
    int temp = 0;   // unlocked count at the last refresh
    int tempID = 0; // level index last accepted
};
