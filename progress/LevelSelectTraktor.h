#pragma once
// Tractor series select screen: hides the locks of unlocked levels, shows each level's
// stars and best time, and stores an accepted level's index (its buttons load the scene).

#include "platform/core/Registry.h"
#include "platform/ui/Ui.h"

#include <vector>

class LevelSelectTraktor : public hy::Behaviour {
    HY_TYPE(LevelSelectTraktor)
  public:
    std::vector<hy::SceneObject*> Locks; // entry i covers level index i
    hy::SceneObject* currentMenu = nullptr;
    hy::SceneObject* nextMenu = nullptr;
    hy::SceneObject* selectDialog = nullptr;
    hy::SceneObject* loading = nullptr;
    // Entry i of each list is the first, second and third star of level i.
    std::vector<hy::SceneObject*> star1Level, star2Level, star3Level;
    std::vector<hy::Text*> bestTime; // entry i shows level i's best time

    void onStart() override;
    void SelectLevel(int id);
    void SelectLevelNow();

  private:
    int temp = 0;   // unlocked count at the last refresh
    int tempID = 0; // level index last accepted
};
