/*
 * Chooses its group by the truck series' key, not by TruckLevelIDdozer.
 */
#include "progress/LevelLoaderDozer.h"

#include "progress/LevelGroups.h"

HY_REGISTER(LevelLoaderDozer) {
    t.field("Levels", &LevelLoaderDozer::Levels);
}

void LevelLoaderDozer::onStart() {
    showLevelGroup(Levels, keys::TruckLevelID, "LevelLoaderDozer");
}
