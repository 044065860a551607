#include "ads/odulsure.h"

#include "platform/ui/Ui.h"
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

void odulsure::onFrame() {
    if (auto* b = object().get<hy::Button>()) b->interactable = TimeDown::canExtend();
}

void odulsure::grant() {
    TimeDown::extend(2);
}
