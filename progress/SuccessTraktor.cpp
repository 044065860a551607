#include "progress/SuccessTraktor.h"

#include "platform/core/Scene.h"
#include "progress/Keys.h"
#include "progress/ParkingManager.h"

void SuccessTraktor::onStart() {
    startRoutine("Start", starting());
}

hy::Routine SuccessTraktor::starting() {
    co_await hy::endOfFrame();
    manager = ParkingManager::findJudge();
}

void SuccessTraktor::Continue() {
    // The count is the number of levels won (the select screen opens one beyond it), so a
    // win of level i makes it at least i + 1: winning an old level again opens nothing new.
    const int won = keys::TruckLevelIDTraktor.get();
    keys::TruckLevelIDTraktor.set(won + 1);
    keys::TruckLevelNumTraktor.atLeast(won + 1);
    hy::loadScene(hy::runtime().activeSceneName());
}

void SuccessTraktor::Retry() {
    if (LoadingTXT) LoadingTXT->text = "Loading...";
    hy::loadScene(hy::runtime().activeSceneName());
}

void SuccessTraktor::Exit() {
    hy::loadScene(scenes::giris);
}

void SuccessTraktor::ActiveHelper() {
    ParkingManager::toggleHelper(manager);
}

HY_REGISTER(SuccessTraktor) {
    t.field("LoadingTXT", &SuccessTraktor::LoadingTXT)
        .field("manager", &SuccessTraktor::manager)
        .field("garageName", &SuccessTraktor::garageName)
        .handler("Continue", &SuccessTraktor::Continue)
        .handler("Retry", &SuccessTraktor::Retry)
        .handler("Exit", &SuccessTraktor::Exit)
        .handler("ActiveHelper", &SuccessTraktor::ActiveHelper);
}
