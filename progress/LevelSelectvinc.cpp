/*
 * Shows which crane levels are open and how they were finished, and stores the player's choice.
 * onStart must run first, because SelectLevel tests against the count it puts in temp; loading the
 * scene is left to others.
 */
#include "progress/LevelSelectvinc.h"

#include "platform/core/Log.h"
#include "progress/SelectScreens.h"

HY_REGISTER(LevelSelectvinc) {
    t.field("Locks", &LevelSelectvinc::Locks)
        .field("temp", &LevelSelectvinc::temp)
        .field("tempID", &LevelSelectvinc::tempID)
        .field("currentMenu", &LevelSelectvinc::currentMenu)
        .field("nextMenu", &LevelSelectvinc::nextMenu)
        .field("selectDialog", &LevelSelectvinc::selectDialog)
        .field("loading", &LevelSelectvinc::loading)
        .field("star1Level", &LevelSelectvinc::star1Level)
        .field("star2Level", &LevelSelectvinc::star2Level)
        .field("star3Level", &LevelSelectvinc::star3Level)
        .field("bestTime", &LevelSelectvinc::bestTime)
        .handler("SelectLevel", &LevelSelectvinc::SelectLevel)
        .handler("SelectLevelNow", &LevelSelectvinc::SelectLevelNow);
}

void LevelSelectvinc::onStart() {
    hy::log::debug("suanki level" + std::to_string(keys::TruckLevelNumvinc.get()));
    // One call both updates the locks and yields the count, so the picture and the test in
    // SelectLevel agree.
    temp = refreshLocks(Locks, keys::TruckLevelNumvinc);
    showRecords(bestTime, star1Level, star2Level, star3Level);
}

void LevelSelectvinc::SelectLevel(int id) {
    // The count is one past the highest open index: at 5, id 4 passes and id 5 is refused.
    if (id >= temp) return;
    tempID = id;
    keys::TruckLevelIDvinc.set(id);
}

// Stores tempID without a check of its own, relying on SelectLevel to have accepted it.
void LevelSelectvinc::SelectLevelNow() {
    keys::TruckLevelIDvinc.set(tempID);
}
