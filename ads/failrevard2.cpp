#include "ads/failrevard2.h"

#include "platform/core/Scene.h"
#include "progress/Keys.h"

HY_REGISTER(failrevard2) {
    t.handler("gecisac", &failrevard2::gecisac)
        .handler("rewardads_show", &failrevard2::rewardads_show)
        .handler("bannergizle", &failrevard2::bannergizle);
}

void failrevard2::grant() {
    keys::TruckLevelNumforklift.add(1);
    keys::TruckLevelIDforklift.add(1);
    hy::loadScene(hy::runtime().activeSceneName());
}
