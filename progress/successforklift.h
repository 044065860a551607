#pragma once
// Forklift series completion screen: the series' completion screen on its own keys.

#include "progress/SeriesCompletion.h"

class successforklift : public SeriesCompletion {
    HY_TYPE(successforklift)
  public:
    successforklift()
        : SeriesCompletion(keys::TruckLevelIDforklift, keys::TruckLevelNumforklift, Opening::NextOfOpen,
                           true) {}
};
