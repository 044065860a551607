/*
 * Turns each public offer into a rewarded video whose result selects one private grant method. The
 * handlers pass that method to offer, which gives the ad manager a callback; the manager calls it
 * with true or false after the video closes. A false result changes nothing.
 */
#include "ads/lovinreward.h"

#include "ads/Admobads.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "progress/Keys.h"
#include "progress/LevelOutcome.h"
#include "progress/SelectScreens.h"
#include "progress/TimeDown.h"

HY_REGISTER(lovinreward) {
    t.field("rreward", &lovinreward::rreward).field("notifwarn", &lovinreward::notifwarn);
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
    // Without an ad manager the offer is dropped silently.
    if (!ads) return;
    std::weak_ptr<int> life = life_;
    ads->ShowRewardVideo([this, life, callback](bool earned) {
        // The life check comes first, because calling the member on a destroyed object would be
        // undefined behaviour.
        if (!life.expired()) (this->*callback)(earned);
    });
}

void lovinreward::RewardCoin() {
    offer(&lovinreward::coinreward);
}
void lovinreward::RewardTime() {
    // No video for a lost level: the minutes could not bring it back.
    if (outcome::lost()) return;
    offer(&lovinreward::timereward);
}
void lovinreward::RewardSkiip() {
    offer(&lovinreward::skipreward);
}
void lovinreward::RewardSkiip2() {
    offer(&lovinreward::skipreward2);
}

void lovinreward::coinreward(bool earned) {
    if (!earned) return;
    // The button is disabled only after coins were earned, so an unfinished video leaves the offer
    // open.
    if (rreward) rreward->interactable = false;
    keys::Coins.add(1000);
}

void lovinreward::timereward(bool earned) {
    if (!earned) return;
    // Checked again: the level may have been lost while the video played.
    TimeDown::extend(2);
    if (notifwarn) notifwarn->setActive(false);
}

void lovinreward::skipreward(bool earned) {
    if (!earned) return;
    skipTruckLevel();
}

void lovinreward::skipreward2(bool earned) {
    if (!earned) return;
    skipForkliftLevel();
}
