#include "vehicles/WheeledController.h"

#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "vehicles/KeyController.h"
#include "vehicles/WheelDrive.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

WheeledController::WheelData WheeledController::SetupWheels(hy::Transform* wheel, hy::PhysicsWheel* col) {
    WheelData d;
    d.wheelTransform = wheel;
    d.col = col;
    // The start height is taken once, here, as the base for the model's position while its wheel
    // is off the ground.
    d.wheelStartPos = wheel ? wheel->localPosition() : hy::Vec3{};
    d.rotation = 0;
    return d;
}

void WheeledController::onStart() {
    if (audioSourceCar) audioSourceCar->pitch = startPitch;
    if (rg && COM) rg->setCenterOfMass(COM->localPosition());
    wheels = wheeldrive::setupAll<WheelData>(
        wheelsF, WColForward, wheelsB, WColBack,
        [this](hy::Transform* w, hy::PhysicsWheel* c) { return SetupWheels(w, c); });
}

void WheeledController::driveStep() {
    float accel = hy::input().axis("Vertical");
    float steer = hy::input().axis("Horizontal");
    // Steering is set first, so the models turn with this step's angle.
    CarMove(accel, steer);
    UpdateWheels();
}

void WheeledController::CarMove(float accel, float steer) {
    wheeldrive::carMove(WColForward, WColBack, {maxSteer, maxAccel, maxBrake, braking_on_the_go},
                        keyControllerScript ? keyControllerScript->handBrake : hy::Key::None, accel, steer);
    // Throttle against the motion works the service brake on every axle as well.
    float v = rg ? hy::dot(rg->velocity(), rg->transform().forward()) : 0;
    if (serviceBrake > 0 && accel * v < 0 && std::fabs(v) > 0.3f) {
        float b = serviceBrake * std::fabs(accel);
        for (const auto* list : {&WColForward, &WColBack})
            for (hy::PhysicsWheel* w : *list)
                if (w) w->brakeTorque = std::max(w->brakeTorque, b);
    }
    starSCar = accel;
    if (creepBand <= 0) return;
    // The wheels' own governor, kept for the throttle above the band.
    if (governedAtStart_.size() != WColBack.size()) {
        governedAtStart_.clear();
        for (hy::PhysicsWheel* w : WColBack)
            governedAtStart_.push_back(w ? w->governedSpeed : 0);
    }
    const bool creep = accel != 0 && std::fabs(accel) <= creepBand;
    for (size_t i = 0; i < WColBack.size(); ++i) {
        hy::PhysicsWheel* w = WColBack[i];
        if (!w) continue;
        const float own = i < governedAtStart_.size() ? governedAtStart_[i] : 0;
        w->governedSpeed = creep ? creepSpeed * std::fabs(accel) / creepBand : own;
        // The hand brake still wins: carMove has set its brake, and a braked wheel is not driven.
        if (creep && w->brakeTorque == 0) w->motorTorque = maxAccel * (accel > 0 ? 1.0f : -1.0f);
        // The governor's full torque must not linger once the throttle is let go, as a
        // player's own torque does.
        if (!creep && accel == 0 && creeping_) w->motorTorque = 0;
    }
    creeping_ = creep;
}

void WheeledController::UpdateWheels() {
    float dt = hy::time().physicsStep();
    // The records hold the front wheels first, then the back ones.
    const float front = frontWheelRadius > 0 ? frontWheelRadius : wheelRadius;
    // The index picks the radius, so WColForward must keep the size it had in onStart.
    for (size_t i = 0; i < wheels.size(); ++i) {
        WheelData& w = wheels[i];
        wheeldrive::seatAndSpin(w.wheelTransform, w.col, w.wheelStartPos, w.rotation, transform(),
                                i < WColForward.size() ? front : wheelRadius, wheelOffset, dt);
    }
    wheeldrive::reportSpeed(rg);
}

void WheeledController::SoundCar() {
    // Reverse throttle counts as driving too, since just zero means idle.
    if (audioSourceCar)
        audioSourceCar->pitch = wheeldrive::enginePitch(audioSourceCar->pitch, starSCar != 0, minPitch,
                                                        maxPitch, hy::time().delta());
}

void WheeledController::frameStep() {
    SoundCar();
    wheeldrive::reportSpeed(rg);
    const KeyController* k = keyControllerScript;
    if (k && hy::input().pressed(k->beepSound) && keyHorn_Bool)
        if (auto* s = wheeldrive::sourceOf(SoundSus)) s->playOneShot(horn, 1);
}

hy::Json wheelRecordsJson(const std::vector<WheeledController::WheelData>& wheels) {
    return wheeldrive::wheelsJson(wheels);
}
