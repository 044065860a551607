#pragma once
// What the truck's and the crane carrier's controllers share: their wheel, drive and engine
// fields, the wheel records, the drive step from the axes, the wheel models, the engine
// pitch, the horn and the speed needle, and the registration of all of these.

#include "platform/audio/Audio.h"
#include "platform/core/Registry.h"
#include "platform/physics/Physics.h"

#include <nlohmann/json.hpp>

#include <vector>

class KeyController;

class WheeledController : public hy::Behaviour {
  public:
    struct WheelData {
        hy::Transform* wheelTransform = nullptr;
        hy::PhysicsWheel* col = nullptr;
        hy::Vec3 wheelStartPos;
        float rotation = 0;
    };

    KeyController* keyControllerScript = nullptr;
    hy::RigidBody* rg = nullptr;
    std::vector<hy::PhysicsWheel*> WColForward;
    std::vector<hy::PhysicsWheel*> WColBack;
    std::vector<hy::Transform*> wheelsF;
    std::vector<hy::Transform*> wheelsB;
    float wheelOffset = 0.1f;
    float wheelRadius = 0.13f;
    // Seats the front wheel models when their tyres are smaller than the back ones (a farm
    // tractor); 0 seats them on wheelRadius like the back ones.
    float frontWheelRadius = 0;
    float maxSteer = 30;
    float maxAccel = 25;
    float maxBrake = 50;
    float braking_on_the_go = 980;
    // Service brake, N·m on every wheel at full throttle against the motion (0: none, the
    // back wheels' motor alone slows it).
    float serviceBrake = 0;
    // Creep: a throttle up to creepBand asks for a speed, creepSpeed at the band's top,
    // and the driven wheels pull with full torque up to it, so a small throttle moves the
    // vehicle at a walking pace whatever it weighs (0: off, the torque follows the throttle).
    float creepBand = 0;
    float creepSpeed = 1.5f;
    hy::Transform* COM = nullptr;
    float minPitch = 0;
    float maxPitch = 0;
    hy::AudioSource* audioSourceCar = nullptr;
    hy::SceneObject* SoundSus = nullptr;
    hy::AudioClip horn;
    bool keyHorn_Bool = false;

    void onStart() override;

    void CarMove(float accel, float steer);
    void UpdateWheels();
    void SoundCar();
    WheelData SetupWheels(hy::Transform* wheel, hy::PhysicsWheel* col);

    // Read access for tests and replays.
    const std::vector<WheelData>& wheelRecords() const { return wheels; }
    float throttle() const { return starSCar; }

  protected:
    // One drive step: the axes to wheel torques, then the wheel models.
    void driveStep();
    // The frame's shared part: engine pitch, speed needle, the horn on its key.
    void frameStep();

    // The shared fields and handlers, in the order scenes and replays see them.
    template <class C> static void registerShared(hy::TypeBuilder<C>& t);

    std::vector<WheelData> wheels;
    std::vector<float> governedAtStart_; // the driven wheels' own governor, outside creep
    bool creeping_ = false;              // the last drive step was a creep
    float startPitch = 1;
    float starSCar = 0;

  private:
    template <class C, class M> static M C::*as(M WheeledController::*member) { return member; }
};

hy::Json wheelRecordsJson(const std::vector<WheeledController::WheelData>& wheels);

template <class C> void WheeledController::registerShared(hy::TypeBuilder<C>& t) {
    t.field("keyControllerScript", as<C>(&WheeledController::keyControllerScript))
        .field("rg", as<C>(&WheeledController::rg))
        .field("WColForward", as<C>(&WheeledController::WColForward))
        .field("WColBack", as<C>(&WheeledController::WColBack))
        .field("wheelsF", as<C>(&WheeledController::wheelsF))
        .field("wheelsB", as<C>(&WheeledController::wheelsB))
        .field("wheelOffset", as<C>(&WheeledController::wheelOffset))
        .field("wheelRadius", as<C>(&WheeledController::wheelRadius))
        .field("frontWheelRadius", as<C>(&WheeledController::frontWheelRadius))
        .field("maxSteer", as<C>(&WheeledController::maxSteer))
        .field("maxAccel", as<C>(&WheeledController::maxAccel))
        .field("maxBrake", as<C>(&WheeledController::maxBrake))
        .field("braking_on_the_go", as<C>(&WheeledController::braking_on_the_go))
        .field("serviceBrake", as<C>(&WheeledController::serviceBrake))
        .field("creepBand", as<C>(&WheeledController::creepBand))
        .field("creepSpeed", as<C>(&WheeledController::creepSpeed))
        .field("COM", as<C>(&WheeledController::COM))
        .template property<hy::Json>("wheels", [](const C& c) { return wheelRecordsJson(c.wheels); })
        .field("startPitch", as<C>(&WheeledController::startPitch))
        .field("minPitch", as<C>(&WheeledController::minPitch))
        .field("maxPitch", as<C>(&WheeledController::maxPitch))
        .field("audioSourceCar", as<C>(&WheeledController::audioSourceCar))
        .field("starSCar", as<C>(&WheeledController::starSCar))
        .field("SoundSus", as<C>(&WheeledController::SoundSus))
        .field("horn", as<C>(&WheeledController::horn))
        .field("keyHorn_Bool", as<C>(&WheeledController::keyHorn_Bool))
        .handler("UpdateWheels", as<C>(&WheeledController::UpdateWheels))
        .handler("SoundCar", as<C>(&WheeledController::SoundCar));
}
