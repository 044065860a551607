#pragma once
// The series level loader on "TruckLevelIDvinc" (the crane series' index (the same key as LevelLoadervinc)).

#include "progress/SeriesLevelLoader.h"

class LevelLoader : public SeriesLevelLoader {
    HY_TYPE(LevelLoader)
  public:
    LevelLoader() { levelKey = "TruckLevelIDvinc"; }
};
