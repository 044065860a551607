#pragma once
// The parking judge keeps its stars and best times under the truck series' index
// "TruckLevelID". A scene of another series that uses the judge carries this script: when
// the scene starts it points "TruckLevelID" at the series' own record slot, recordBase plus
// the series' level index, so a win records under "Star" + slot and never over a truck
// level's records. The truck select screens write "TruckLevelID" before every truck scene,
// so borrowing it here leaves the truck series' own play untouched.

#include "platform/core/Registry.h"

#include <string>

class SeriesRecordSlot : public hy::Behaviour {
    HY_TYPE(SeriesRecordSlot)
  public:
    std::string levelKey; // the series' level index key ("TruckLevelIDTraktor")
    int recordBase = 20;  // slot of the series' level 0; far above the truck series' levels

    void onCreate() override;
};
