#pragma once
// One corner zone of the target bay: holds the judge's corner flag while the vehicle or its
// trailer stays inside.

#include "platform/physics/Physics.h"

class ParkingManager;

class ParkingTrigger : public hy::Behaviour {
    HY_TYPE(ParkingTrigger)
  public:
    int tNum = 0; // corner number, 1 to 4
    ParkingManager* tManager = nullptr;

    void onVolumeStay(hy::Collider& other) override;
    void onVolumeLeave(hy::Collider& other) override;

  private:
    void mark(hy::Collider& other, bool inside);
};
