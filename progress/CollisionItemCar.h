#pragma once
// A parked car as an obstacle: a counted hit also sounds its own alarm and blinks its lights.

#include "platform/render/Render.h"
#include "progress/CollisionItem.h"

#include <vector>

class CollisionItemCar : public CollisionItem {
    HY_TYPE(CollisionItemCar)
  public:
    std::vector<hy::Light*> AlarmLights;
    float AlarmDelay = 1; // seconds between blinks

  protected:
    void onCountedHit() override;

  private:
    hy::Routine CarAlarm();
};
