#include "vehicles/CarControllerTruck.h"

#include "platform/core/Scene.h"
#include "vehicles/KeyController.h"
#include "vehicles/WheelDrive.h"

using wheeldrive::sourceOf;
using wheeldrive::wheelsJson;

CarControllerTruck::WheelData CarControllerTruck::SetupWheels(hy::Transform* wheel, hy::PhysicsWheel* col) {
    WheelData d;
    d.wheelTransform = wheel;
    d.col = col;
    d.wheelStartPos = wheel ? wheel->localPosition() : hy::Vec3{};
    d.rotation = 0;
    return d;
}

void CarControllerTruck::onStart() {
    if (audioSourceCar) audioSourceCar->pitch = startPitch;
    if (rg && COM) rg->setCenterOfMass(COM->localPosition());
    wheels = wheeldrive::setupAll<WheelData>(
        wheelsF, WColForward, wheelsB, WColBack,
        [this](hy::Transform* w, hy::PhysicsWheel* c) { return SetupWheels(w, c); });
}

void CarControllerTruck::onPhysicsStep() {
    float accel = hy::input().axis("Vertical");
    float steer = hy::input().axis("Horizontal");
    CarMove(accel, steer);
    UpdateWheels();
}

void CarControllerTruck::CarMove(float accel, float steer) {
    wheeldrive::carMove(WColForward, WColBack, {maxSteer, maxAccel, maxBrake, braking_on_the_go},
                        keyControllerScript ? keyControllerScript->handBrake : hy::Key::None, accel, steer);
    starSCar = accel;
}

void CarControllerTruck::UpdateWheels() {
    float dt = hy::time().physicsStep();
    for (WheelData& w : wheels)
        wheeldrive::seatAndSpin(w.wheelTransform, w.col, w.wheelStartPos, w.rotation, transform(),
                                wheelRadius, wheelOffset, dt);
    wheeldrive::reportSpeed(rg);
}

void CarControllerTruck::SoundCar() {
    if (audioSourceCar)
        audioSourceCar->pitch = wheeldrive::enginePitch(audioSourceCar->pitch, starSCar != 0, minPitch,
                                                        maxPitch, hy::time().delta());
}

void CarControllerTruck::onFrame() {
    SoundCar();
    wheeldrive::reportSpeed(rg);
    const KeyController* k = keyControllerScript;
    if (!k) return;
    const hy::Input& in = hy::input();
    if (in.pressed(k->beepSound) && keyHorn_Bool)
        if (auto* s = sourceOf(SoundSus)) s->playOneShot(horn, 1);

    // Each branch steps the way the previous one recorded, so a change of key moves one more
    // step the old way first.
    if (in.held(k->uPTruckLift) && storUpTruck && min_Bool) {
        LiftTruck();
        liftTruck_Bool = true;
        CheckLiftTruck();
    }
    if (in.held(k->downTruckLift) && storUpTruck && max_Bool) {
        LiftTruck();
        liftTruck_Bool = false;
        CheckLiftTruck();
    }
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
            maxminWheel = w->center.y;
        }
    for (hy::PhysicsWheel* w : WColBack)
        if (w) w->center.y += d;
}

void CarControllerTruck::CheckLiftTruck() {
    maxminWheel = hy::clamp(maxminWheel, minWheelCol, maxWheelCol);
    min_Bool = maxminWheel != minWheelCol;
    max_Bool = maxminWheel != maxWheelCol;
}

HY_REGISTER(CarControllerTruck) {
    using C = CarControllerTruck;
    t.field("keyControllerScript", &C::keyControllerScript)
        .field("rg", &C::rg)
        .field("WColForward", &C::WColForward)
        .field("WColBack", &C::WColBack)
        .field("wheelsF", &C::wheelsF)
        .field("wheelsB", &C::wheelsB)
        .field("wheelOffset", &C::wheelOffset)
        .field("wheelRadius", &C::wheelRadius)
        .field("maxSteer", &C::maxSteer)
        .field("maxAccel", &C::maxAccel)
        .field("maxBrake", &C::maxBrake)
        .field("braking_on_the_go", &C::braking_on_the_go)
        .field("COM", &C::COM)
        .property<hy::Json>("wheels", [](const C& c) { return wheelsJson(c.wheels); })
        .field("startPitch", &C::startPitch)
        .field("minPitch", &C::minPitch)
        .field("maxPitch", &C::maxPitch)
        .field("audioSourceCar", &C::audioSourceCar)
        .field("starSCar", &C::starSCar)
        .field("maxWheelCol", &C::maxWheelCol)
        .field("minWheelCol", &C::minWheelCol)
        .field("speedWheelCol", &C::speedWheelCol)
        .field("maxminWheel", &C::maxminWheel)
        .field("min_Bool", &C::min_Bool)
        .field("max_Bool", &C::max_Bool)
        .field("liftTruck_Bool", &C::liftTruck_Bool)
        .field("suspension", &C::suspension)
        .field("suspensionStop", &C::suspensionStop)
        .field("SoundSus", &C::SoundSus)
        .field("horn", &C::horn)
        .field("keyHorn_Bool", &C::keyHorn_Bool)
        .field("storUpTruck", &C::storUpTruck)
        .handler("UpdateWheels", &C::UpdateWheels)
        .handler("SoundCar", &C::SoundCar)
        .handler("LiftTruck", &C::LiftTruck)
        .handler("CheckLiftTruck", &C::CheckLiftTruck);
}
