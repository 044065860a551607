#include "ads/failrevard.h"

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "progress/Keys.h"

HY_REGISTER(failrevard) {
    t.handler("gecisac", &failrevard::gecisac)
        .handler("rewardads_show", &failrevard::rewardads_show)
        .handler("bannergizle", &failrevard::bannergizle);
}

void failrevard::grant() {
    keys::TruckLevelID.add(1);
    keys::TruckLevelNum.add(1);
    hy::loadScene(hy::runtime().activeSceneName());
    hy::log::debug("levelsuan" + std::to_string(keys::TruckLevelNum.get()));
}
