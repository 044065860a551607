#include "progress/SeriesLevelSelect.h"

#include "platform/core/Log.h"
#include "platform/ui/LoadingScreen.h"
#include "progress/SelectScreens.h"

#include <algorithm>

HY_REGISTER(SeriesLevelSelect) {
    t.field("levelKey", &SeriesLevelSelect::levelKey)
        .field("countKey", &SeriesLevelSelect::countKey)
        .field("sceneName", &SeriesLevelSelect::sceneName)
        .field("Locks", &SeriesLevelSelect::Locks)
        .field("openLevels", &SeriesLevelSelect::openLevels)
        .field("star1Level", &SeriesLevelSelect::star1Level)
        .field("star2Level", &SeriesLevelSelect::star2Level)
        .field("star3Level", &SeriesLevelSelect::star3Level)
        .field("bestTime", &SeriesLevelSelect::bestTime)
        .field("starKey", &SeriesLevelSelect::starKey)
        .field("minutesKey", &SeriesLevelSelect::minutesKey)
        .field("secondsKey", &SeriesLevelSelect::secondsKey)
        .field("recordBase", &SeriesLevelSelect::recordBase)
        .field("openAhead", &SeriesLevelSelect::openAhead)
        .field("temp", &SeriesLevelSelect::temp)
        .field("tempID", &SeriesLevelSelect::tempID)
        .handler("check", &SeriesLevelSelect::check)
        .handler("SelectLevel", &SeriesLevelSelect::SelectLevel)
        .handler("SelectLevelNow", &SeriesLevelSelect::SelectLevelNow);
}

bool SeriesLevelSelect::keysSet() const {
    return !levelKey.empty() && !countKey.empty();
}

void SeriesLevelSelect::onStart() {
    if (!keysSet()) {
        // A screen without its keys would write under "" and load levels at random.
        hy::log::error(std::string(typeName()) + " on " + object().name() +
                       ": levelKey and countKey must be set");
        return;
    }
    if (!startLog.empty()) hy::log::debug(startLog + std::to_string(keys::IntKey{countKey.c_str()}.get()));
    check();
    showRecords(bestTime, star1Level, star2Level, star3Level,
                RecordKeys{{starKey.c_str()}, {minutesKey.c_str()}, {secondsKey.c_str()}, recordBase});
}

void SeriesLevelSelect::check() {
    if (!keysSet()) return;
    temp = refreshLocks(Locks, keys::IntKey{countKey.c_str()});
    // The stored count stays as it is; the always-open levels only widen what is accepted.
    // A stored count below 0 (an edited store) opens nothing and indexes no lock.
    for (int i = std::max(temp, 0); i < openLevels && i < static_cast<int>(Locks.size()); ++i)
        if (Locks[i]) Locks[i]->setActive(false);
    if (openAhead > 0 || openLevels > 0) temp = std::max(temp + std::max(0, openAhead), openLevels);
}

void SeriesLevelSelect::SelectLevel(int id) {
    // Compared with the count read at the last refresh, like the other select screens.
    if (!keysSet() || id >= temp) return;
    tempID = id;
    keys::IntKey{levelKey.c_str()}.set(id);
    if (!selectLog.empty()) {
        hy::log::debug(selectLog);
        // The line above is the screen's own text; this one says what it means.
        hy::log::debug("Level select: level " + std::to_string(id + 1) + " chosen" +
                       (sceneName.empty() ? std::string() : "; loading \"" + sceneName + "\""));
    }
    if (!sceneName.empty()) hy::loadSceneWithLoadingScreen(sceneName);
}

void SeriesLevelSelect::SelectLevelNow() {
    if (!keysSet()) return;
    keys::IntKey{levelKey.c_str()}.set(tempID);
    if (selectNowReloads)
        hy::loadScene(hy::runtime().activeSceneName());
    else if (!sceneName.empty())
        hy::loadSceneWithLoadingScreen(sceneName);
}
