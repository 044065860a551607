/*
 * Keeps the chosen vehicle number in step with the preferences: start reads it, and Next and
 * Previous wrap round and go through SelectVehicle, which writes it back.
 */
#include "platform/kits/ParkingKitGarage.h"

#include "platform/kits/ParkingKitKeys.h"
#include "platform/prefs/Prefs.h"

namespace hy {

HY_REGISTER(ParkingKitGarage) {
    t.field("vehicleCount", &ParkingKitGarage::vehicleCount)
        .field("selected", &ParkingKitGarage::selected)
        .handler("SelectVehicle", &ParkingKitGarage::SelectVehicle)
        .handler("Next", &ParkingKitGarage::Next)
        .handler("Previous", &ParkingKitGarage::Previous);
}

void ParkingKitGarage::onStart() {
    selected = prefs().getInt(parking::kVehicleKey);
}

void ParkingKitGarage::SelectVehicle(int id) {
    if (id < 0 || id >= vehicleCount) return;
    selected = id;
    prefs().setInt(parking::kVehicleKey, id);
}

void ParkingKitGarage::Next() {
    if (vehicleCount > 0) SelectVehicle((selected + 1) % vehicleCount);
}

void ParkingKitGarage::Previous() {
    // Adding vehicleCount first keeps the sum from going negative: with 2 vehicles, 0 becomes (0 +
    // 2 - 1) % 2 = 1.
    if (vehicleCount > 0) SelectVehicle((selected + vehicleCount - 1) % vehicleCount);
}

} // namespace hy
