#pragma once
// The crane carrier's wheeled-vehicle controller: the truck's design without the ride
// height, plus a drive block that crane mode sets so the carrier stands still.

#include "platform/audio/Audio.h"
#include "platform/physics/Physics.h"

#include <vector>

class KeyController;

class CarControllerCrane : public hy::Behaviour {
    HY_TYPE(CarControllerCrane)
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
    float maxSteer = 30;
    float maxAccel = 25;
    float maxBrake = 50;
    float braking_on_the_go = 980;
    hy::Transform* COM = nullptr;

  protected:
    std::vector<WheelData> wheels;

  private:
    float startPitch = 1;

  public:
    float minPitch = 0;
    float maxPitch = 0;
    // The crane pulls this source's pitch up while it works.
    hy::AudioSource* audioSourceCar = nullptr;

  private:
    float starSCar = 0;

  public:
    hy::SceneObject* SoundSus = nullptr;
    hy::AudioClip horn;
    bool keyHorn_Bool = false;
    // False in crane mode: the carrier does not drive.
    bool blockCarController = true;

    void onStart() override;
    void onPhysicsStep() override;
    void onFrame() override;

    void CarMove(float accel, float steer);
    void UpdateWheels();
    void SoundCar();
    WheelData SetupWheels(hy::Transform* wheel, hy::PhysicsWheel* col);

    const std::vector<WheelData>& wheelRecords() const { return wheels; }
    float throttle() const { return starSCar; }
};
