/*
 * Leaves hiding, index checks and showing to showLevelGroup, with the tractor index key.
 */
#include "progress/LevelLoaderTraktor.h"

#include "progress/LevelGroups.h"

HY_REGISTER(LevelLoaderTraktor) {
    t.field("Levels", &LevelLoaderTraktor::Levels);
}

void LevelLoaderTraktor::onStart() {
    showLevelGroup(Levels, keys::TruckLevelIDTraktor, "LevelLoaderTraktor");
}
