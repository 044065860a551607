#include "progress/SeriesCompletion.h"

#include "platform/core/Scene.h"
#include "progress/ParkingManager.h"
#include "progress/SelectScreens.h"

void SeriesCompletion::onStart() {
    startRoutine("Start", starting());
}

hy::Routine SeriesCompletion::starting() {
    co_await hy::endOfFrame();
    manager = ParkingManager::findJudge();
}

void SeriesCompletion::Continue() {
    const int won = level_->get();
    level_->set(won + 1);
    if (opening_ == Opening::WonCount)
        count_->atLeast(won + 1);
    else
        openNextLevel(*count_, won);
    hy::loadScene(hy::runtime().activeSceneName());
}

void SeriesCompletion::Retry() {
    if (retryNotice_ && LoadingTXT) LoadingTXT->text = "Loading...";
    hy::loadScene(hy::runtime().activeSceneName());
}

void SeriesCompletion::Exit() {
    hy::loadScene(scenes::giris);
}

void SeriesCompletion::ActiveHelper() {
    ParkingManager::toggleHelper(manager);
}
