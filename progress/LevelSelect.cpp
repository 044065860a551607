#include "progress/LevelSelect.h"

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/ui/LoadingScreen.h"
#include "progress/SelectScreens.h"

HY_REGISTER(LevelSelect) {
    t.field("Locks", &LevelSelect::Locks)
        .field("temp", &LevelSelect::temp)
        .field("tempID", &LevelSelect::tempID)
        .field("currentMenu", &LevelSelect::currentMenu)
        .field("nextMenu", &LevelSelect::nextMenu)
        .field("selectDialog", &LevelSelect::selectDialog)
        .field("loading", &LevelSelect::loading)
        .handler("check", &LevelSelect::check)
        .handler("SelectLevel", &LevelSelect::SelectLevel)
        .handler("SelectLevelNow", &LevelSelect::SelectLevelNow);
}

void LevelSelect::onStart() {
    check();
}

void LevelSelect::check() {
    temp = refreshLocks(Locks, keys::TruckLevelNum);
}

void LevelSelect::SelectLevel(int id) {
    // Compared with the count read at the last refresh, not a fresh read.
    if (id >= temp) return;
    tempID = id;
    keys::TruckLevelID.set(id);
    hy::log::debug("asdasdasdad");
    // The line above is the menu's own text; this one says what it means.
    hy::log::debug("Level select: truck level " + std::to_string(id + 1) + " chosen; loading \"oyun\"");
    hy::loadSceneWithLoadingScreen(scenes::oyun);
}

void LevelSelect::SelectLevelNow() {
    keys::TruckLevelID.set(tempID);
    hy::loadScene(hy::runtime().activeSceneName());
}
