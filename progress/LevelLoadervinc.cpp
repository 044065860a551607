/*
 * Leaves the choice of group to showLevelGroup, with the crane index key.
 */
#include "progress/LevelLoadervinc.h"

#include "progress/LevelGroups.h"

HY_REGISTER(LevelLoadervinc) {
    t.field("Levels", &LevelLoadervinc::Levels);
}

void LevelLoadervinc::onStart() {
    showLevelGroup(Levels, keys::TruckLevelIDvinc, "LevelLoadervinc");
}
