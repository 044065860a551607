#include "ads/odulsure.h"

#include "progress/LevelOutcome.h"
#include "progress/TimeDown.h"

HY_REGISTER(odulsure) {
    t.handler("gecisac", &odulsure::gecisac)
        .handler("rewardads_show", &odulsure::rewardads_show)
        .handler("bannergizle", &odulsure::bannergizle);
}

void odulsure::rewardads_show() {
    // No video for a lost level: the minutes could not bring it back.
    if (outcome::lost()) return;
    rewardads_showImpl();
}

void odulsure::grant() {
    TimeDown::extend(2);
}
