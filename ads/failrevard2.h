#pragma once
// Mediated placement whose rewarded video skips the current forklift level.

#include "ads/MediatedPlacement.h"

class failrevard2 : public MediatedPlacement {
    HY_TYPE(failrevard2)
  public:
    void gecisac() { gecisacImpl(); }
    void rewardads_show() { rewardads_showImpl(); }
    void bannergizle() { bannergizleImpl(); }

  protected:
    void grant() override;
};
