#pragma once
// The steps the truck's and the crane carrier's controllers share: torques from throttle,
// steering and the hand brake, the wheel models, the engine pitch and the speed needle.

#include "platform/input/Input.h"
#include "platform/physics/Physics.h"

#include <vector>

namespace wheeldrive {

struct DriveTuning {
    float maxSteer = 30;
    float maxAccel = 25;
    float maxBrake = 50;
    float brakingOnTheGo = 980;
};

// One drive step: steer the front wheels, drive or brake the back ones. `handBrake` is read
// here, in the physics step, with the key state of the frame the step runs in.
void carMove(const std::vector<hy::PhysicsWheel*>& front, const std::vector<hy::PhysicsWheel*>& back,
             const DriveTuning& tuning, hy::Key handBrake, float accel, float steer);

// Seats one wheel model on its ground contact (or hangs it below its start height) and spins
// it by the physics wheel's rpm over `dt`. `rotation` is the model's spin angle, degrees.
void seatAndSpin(hy::Transform* model, const hy::PhysicsWheel* col, hy::Vec3 startPos, float& rotation,
                 const hy::Transform& vehicle, float wheelRadius, float wheelOffset, float dt);

// The engine pitch bent toward the driving or the idle target for one frame.
float enginePitch(float pitch, bool driving, float minPitch, float maxPitch, float dt);

// The speed of `body` on the needle, over the controllers' range 0 to 29.
void reportSpeed(const hy::RigidBody* body);

} // namespace wheeldrive
