/*
 * Reads a palette index from the preferences at start, or when the Apply handler runs, and copies
 * that palette entry into the material.
 */
#include "platform/kits/ParkingKitColorLoader.h"

#include "platform/kits/ParkingKitKeys.h"
#include "platform/prefs/Prefs.h"

#include <string>

namespace hy {

HY_REGISTER(ParkingKitColorLoader) {
    t.field("vehicleId", &ParkingKitColorLoader::vehicleId)
        .field("material", &ParkingKitColorLoader::material)
        .field("colors", &ParkingKitColorLoader::colors)
        .handler("Apply", &ParkingKitColorLoader::Apply);
}

void ParkingKitColorLoader::onStart() {
    Apply();
}

void ParkingKitColorLoader::Apply() {
    int index = prefs().getInt(parking::kColorKeyPrefix + std::to_string(vehicleId));
    // The index comes from stored data, so its range is checked first.
    if (!material || index < 0 || index >= int(colors.size())) return;
    material->color = colors[size_t(index)];
}

} // namespace hy
