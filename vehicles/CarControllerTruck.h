#pragma once
// The truck's wheeled-vehicle controller: throttle and steering to wheel torques every
// physics step, wheel models seated and spun, engine pitch, horn, speed needle, and the
// truck's adjustable ride height.

#include "platform/audio/Audio.h"
#include "platform/physics/Physics.h"

#include <vector>

class KeyController;

class CarControllerTruck : public hy::Behaviour {
    HY_TYPE(CarControllerTruck)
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
    hy::AudioSource* audioSourceCar = nullptr;

  private:
    float starSCar = 0;

  public:
    float maxWheelCol = 0;
    float minWheelCol = 0;
    float speedWheelCol = 0;

  private:
    float maxminWheel = 0;
    bool min_Bool = true;
    bool max_Bool = true;
    bool liftTruck_Bool = true;

  public:
    hy::AudioClip suspension;
    hy::AudioClip suspensionStop;
    hy::SceneObject* SoundSus = nullptr;
    hy::AudioClip horn;
    bool keyHorn_Bool = false;
    bool storUpTruck = true;

    void onStart() override;
    void onPhysicsStep() override;
    void onFrame() override;

    void CarMove(float accel, float steer);
    void UpdateWheels();
    void SoundCar();
    WheelData SetupWheels(hy::Transform* wheel, hy::PhysicsWheel* col);
    void LiftTruck();
    void CheckLiftTruck();

    // Read access for tests and replays.
    const std::vector<WheelData>& wheelRecords() const { return wheels; }
    float throttle() const { return starSCar; }
    float frontMountHeight() const { return maxminWheel; }
    bool canRaise() const { return min_Bool; }
    bool canLower() const { return max_Bool; }
    bool liftsUp() const { return liftTruck_Bool; }
};
