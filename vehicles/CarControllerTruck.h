#pragma once
// The truck's wheeled-vehicle controller: throttle and steering to wheel torques every
// physics step, wheel models seated and spun, engine pitch, horn, speed needle, and the
// truck's adjustable ride height.

#include "vehicles/WheeledController.h"

class CarControllerTruck : public WheeledController {
    HY_TYPE(CarControllerTruck)
  public:
    float maxWheelCol = 0;
    float minWheelCol = 0;
    float speedWheelCol = 0;

  private:
    float maxminWheel = 0;
    bool min_Bool = true;
    bool max_Bool = true;
    bool liftTruck_Bool = true;

  public:
    hy::AudioClip suspension;
    hy::AudioClip suspensionStop;
    bool storUpTruck = true;

    void onPhysicsStep() override;
    void onFrame() override;

    void LiftTruck();
    void CheckLiftTruck();

    float frontMountHeight() const { return maxminWheel; }
    bool canRaise() const { return min_Bool; }
    bool canLower() const { return max_Bool; }
    bool liftsUp() const { return liftTruck_Bool; }
};
