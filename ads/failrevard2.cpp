/*
 * Registers the three handlers and calls skipForkliftLevel once a rewarded video was completed.
 */
#include "ads/failrevard2.h"

#include "progress/SelectScreens.h"

HY_REGISTER(failrevard2) {
    t.handler("gecisac", &failrevard2::gecisac)
        .handler("rewardads_show", &failrevard2::rewardads_show)
        .handler("bannergizle", &failrevard2::bannergizle);
}

void failrevard2::grant() {
    skipForkliftLevel();
}
