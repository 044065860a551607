#include "ads/lovinreward.h"

#include "ads/Admobads.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "progress/Keys.h"
#include "progress/LevelOutcome.h"
#include "progress/SelectScreens.h"
#include "progress/TimeDown.h"

HY_REGISTER(lovinreward) {
    t.field("rreward", &lovinreward::rreward)
        .field("notifwarn", &lovinreward::notifwarn)
        .field("status", &lovinreward::status);
    t.handler("RewardCoin", &lovinreward::RewardCoin)
        .handler("RewardTime", &lovinreward::RewardTime)
        .handler("RewardSkiip", &lovinreward::RewardSkiip)
        .handler("RewardSkiip2", &lovinreward::RewardSkiip2);
}

void lovinreward::onStart() {
    if (notifwarn) notifwarn->setActive(false);
}

void lovinreward::offer(void (lovinreward::*callback)(bool)) {
    Admobads* ads = Admobads::Instance();
    if (!ads || !ads->IsRewardVideoAvailable()) {
        say("No video is ready yet - try again in a moment");
        return;
    }
    say("");
    std::weak_ptr<int> life = life_;
    ads->ShowRewardVideo([this, life, callback](bool earned) {
        if (!life.expired()) (this->*callback)(earned);
    });
}

void lovinreward::RewardCoin() {
    offer(&lovinreward::coinreward);
}
void lovinreward::RewardTime() {
    // No video that could not bring the level back.
    if (!TimeDown::canExtend()) {
        say(TimeDown::instance ? "Too late: the level is lost" : "This level has no clock");
        return;
    }
    offer(&lovinreward::timereward);
}
void lovinreward::RewardSkiip() {
    offer(&lovinreward::skipreward);
}
void lovinreward::RewardSkiip2() {
    offer(&lovinreward::skipreward2);
}

void lovinreward::say(const std::string& text) {
    if (status) status->text = text;
}

void lovinreward::coinreward(bool earned) {
    if (!earned) return say("Video closed early - no coins");
    if (rreward) rreward->interactable = false;
    keys::Coins.add(1000);
    say("+1000 coins added");
}

void lovinreward::timereward(bool earned) {
    if (!earned) return say("Video closed early - no extra time");
    // Checked again: the level may have been lost while the video played.
    if (!TimeDown::extend(2)) return say("Too late: the level is lost");
    if (notifwarn) notifwarn->setActive(false);
    say("+2 minutes added");
}

void lovinreward::skipreward(bool earned) {
    if (!earned) return say("Video closed early - the level stays");
    skipTruckLevel();
}

void lovinreward::skipreward2(bool earned) {
    if (!earned) return say("Video closed early - the level stays");
    skipForkliftLevel();
}
