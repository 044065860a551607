/*
 * Runs the crane completion screen: its buttons advance, repeat or leave the level, and a start
 * routine finds the manager for the helper button. Continue and Retry load the same scene, and
 * differ in whether the stored level index moves first.
 */
#include "progress/successvinc.h"

#include "platform/core/Scene.h"
#include "progress/Keys.h"
#include "progress/ParkingManager.h"

void successvinc::onStart() {
    startRoutine("Start", starting());
}

hy::Routine successvinc::starting() {
    co_await hy::endOfFrame();
    manager = ParkingManager::findJudge();
}

void successvinc::Continue() {
    // As on the tractor's screen: the count is the number of levels won, never shrinking.
    const int won = keys::TruckLevelIDvinc.get();
    keys::TruckLevelIDvinc.set(won + 1);
    // With index 1 just won and a count of 4, the index becomes 2 and the count stays 4; with a
    // count of 1 it rises to 2.
    keys::TruckLevelNumvinc.atLeast(won + 1);
    hy::loadScene(hy::runtime().activeSceneName());
}

void successvinc::Retry() {
    hy::loadScene(hy::runtime().activeSceneName());
}

void successvinc::Exit() {
    hy::loadScene(scenes::giris);
}

void successvinc::ActiveHelper() {
    // Before the start routine has finished, this passes on whatever manager the scene bound,
    // possibly null.
    ParkingManager::toggleHelper(manager);
}

HY_REGISTER(successvinc) {
    t.field("LoadingTXT", &successvinc::LoadingTXT)
        .field("manager", &successvinc::manager)
        .field("garageName", &successvinc::garageName)
        .handler("Continue", &successvinc::Continue)
        .handler("Retry", &successvinc::Retry)
        .handler("Exit", &successvinc::Exit)
        .handler("ActiveHelper", &successvinc::ActiveHelper);
}
