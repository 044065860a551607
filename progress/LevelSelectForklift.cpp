#include "progress/LevelSelectForklift.h"

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/ui/LoadingScreen.h"
#include "progress/SelectScreens.h"

HY_REGISTER(LevelSelectForklift) {
    t.field("Locks", &LevelSelectForklift::Locks)
        .field("temp", &LevelSelectForklift::temp)
        .field("tempID", &LevelSelectForklift::tempID)
        .handler("check", &LevelSelectForklift::check)
        .handler("SelectLevel", &LevelSelectForklift::SelectLevel)
        .handler("SelectLevelNow", &LevelSelectForklift::SelectLevelNow);
}

void LevelSelectForklift::onStart() {
    check();
}

void LevelSelectForklift::check() {
    temp = refreshLocks(Locks, keys::TruckLevelNumforklift);
}

void LevelSelectForklift::SelectLevel(int id) {
    // Compared with the count read at the last refresh, not a fresh read.
    if (id >= temp) return;
    tempID = id;
    keys::TruckLevelIDforklift.set(id);
    hy::log::debug("asdasdasdad");
    // The line above is the menu's own text; this one says what it means.
    hy::log::debug("Level select: forklift level " + std::to_string(id + 1) + " chosen; loading \"oyun2\"");
    hy::loadSceneWithLoadingScreen(scenes::oyun2);
}

void LevelSelectForklift::SelectLevelNow() {
    keys::TruckLevelIDforklift.set(tempID);
    hy::loadScene(hy::runtime().activeSceneName());
}
