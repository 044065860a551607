#include "ads/odulsure.h"

#include "progress/TimeDown.h"

HY_REGISTER(odulsure) {
    t.handler("gecisac", &odulsure::gecisac)
        .handler("rewardads_show", &odulsure::rewardads_show)
        .handler("bannergizle", &odulsure::bannergizle);
}

void odulsure::grant() {
    if (TimeDown::instance) TimeDown::instance->minutes += 2;
}
