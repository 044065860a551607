#include "progress/SeriesFinish.h"

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "progress/Keys.h"
#include "progress/SelectScreens.h"
#include "progress/TimeDown.h"

#include <algorithm>
#include <cmath>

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
    if (id < 0) return;

    // The remaining time of the level's countdown; a level without one counts as no time left.
    float minutes = 0, seconds = 0;
    if (TimeDown* clock = TimeDown::instance) {
        minutes = std::max(0.0f, clock->minutes);
        seconds = std::max(0.0f, std::floor(clock->seconds));
    }
    const float left = minutes * 60 + seconds;
    stars_ = left >= threeStars ? 3 : left >= twoStars ? 2 : 1;

    const keys::ComposedIntKey star{starKey.c_str()};
    const keys::ComposedFloatKey bestM{minutesKey.c_str()}, bestS{secondsKey.c_str()};
    if (stars_ > star.get(id)) star.set(id, stars_);
    if (left > bestM.get(id) * 60 + bestS.get(id)) {
        bestM.set(id, minutes);
        bestS.set(id, seconds);
    }
    // The next level opens with the win; the count never shrinks.
    const keys::IntKey count{countKey.c_str()};
    count.set(std::max(count.get(), id + 2));

    if (star1) star1->setActive(stars_ == 1);
    if (star2) star2->setActive(stars_ == 2);
    if (star3) star3->setActive(stars_ == 3);
    if (summary)
        summary->text = "Time left " + bestTimeText(minutes, seconds) + "   Best " +
                        bestTimeText(bestM.get(id), bestS.get(id));
}

void SeriesFinish::Continue() {
    if (!keysSet()) return;
    keys::IntKey{levelKey.c_str()}.add(1);
    hy::loadScene(hy::runtime().activeSceneName());
}

void SeriesFinish::Retry() {
    if (LoadingTXT) LoadingTXT->text = "Loading...";
    hy::loadScene(hy::runtime().activeSceneName());
}

void SeriesFinish::Exit() {
    hy::loadScene(scenes::giris);
}
