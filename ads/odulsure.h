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

  protected:
    void grant() override;
};
