/*
 * Registers the three handlers and calls skipTruckLevel once a rewarded video was completed.
 */
#include "ads/failrevard.h"

#include "progress/SelectScreens.h"

HY_REGISTER(failrevard) {
    t.handler("gecisac", &failrevard::gecisac)
        .handler("rewardads_show", &failrevard::rewardads_show)
        .handler("bannergizle", &failrevard::bannergizle);
}

void failrevard::grant() {
    skipTruckLevel();
}
