#pragma once
// Crane series select screen: "TruckLevelIDvinc" and "TruckLevelNumvinc"; it stores an accepted level (its
// buttons load the scene).

#include "progress/SeriesLevelSelect.h"

class LevelSelectvinc : public SeriesLevelSelect {
    HY_TYPE(LevelSelectvinc)
  public:
    LevelSelectvinc() {
        levelKey = "TruckLevelIDvinc";
        countKey = "TruckLevelNumvinc";
        sceneName = "";
        startLog = "suanki level";
        selectLog = "";
        selectNowReloads = false;
    }
};
