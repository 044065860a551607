#pragma once
// Truck series select screen: "TruckLevelID" and "TruckLevelNum"; an accepted level loads "oyun" behind the
// loading screen.

#include "progress/SeriesLevelSelect.h"

class LevelSelect : public SeriesLevelSelect {
    HY_TYPE(LevelSelect)
  public:
    LevelSelect() {
        levelKey = "TruckLevelID";
        countKey = "TruckLevelNum";
        sceneName = "oyun";
        startLog = "";
        selectLog = "asdasdasdad";
        selectNowReloads = true;
    }
};
