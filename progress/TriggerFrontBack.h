#pragma once
// The bay's front or back zone: holds the judge's front or back flag while the vehicle's
// matching mark is inside.

#include "platform/physics/Physics.h"

class ParkingManager;

enum class TriggerType { Front = 0, Back = 1 };
HY_ENUM(TriggerType, {"Front", TriggerType::Front}, {"Back", TriggerType::Back})

class TriggerFrontBack : public hy::Behaviour {
    HY_TYPE(TriggerFrontBack)
  public:
    ParkingManager* manager = nullptr;
    TriggerType triggerType = TriggerType::Front;

    void onVolumeEnter(hy::Collider& other) override;
    void onVolumeLeave(hy::Collider& other) override;

  private:
    void mark(hy::Collider& other, bool inside);
};
