#pragma once
// Forklift series select screen: "TruckLevelIDforklift" and "TruckLevelNumforklift"; an accepted level loads
// "oyun2" behind the loading screen.

#include "progress/SeriesLevelSelect.h"

class LevelSelectForklift : public SeriesLevelSelect {
    HY_TYPE(LevelSelectForklift)
  public:
    LevelSelectForklift() {
        levelKey = "TruckLevelIDforklift";
        countKey = "TruckLevelNumforklift";
        sceneName = "oyun2";
        startLog = "";
        selectLog = "asdasdasdad";
        selectNowReloads = true;
    }
};
