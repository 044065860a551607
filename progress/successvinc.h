#pragma once
// Crane series completion screen: the series' completion screen on its own keys.

#include "progress/SeriesCompletion.h"

class successvinc : public SeriesCompletion {
    HY_TYPE(successvinc)
  public:
    successvinc()
        : SeriesCompletion(keys::TruckLevelIDvinc, keys::TruckLevelNumvinc, Opening::WonCount, false) {}
};
