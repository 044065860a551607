#include "progress/DeliveryJudge.h"

#include "platform/core/Log.h"
#include "progress/CountdownRecord.h"
#include "progress/Keys.h"
#include "progress/LevelOutcome.h"
#include "progress/TimeDown.h"

HY_REGISTER(DeliveryJudge) {
    t.field("finish", &DeliveryJudge::finish)
        .field("countdown", &DeliveryJudge::countdown)
        .field("levelKey", &DeliveryJudge::levelKey)
        .field("recordBase", &DeliveryJudge::recordBase)
        .field("starKey", &DeliveryJudge::starKey)
        .field("minutesKey", &DeliveryJudge::minutesKey)
        .field("secondsKey", &DeliveryJudge::secondsKey)
        .field("threeStars", &DeliveryJudge::threeStars)
        .field("twoStars", &DeliveryJudge::twoStars)
        .field("star1", &DeliveryJudge::star1)
        .field("star2", &DeliveryJudge::star2)
        .field("star3", &DeliveryJudge::star3)
        .field("summary", &DeliveryJudge::summary)
        .field("award", &DeliveryJudge::award)
        .field("stars_", &DeliveryJudge::stars_);
}

void DeliveryJudge::onStart() {
    if (levelKey.empty() || starKey.empty() || minutesKey.empty() || secondsKey.empty() || !finish) {
        // Records under "" or under a guessed slot would land on another series' keys.
        hy::log::error("DeliveryJudge on " + object().name() + ": finish and every key field must be set");
        // Counting as judged keeps onFrame from using a null finish and from writing records under
        // incomplete keys.
        judged_ = true;
    }
}

void DeliveryJudge::onFrame() {
    if (!judged_ && finish->activeInHierarchy()) judge();
}

void DeliveryJudge::judge() {
    judged_ = true;
    const TimeDown* clock = countdown ? countdown : TimeDown::instance;
    // A panel shown once the level is lost records nothing and shows no stars.
    if (outcome::lost()) {
        for (hy::SceneObject* star : {star1, star2, star3})
            if (star) star->setActive(false);
        return;
    }
    const int level = keys::IntKey{levelKey.c_str()}.get();
    if (level < 0) return;
    const RecordKeys records{{starKey.c_str()}, {minutesKey.c_str()}, {secondsKey.c_str()}, recordBase};
    const CountdownWin win = recordCountdownWin(timeLeft(clock), records, level, threeStars, twoStars);
    stars_ = win.stars;
    showCountdownWin(win, star1, star2, star3, summary);
    if (award) award->text = "Delivered : " + std::to_string(stars_) + (stars_ == 1 ? " star" : " stars");
}
