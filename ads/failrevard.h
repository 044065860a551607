#pragma once
// Mediated placement whose rewarded video skips the current truck level.

#include "ads/MediatedPlacement.h"

class failrevard : public MediatedPlacement {
    HY_TYPE(failrevard)
  public:
    void gecisac() { gecisacImpl(); }
    void rewardads_show() { rewardads_showImpl(); }
    void bannergizle() { bannergizleImpl(); }

  protected:
    void grant() override;
};
