/*
 * Turns throttle, steering and hand brake into wheel torques, then places and spins the wheel
 * models from the physics wheels' state. The functions keep no state of their own: the spin angle
 * and the pitch belong to the caller, which passes them in again on each call.
 */
#include "vehicles/WheelDrive.h"

#include "vehicles/UISpeedTractor.h"

#include <cmath>

namespace wheeldrive {

void carMove(const std::vector<hy::PhysicsWheel*>& front, const std::vector<hy::PhysicsWheel*>& back,
             const DriveTuning& tuning, hy::Key handBrake, float accel, float steer) {
    for (hy::PhysicsWheel* w : front)
        if (w) w->steerAngle = tuning.maxSteer * steer;
    for (hy::PhysicsWheel* w : back) {
        if (!w) continue;
        if (accel != 0) {
            w->brakeTorque = 0;
            w->motorTorque = tuning.maxAccel * accel;
        } else {
            // Rolling to a stop: the motor torque of the last step stays as it was.
            w->brakeTorque = tuning.brakingOnTheGo;
        }
    }
    // This comes after the throttle branch so that a held hand brake replaces the brake torque set
    // there.
    const hy::Input& in = hy::input();
    if (in.held(handBrake)) {
        for (hy::PhysicsWheel* w : back)
            if (w) w->brakeTorque = tuning.maxBrake;
    } else if (in.released(handBrake)) {
        for (hy::PhysicsWheel* w : back)
            if (w) {
                w->brakeTorque = 0;
                // With no throttle this also clears the motor torque left from earlier driving.
                w->motorTorque = tuning.maxAccel * accel;
            }
    }
}

void seatAndSpin(hy::Transform* model, const hy::PhysicsWheel* col, hy::Vec3 startPos, float& rotation,
                 const hy::Transform& vehicle, float wheelRadius, float wheelOffset, float dt) {
    if (!model || !col) return;
    hy::Vec3 p = model->localPosition();
    float newY = startPos.y - wheelOffset;
    if (col->isGrounded())
        if (auto hit = col->groundHit()) {
            // Height of the model above the contact along the vehicle's up, less the radius: 0.20
            // up with radius 0.13 gives 0.07, so the model drops by 0.07.
            float h = hy::dot(model->position() - hit->point, vehicle.up()) - wheelRadius;
            newY = p.y - h;
        }
    model->setLocalPosition({p.x, newY, p.z});
    float r = rotation + dt * col->rpm() * 360.0f / 60.0f;
    // Rounding down keeps the angle from 0 up to 360 in reverse too: 362 becomes 2, and -10
    // becomes 350.
    rotation = r - std::floor(r / 360.0f) * 360.0f;
    model->setLocalRotation(hy::Quat::euler(rotation, col->steerAngle, 90));
}

float enginePitch(float pitch, bool driving, float minPitch, float maxPitch, float dt) {
    return driving ? hy::lerp(pitch, maxPitch, dt * 0.8f) : hy::lerp(pitch, minPitch, dt * 1.5f);
}

void reportSpeed(const hy::RigidBody* body) {
    if (body) UISpeedTractor::ShowSpeed(body->velocity().length(), 0, 29);
}

} // namespace wheeldrive
