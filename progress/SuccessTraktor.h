#pragma once
// Tractor series completion screen: the series' completion screen on its own keys.

#include "progress/SeriesCompletion.h"

class SuccessTraktor : public SeriesCompletion {
    HY_TYPE(SuccessTraktor)
  public:
    SuccessTraktor()
        : SeriesCompletion(keys::TruckLevelIDTraktor, keys::TruckLevelNumTraktor, Opening::WonCount, true) {}
};
