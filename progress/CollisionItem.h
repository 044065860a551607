#pragma once
// An obstacle: each hit by the player's vehicle counts once per 3 seconds; the fourth
// counted hit loses the level.

#include "platform/core/Registry.h"

class ParkingManager;

class CollisionItem : public hy::Behaviour {
    HY_TYPE(CollisionItem)
  public:
    ParkingManager* triggerManager = nullptr; // found at start

    void onStart() override;
    void onContactStart(hy::SceneObject& other) override;

  protected:
    bool CanCollid = false; // true during the pause after a counted hit
    // What a kind of obstacle adds to a counted hit (the car's alarm).
    virtual void onCountedHit() {}
    hy::Routine CanCollids();
};
