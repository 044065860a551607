#pragma once
// Mediated placement whose rewarded video adds two minutes to the level
// countdown.

#include "ads/MediatedPlacement.h"

class odulsure : public MediatedPlacement {
    HY_TYPE(odulsure)
  public:
    void gecisac() { gecisacImpl(); }
    void rewardads_show();
    void bannergizle() { bannergizleImpl(); }
    // A button on the same object reacts only while the minutes would count (a level lost by
    // its fourth collision offers none).
    void onFrame() override;

  protected:
    void grant() override;
};
