/*
 * Runs the shared drive and frame steps for the truck and adds the ride height. Held lift keys
 * move the wheel centres through LiftTruck, and CheckLiftTruck then limits the recorded height and
 * sets the two flags that gate the next frame's keys. The suspension sound follows the presses and
 * releases of the same keys.
 */
#include "vehicles/CarControllerTruck.h"

#include "platform/core/Scene.h"
#include "vehicles/KeyController.h"
#include "vehicles/WheelDrive.h"

using wheeldrive::sourceOf;

void CarControllerTruck::onPhysicsStep() {
    driveStep();
}

void CarControllerTruck::onFrame() {
    frameStep();
    const KeyController* k = keyControllerScript;
    if (!k) return;
    const hy::Input& in = hy::input();

    // Each branch steps the way the previous one recorded, so a change of key moves one more
    // step the old way first.
    if (in.held(k->uPTruckLift) && storUpTruck && min_Bool) {
        // Raising makes the wheel centres smaller, so this key is gated by min_Bool and the
        // lowering key by max_Bool.
        LiftTruck();
        liftTruck_Bool = true;
        CheckLiftTruck();
    }
    if (in.held(k->downTruckLift) && storUpTruck && max_Bool) {
        LiftTruck();
        liftTruck_Bool = false;
        CheckLiftTruck();
    }
    // The raising sound loops until its key is released; the lowering sound plays once. Either
    // release cuts the clip and plays the closing sound.
    hy::AudioSource* sus = sourceOf(SoundSus);
    if (!sus) return;
    if (in.pressed(k->uPTruckLift)) {
        sus->clip = suspension;
        sus->play();
        sus->loop = true;
    } else if (in.released(k->uPTruckLift)) {
        sus->stop();
        sus->playOneShot(suspensionStop, 1);
    }
    if (in.pressed(k->downTruckLift)) {
        sus->clip = suspension;
        sus->play();
        sus->loop = false;
    } else if (in.released(k->downTruckLift)) {
        sus->stop();
        sus->playOneShot(suspensionStop, 1);
    }
}

void CarControllerTruck::LiftTruck() {
    float step = speedWheelCol * hy::time().delta();
    // Lowering the mount points raises the body.
    float d = liftTruck_Bool ? -step : step;
    for (hy::PhysicsWheel* w : WColForward)
        if (w) {
            w->center.y += d;
            // The last front wheel that is set supplies the recorded height; the back wheels move
            // by the same step but are not recorded.
            maxminWheel = w->center.y;
        }
    for (hy::PhysicsWheel* w : WColBack)
        if (w) w->center.y += d;
}

void CarControllerTruck::CheckLiftTruck() {
    // Must follow LiftTruck, which overwrites the height. Clamping yields the limit itself, so the
    // exact comparisons below work: with a minimum of 0.1, a height of 0.07 becomes 0.1 and
    // min_Bool turns false.
    maxminWheel = hy::clamp(maxminWheel, minWheelCol, maxWheelCol);
    min_Bool = maxminWheel != minWheelCol;
    max_Bool = maxminWheel != maxWheelCol;
}

HY_REGISTER(CarControllerTruck) {
    using C = CarControllerTruck;
    registerShared(t);
    t.field("maxWheelCol", &C::maxWheelCol)
        .field("minWheelCol", &C::minWheelCol)
        .field("speedWheelCol", &C::speedWheelCol)
        .field("maxminWheel", &C::maxminWheel)
        .field("min_Bool", &C::min_Bool)
        .field("max_Bool", &C::max_Bool)
        .field("liftTruck_Bool", &C::liftTruck_Bool)
        .field("suspension", &C::suspension)
        .field("suspensionStop", &C::suspensionStop)
        .field("storUpTruck", &C::storUpTruck)
        .handler("LiftTruck", &C::LiftTruck)
        .handler("CheckLiftTruck", &C::CheckLiftTruck);
}
