/*
 * Handles the buttons of the completion screen. Advancing reads the index of the level just won,
 * stores the next one, passes the won index to openNextLevel and reloads the active scene; truck
 * and forklift take the same path with separate keys. Pausing changes the global time scale and
 * the listener volume, which stay changed until the resume handler sets both back.
 */
#include "progress/Success.h"

#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/render/Render.h"
#include "progress/AdHooks.h"
#include "progress/Keys.h"
#include "progress/ParkingManager.h"
#include "progress/SelectScreens.h"

void Success::onStart() {
    startRoutine("Start", starting());
}

hy::Routine Success::starting() {
    co_await hy::endOfFrame();
}

void Success::Continue() {
    AdHooks::interstitial();
    // Read before the index moves, because openNextLevel is given the level that was won: at index
    // 4, 5 is stored and 4 is passed on.
    const int won = keys::TruckLevelID.get();
    keys::TruckLevelID.set(won + 1);
    openNextLevel(keys::TruckLevelNum, won);
    hy::loadScene(hy::runtime().activeSceneName());
    hy::log::debug("levelsuan" + std::to_string(keys::TruckLevelNum.get()));
}

void Success::contunieoyun2() {
    AdHooks::interstitial();
    const int won = keys::TruckLevelIDforklift.get();
    openNextLevel(keys::TruckLevelNumforklift, won);
    keys::TruckLevelIDforklift.set(won + 1);
    hy::loadScene(hy::runtime().activeSceneName());
}

// Moves index and count up by one and stops there, with no interstitial and no scene load.
void Success::levelkayit() {
    keys::TruckLevelID.add(1);
    keys::TruckLevelNum.add(1);
}

void Success::levelkayit2() {
    keys::TruckLevelNumforklift.add(1);
    keys::TruckLevelIDforklift.add(1);
}

// Leaves the stored index alone, so the reload brings back the same level.
void Success::Retry() {
    hy::loadScene(hy::runtime().activeSceneName());
}

void Success::Exit() {
    hy::loadScene(scenes::giris);
}

void Success::ActiveHelper() {
    ParkingManager::toggleHelper(manager);
}

// A scale of 0 stops scaled time; devam is the counterpart that restores time and sound to 1.
void Success::dur() {
    hy::time().setScale(0);
    hy::setListenerVolume(0);
}

void Success::devam() {
    hy::time().setScale(1);
    hy::setListenerVolume(1);
}

void Success::low() {
    hy::setQualityLevel(0);
}
void Success::med() {
    hy::setQualityLevel(1);
}
void Success::high() {
    hy::setQualityLevel(2);
}

HY_REGISTER(Success) {
    t.field("LoadingTXT", &Success::LoadingTXT)
        .field("manager", &Success::manager)
        .field("garageName", &Success::garageName)
        .handler("Continue", &Success::Continue)
        .handler("Retry", &Success::Retry)
        .handler("Exit", &Success::Exit)
        .handler("ActiveHelper", &Success::ActiveHelper)
        .handler("contunieoyun2", &Success::contunieoyun2)
        .handler("levelkayit", &Success::levelkayit)
        .handler("levelkayit2", &Success::levelkayit2)
        .handler("devam", &Success::devam)
        .handler("dur", &Success::dur)
        .handler("low", &Success::low)
        .handler("med", &Success::med)
        .handler("high", &Success::high);
}
