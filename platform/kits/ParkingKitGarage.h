#pragma once
// The parking kit's garage, reduced to what the game relies on: choosing a vehicle writes
// its number to the store.

#include "platform/core/Registry.h"

namespace hy {

class ParkingKitGarage : public Behaviour {
    HY_TYPE(ParkingKitGarage)
  public:
    int vehicleCount = 2; // vehicles on offer, numbered from 0
    int selected = 0;     // the vehicle shown; read from the store at start

    void onStart() override;
    // Chooses vehicle `id` (ignored outside 0 to vehicleCount - 1) and stores it.
    void SelectVehicle(int id);
    void Next();
    void Previous();
};

} // namespace hy
