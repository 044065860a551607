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
    keys::TruckLevelIDTraktor.add(1);
    keys::TruckLevelNumTraktor.add(1);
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
