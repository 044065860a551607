#include "vehicles/CarControllerCrane.h"

#include "platform/core/Scene.h"
#include "vehicles/KeyController.h"
#include "vehicles/WheelDrive.h"

using wheeldrive::sourceOf;
using wheeldrive::wheelsJson;

CarControllerCrane::WheelData CarControllerCrane::SetupWheels(hy::Transform* wheel, hy::PhysicsWheel* col) {
    WheelData d;
    d.wheelTransform = wheel;
    d.col = col;
    d.wheelStartPos = wheel ? wheel->localPosition() : hy::Vec3{};
    d.rotation = 0;
    return d;
}

void CarControllerCrane::onStart() {
    if (audioSourceCar) audioSourceCar->pitch = startPitch;
    if (rg && COM) rg->setCenterOfMass(COM->localPosition());
    wheels = wheeldrive::setupAll<WheelData>(
        wheelsF, WColForward, wheelsB, WColBack,
        [this](hy::Transform* w, hy::PhysicsWheel* c) { return SetupWheels(w, c); });
}

void CarControllerCrane::onPhysicsStep() {
    // Crane mode blocks the drive step: the wheels keep their last torques.
    if (!blockCarController) return;
    float accel = hy::input().axis("Vertical");
    float steer = hy::input().axis("Horizontal");
    CarMove(accel, steer);
    UpdateWheels();
}

void CarControllerCrane::CarMove(float accel, float steer) {
    wheeldrive::carMove(WColForward, WColBack, {maxSteer, maxAccel, maxBrake, braking_on_the_go},
                        keyControllerScript ? keyControllerScript->handBrake : hy::Key::None, accel, steer);
    starSCar = accel;
}

void CarControllerCrane::UpdateWheels() {
    float dt = hy::time().physicsStep();
    for (WheelData& w : wheels)
        wheeldrive::seatAndSpin(w.wheelTransform, w.col, w.wheelStartPos, w.rotation, transform(),
                                wheelRadius, wheelOffset, dt);
    wheeldrive::reportSpeed(rg);
}

void CarControllerCrane::SoundCar() {
    if (audioSourceCar)
        audioSourceCar->pitch = wheeldrive::enginePitch(audioSourceCar->pitch, starSCar != 0, minPitch,
                                                        maxPitch, hy::time().delta());
}

void CarControllerCrane::onFrame() {
    SoundCar();
    wheeldrive::reportSpeed(rg);
    const KeyController* k = keyControllerScript;
    if (!k) return;
    if (hy::input().pressed(k->beepSound) && keyHorn_Bool)
        if (auto* s = sourceOf(SoundSus)) s->playOneShot(horn, 1);
}

HY_REGISTER(CarControllerCrane) {
    using C = CarControllerCrane;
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
        .field("SoundSus", &C::SoundSus)
        .field("horn", &C::horn)
        .field("keyHorn_Bool", &C::keyHorn_Bool)
        .field("blockCarController", &C::blockCarController)
        .handler("UpdateWheels", &C::UpdateWheels)
        .handler("SoundCar", &C::SoundCar);
}
