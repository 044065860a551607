#pragma once
// The series level loader on "TruckLevelIDforklift" (forklift series).

#include "progress/SeriesLevelLoader.h"

class LevelLoaderForklift : public SeriesLevelLoader {
    HY_TYPE(LevelLoaderForklift)
  public:
    LevelLoaderForklift() { levelKey = "TruckLevelIDforklift"; }
};
