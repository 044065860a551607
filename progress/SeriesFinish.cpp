/*
 * Treats its own start as the win of the current level: it saves the result, opens the next level
 * and shows the stars. The store keys come from fields, so the same code serves several series,
 * and all five must be filled before anything is written. Continue, Retry and Exit then choose the
 * next scene load.
 */
#include "progress/SeriesFinish.h"

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "progress/CountdownRecord.h"
#include "progress/Keys.h"
#include "progress/TimeDown.h"

HY_REGISTER(SeriesFinish) {
    t.field("levelKey", &SeriesFinish::levelKey)
        .field("countKey", &SeriesFinish::countKey)
        .field("starKey", &SeriesFinish::starKey)
        .field("minutesKey", &SeriesFinish::minutesKey)
        .field("secondsKey", &SeriesFinish::secondsKey)
        .field("threeStars", &SeriesFinish::threeStars)
        .field("twoStars", &SeriesFinish::twoStars)
        .field("LoadingTXT", &SeriesFinish::LoadingTXT)
        .field("star1", &SeriesFinish::star1)
        .field("star2", &SeriesFinish::star2)
        .field("star3", &SeriesFinish::star3)
        .field("summary", &SeriesFinish::summary)
        .field("stars_", &SeriesFinish::stars_)
        .handler("Continue", &SeriesFinish::Continue)
        .handler("Retry", &SeriesFinish::Retry)
        .handler("Exit", &SeriesFinish::Exit);
}

bool SeriesFinish::keysSet() const {
    return !levelKey.empty() && !countKey.empty() && !starKey.empty() && !minutesKey.empty() &&
           !secondsKey.empty();
}

void SeriesFinish::onStart() {
    if (!keysSet()) {
        // Records under "" would land on another series' keys.
        hy::log::error("SeriesFinish on " + object().name() + ": every key field must be set");
        return;
    }
    const int id = keys::IntKey{levelKey.c_str()}.get();
    // A negative level number has no record, so nothing is saved, opened or shown.
    if (id < 0) return;

    // A level without a countdown counts as won with no time left.
    const RecordKeys records{{starKey.c_str()}, {minutesKey.c_str()}, {secondsKey.c_str()}};
    // The result is kept because stars_ and the panel below both use it.
    const CountdownWin win =
        recordCountdownWin(timeLeft(TimeDown::instance), records, id, threeStars, twoStars);
    stars_ = win.stars;
    // The next level opens with the win; the count never shrinks.
    keys::IntKey{countKey.c_str()}.atLeast(id + 2);
    showCountdownWin(win, star1, star2, star3, summary);
}

void SeriesFinish::Continue() {
    // With a key missing, Continue neither moves the level nor reloads.
    if (!keysSet()) return;
    keys::IntKey{levelKey.c_str()}.add(1);
    hy::loadScene(hy::runtime().activeSceneName());
}

void SeriesFinish::Retry() {
    if (LoadingTXT) LoadingTXT->text = "Loading...";
    // The level key is left alone, so the reload keeps the same level number.
    hy::loadScene(hy::runtime().activeSceneName());
}

void SeriesFinish::Exit() {
    hy::loadScene(scenes::giris);
}
