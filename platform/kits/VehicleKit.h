#pragma once
// Vehicle-physics kit: a controller that drives a body on physics wheels from the
// "Vertical" (throttle) and "Horizontal" (steering) axes, and a camera that follows a
// vehicle from behind at a third-person distance. The forklift, the tractor and the dozer
// use both.

#include "platform/audio/Audio.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"

#include <vector>

namespace hy {

class VehicleController : public Behaviour {
    HY_TYPE(VehicleController)
  public:
    RigidBody* body = nullptr;           // the vehicle's body; found on this object when unset
    std::vector<PhysicsWheel*> wheels;   // every wheel; all of them brake
    std::vector<Transform*> wheelModels; // visible models, index-matched to `wheels`
    std::vector<PhysicsWheel*> steered;  // wheels that steer (the forklift steers at the rear)
    std::vector<PhysicsWheel*> driven;   // wheels that take the motor torque
    Transform* centerOfMass = nullptr;   // marker whose local position becomes the centre of mass
    float maxSteer = 30;                 // degrees at full steering; negative for rear steering
    float motorTorque = 400;             // N·m per driven wheel at full throttle
    float brakeTorque = 1500;            // N·m per wheel when braking against the motion
    float rollingBrake = 60;             // N·m per wheel with no throttle, at least
    // With the throttle released the wheels brake for this deceleration, m/s^2 (engine
    // braking and the drive's own drag), so a released vehicle stops within a few metres.
    float rollOutDeceleration = 1.5f;
    float handBrakeTorque = 3000; // N·m per wheel while the hand brake key is held
    float maxSpeed = 12;          // m/s; the motor cuts out above it
    float reverseSpeed = 4;       // m/s; top speed backwards
    // Creep: a throttle up to creepBand asks for a speed, creepSpeed at the band's top, and
    // the driven wheels pull with full torque up to it (0: off). Wheeled vehicles only.
    float creepBand = 0;
    float creepSpeed = 1.2f;
    Key handBrake = Key::Space;
    Vec3 modelTurn;           // Euler degrees from a wheel's pose to its model's
    bool controllable = true; // false: the axes are ignored and the vehicle brakes
    // A crawler: no wheel steers; each side's wheels (by the sign of their x in the body)
    // run at their own speed, the steering slowing one side and speeding the other, so
    // standing still it turns on the spot with the sides driven against each other.
    bool tracked = false;
    float turnSpeed = 0.8f; // m/s a side gains or loses at full steering (tracked only)
    // The engine's loop: its pitch rises from minPitch at idle toward maxPitch with the
    // throttle and, more, with the speed (none: no engine sound).
    AudioSource* engineSound = nullptr;
    float minPitch = 1;
    float maxPitch = 1.5f;
    float pitchRate = 2; // 1/s: how fast the pitch follows

    // Signed speed along the body's forward axis, m/s.
    float forwardSpeed() const;
    float throttle() const { return throttle_; }
    float steering() const { return steer_; }
    // One drive step with the given throttle and steering (-1 to 1).
    void drive(float throttle, float steer);
    // Seats and spins the visible wheel models on their physics wheels.
    void updateWheelModels();
    void setControllable(bool on) { controllable = on; }

    void onStart() override;
    void onPhysicsStep() override;
    void onLateFrame() override;

  private:
    void driveTracks(bool hand);
    float rollOutBrake(const PhysicsWheel& w) const;
    float throttle_ = 0, steer_ = 0;
    std::vector<float> governedAtStart_; // each wheel's own governor, outside creep
};

class FollowCamera : public Behaviour {
    HY_TYPE(FollowCamera)
  public:
    Transform* target = nullptr;   // what the camera follows
    float thirdPersonDistance = 8; // metres behind the target
    float height = 3;              // metres above the target
    float lookHeight = 1;          // metres above the target's origin that the camera aims at
    float followRate = 5;          // 1/s: how fast the camera closes on its place; 0 snaps
    // Degrees the place is turned about the target from straight behind (positive: round
    // to the target's right), so the view can show a machine's working end from the side.
    float sideAngle = 0;
    float lookAhead = 0; // metres ahead of the target along its heading that the camera aims at
    // Degrees of turn per unit of the "Mouse X" axis (a drag on the view); 0: drags do not turn it.
    float dragTurn = 5;

    // Puts the camera at its place behind the target at once.
    void snap();
    float turned() const { return turn_; }

    void onStart() override;
    void onLateFrame() override;

  private:
    Vec3 place() const;
    Vec3 aim() const;
    Vec3 heading() const;
    float turn_ = 0; // degrees the player's drags added to sideAngle
};

} // namespace hy
