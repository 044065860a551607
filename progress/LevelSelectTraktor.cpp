/*
 * Shows which tractor levels are open and how they were finished, and stores the player's choice.
 * onStart fills temp with the unlocked count, which SelectLevel then tests against; neither select
 * method loads a scene.
 */
#include "progress/LevelSelectTraktor.h"

#include "platform/core/Log.h"
#include "progress/SelectScreens.h"

HY_REGISTER(LevelSelectTraktor) {
    t.field("Locks", &LevelSelectTraktor::Locks)
        .field("temp", &LevelSelectTraktor::temp)
        .field("tempID", &LevelSelectTraktor::tempID)
        .field("currentMenu", &LevelSelectTraktor::currentMenu)
        .field("nextMenu", &LevelSelectTraktor::nextMenu)
        .field("selectDialog", &LevelSelectTraktor::selectDialog)
        .field("loading", &LevelSelectTraktor::loading)
        .field("star1Level", &LevelSelectTraktor::star1Level)
        .field("star2Level", &LevelSelectTraktor::star2Level)
        .field("star3Level", &LevelSelectTraktor::star3Level)
        .field("bestTime", &LevelSelectTraktor::bestTime)
        .handler("SelectLevel", &LevelSelectTraktor::SelectLevel)
        .handler("SelectLevelNow", &LevelSelectTraktor::SelectLevelNow);
}

void LevelSelectTraktor::onStart() {
    hy::log::debug("suanki level" + std::to_string(keys::TruckLevelNumTraktor.get()));
    // The count is read only here, so a level unlocked later stays refused until the screen starts
    // again.
    temp = refreshLocks(Locks, keys::TruckLevelNumTraktor);
    showRecords(bestTime, star1Level, star2Level, star3Level);
}

void LevelSelectTraktor::SelectLevel(int id) {
    // With temp at 1 only level 0 passes; a refused id leaves the earlier choice in place.
    if (id >= temp) return;
    tempID = id;
    keys::TruckLevelIDTraktor.set(id);
}

// Writes the last accepted index again, which matters if the key has changed since SelectLevel.
void LevelSelectTraktor::SelectLevelNow() {
    keys::TruckLevelIDTraktor.set(tempID);
}
