#include "ads/failrevard.h"

#include "progress/SelectScreens.h"

// The same placement under the forklift series' name; its name says which series it skips.
// Registered first, so that the class's own name is the one code that adds it by class gets.
static const bool hy_registered_failrevard2 =
    hy::registerType<failrevard>("failrevard2", &failrevard::hyRegister);

HY_REGISTER(failrevard) {
    t.handler("gecisac", &failrevard::gecisac)
        .handler("rewardads_show", &failrevard::rewardads_show)
        .handler("bannergizle", &failrevard::bannergizle);
}

bool failrevard::forklift() const {
    return typeName() == "failrevard2";
}

void failrevard::grant() {
    if (forklift())
        skipForkliftLevel();
    else
        skipTruckLevel();
}
