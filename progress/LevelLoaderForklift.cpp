/*
 * Leaves hiding, index checks and showing to showLevelGroup, with the forklift index key.
 */
#include "progress/LevelLoaderForklift.h"

#include "progress/LevelGroups.h"

HY_REGISTER(LevelLoaderForklift) {
    t.field("Levels", &LevelLoaderForklift::Levels);
}

void LevelLoaderForklift::onStart() {
    showLevelGroup(Levels, keys::TruckLevelIDforklift, "LevelLoaderForklift");
}
