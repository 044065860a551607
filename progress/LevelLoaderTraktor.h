#pragma once
// The series level loader on "TruckLevelIDTraktor" (tractor series).

#include "progress/SeriesLevelLoader.h"

class LevelLoaderTraktor : public SeriesLevelLoader {
    HY_TYPE(LevelLoaderTraktor)
  public:
    LevelLoaderTraktor() { levelKey = "TruckLevelIDTraktor"; }
};
