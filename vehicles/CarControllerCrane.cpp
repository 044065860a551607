#include "vehicles/CarControllerCrane.h"

#include "platform/core/Scene.h"
#include "vehicles/KeyController.h"

void CarControllerCrane::onPhysicsStep() {
    // Crane mode blocks the drive step: the wheels keep their last torques.
    if (!blockCarController) return;
    driveStep();
}

void CarControllerCrane::onFrame() {
    frameStep();
}

HY_REGISTER(CarControllerCrane) {
    using C = CarControllerCrane;
    registerShared(t);
    t.field("blockCarController", &C::blockCarController);
}
