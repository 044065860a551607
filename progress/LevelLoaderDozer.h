#pragma once
// The series level loader on "TruckLevelID" (the dozer levels share the truck series' index).

#include "progress/SeriesLevelLoader.h"

class LevelLoaderDozer : public SeriesLevelLoader {
    HY_TYPE(LevelLoaderDozer)
  public:
    LevelLoaderDozer() { levelKey = "TruckLevelID"; }
};
