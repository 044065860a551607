#pragma once
// Mediated placement whose rewarded video skips the current level: registered as
// "failrevard" for the truck series and as "failrevard2" for the forklift series.

#include "ads/MediatedPlacement.h"

class failrevard : public MediatedPlacement {
    HY_TYPE(failrevard)
  public:
    void gecisac() { gecisacImpl(); }
    void rewardads_show() { rewardads_showImpl(); }
    void bannergizle() { bannergizleImpl(); }
    // The forklift series' placement (registered as "failrevard2").
    bool forklift() const;

  protected:
    void grant() override;
};
