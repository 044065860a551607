#pragma once
// Tractor series select screen: "TruckLevelIDTraktor" and "TruckLevelNumTraktor"; it stores an accepted level
// (its buttons load the scene).

#include "progress/SeriesLevelSelect.h"

class LevelSelectTraktor : public SeriesLevelSelect {
    HY_TYPE(LevelSelectTraktor)
  public:
    LevelSelectTraktor() {
        levelKey = "TruckLevelIDTraktor";
        countKey = "TruckLevelNumTraktor";
        sceneName = "";
        startLog = "suanki level";
        selectLog = "";
        selectNowReloads = false;
    }
};
