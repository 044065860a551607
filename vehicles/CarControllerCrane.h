#pragma once
// The crane carrier's wheeled-vehicle controller: the truck's design without the ride
// height, plus a drive block that crane mode sets so the carrier stands still.

#include "vehicles/WheeledController.h"

class CarControllerCrane : public WheeledController {
    HY_TYPE(CarControllerCrane)
  public:
    // False in crane mode: the carrier does not drive.
    bool blockCarController = true;

    void onPhysicsStep() override;
    void onFrame() override;
};
