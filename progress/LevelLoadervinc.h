#pragma once
// The series level loader on "TruckLevelIDvinc" (crane series).

#include "progress/SeriesLevelLoader.h"

class LevelLoadervinc : public SeriesLevelLoader {
    HY_TYPE(LevelLoadervinc)
  public:
    LevelLoadervinc() { levelKey = "TruckLevelIDvinc"; }
};
