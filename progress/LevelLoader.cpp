/*
 * Hands its groups and the crane index key to showLevelGroup at start.
 */
#include "progress/LevelLoader.h"

#include "progress/LevelGroups.h"

HY_REGISTER(LevelLoader) {
    t.field("Levels", &LevelLoader::Levels);
}

void LevelLoader::onStart() {
    showLevelGroup(Levels, keys::TruckLevelIDvinc, "LevelLoader");
}
