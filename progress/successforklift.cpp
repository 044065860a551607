/*
 * Runs the forklift completion screen: a start routine looks up the manager that the helper button
 * needs, and the other buttons advance, repeat or leave the level. Levels change through the
 * stored keys, not through arguments to the scene load.
 */
#include "progress/successforklift.h"

#include "platform/core/Scene.h"
#include "progress/Keys.h"
#include "progress/ParkingManager.h"
#include "progress/SelectScreens.h"

void successforklift::onStart() {
    startRoutine("Start", starting());
}

hy::Routine successforklift::starting() {
    // The lookup waits for the end of the frame; until then manager keeps the value the scene gave
    // it.
    co_await hy::endOfFrame();
    manager = ParkingManager::findJudge();
}

void successforklift::Continue() {
    const int won = keys::TruckLevelIDforklift.get();
    // From index 2 the stored index becomes 3, while openNextLevel still gets 2. Both writes come
    // before the load, so the reloaded scene finds them done.
    keys::TruckLevelIDforklift.set(won + 1);
    openNextLevel(keys::TruckLevelNumforklift, won);
    hy::loadScene(hy::runtime().activeSceneName());
}

void successforklift::Retry() {
    if (LoadingTXT) LoadingTXT->text = "Loading...";
    hy::loadScene(hy::runtime().activeSceneName());
}

void successforklift::Exit() {
    hy::loadScene(scenes::giris);
}

void successforklift::ActiveHelper() {
    ParkingManager::toggleHelper(manager);
}

HY_REGISTER(successforklift) {
    t.field("LoadingTXT", &successforklift::LoadingTXT)
        .field("manager", &successforklift::manager)
        .field("garageName", &successforklift::garageName)
        .handler("Continue", &successforklift::Continue)
        .handler("Retry", &successforklift::Retry)
        .handler("Exit", &successforklift::Exit)
        .handler("ActiveHelper", &successforklift::ActiveHelper);
}
