#pragma once
// The parking kit's colour loader: when it starts, paints its material with the colour
// stored for its vehicle ("TruckColor" followed by the vehicle id).

#include "platform/core/Registry.h"
#include "platform/render/Render.h"

#include <vector>

namespace hy {

class ParkingKitColorLoader : public Behaviour {
    HY_TYPE(ParkingKitColorLoader)
  public:
    int vehicleId = 0;
    Material* material = nullptr; // the vehicle's paint
    std::vector<Color> colors;    // the colour behind each stored index

    void onStart() override;
    // Paints with the stored colour; an index outside `colors` leaves the paint as it is.
    void Apply();
};

} // namespace hy
