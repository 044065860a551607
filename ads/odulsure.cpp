#include "ads/odulsure.h"

#include "progress/TimeDown.h"

HY_REGISTER(odulsure) {
    t.handler("gecisac", &odulsure::gecisac)
        .handler("rewardads_show", &odulsure::rewardads_show)
        .handler("bannergizle", &odulsure::bannergizle);
}

void odulsure::rewardads_show() {
    // A video only where its minutes would count: a running level, or one its clock lost.
    if (!TimeDown::canExtend()) return;
    rewardads_showImpl();
}

void odulsure::grant() {
    TimeDown::extend(2);
}
