#include "platform/kits/VehicleKit.h"

#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/kits/CameraClearance.h"

#include <algorithm>
#include <cmath>

namespace hy {

namespace {
bool contains(const std::vector<PhysicsWheel*>& list, const PhysicsWheel* w) {
    return std::find(list.begin(), list.end(), w) != list.end();
}
} // namespace

float VehicleController::forwardSpeed() const {
    if (!body) return 0;
    return dot(body->velocity(), body->transform().forward());
}

void VehicleController::onStart() {
    if (!body) body = object().get<RigidBody>();
    if (engineSound) engineSound->pitch = minPitch;
    if (body && centerOfMass) body->setCenterOfMass(centerOfMass->localPosition());
    governedAtStart_.clear();
    for (PhysicsWheel* w : wheels)
        governedAtStart_.push_back(w ? w->governedSpeed : 0);
}

void VehicleController::drive(float throttle, float steer) {
    throttle_ = clamp(throttle, -1.0f, 1.0f);
    steer_ = clamp(steer, -1.0f, 1.0f);
    bool hand = input().held(handBrake);
    if (tracked) {
        driveTracks(hand);
        return;
    }
    float v = forwardSpeed();

    // Throttle against the motion brakes first; the motor takes over once nearly stopped.
    bool against = (throttle_ > 0 && v < -0.5f) || (throttle_ < 0 && v > 0.5f);
    bool tooFast = (throttle_ > 0 && v > maxSpeed) || (throttle_ < 0 && -v > reverseSpeed);
    const bool creep = creepBand > 0 && throttle_ != 0 && std::fabs(throttle_) <= creepBand;

    for (PhysicsWheel* w : steered)
        if (w) w->steerAngle = maxSteer * steer_;
    for (size_t i = 0; i < wheels.size(); ++i) {
        PhysicsWheel* w = wheels[i];
        if (!w) continue;
        bool isDriven = contains(driven, w);
        float motor = 0, brake = 0;
        if (hand) {
            brake = handBrakeTorque;
        } else if (throttle_ == 0) {
            brake = rollOutBrake(*w);
        } else if (against) {
            brake = brakeTorque * std::fabs(throttle_);
        } else if (isDriven && !tooFast) {
            motor = creep ? (throttle_ > 0 ? motorTorque : -motorTorque) : motorTorque * throttle_;
        }
        if (creepBand > 0) {
            const float own = i < governedAtStart_.size() ? governedAtStart_[i] : 0;
            w->governedSpeed = creep ? creepSpeed * std::fabs(throttle_) / creepBand : own;
        }
        w->motorTorque = motor;
        w->brakeTorque = brake;
    }
}

float VehicleController::rollOutBrake(const PhysicsWheel& w) const {
    // Shared by all wheels, whatever the vehicle weighs.
    float share = body ? body->mass * std::max(rollOutDeceleration, 0.0f) / float(wheels.size()) : 0;
    return std::max(rollingBrake, share * w.radius);
}

void VehicleController::driveTracks(bool hand) {
    // Backing up, the steering turns the nose the way a car's does.
    float turn = (throttle_ < 0 ? -steer_ : steer_) * turnSpeed;
    float cruise = throttle_ * (throttle_ >= 0 ? maxSpeed : reverseSpeed);
    // Turning keeps the sides' difference and gives up speed: the outer side at its top
    // speed, the inner one slower, so a full turn is as quick at speed as standing.
    float hi = cruise + std::fabs(turn), lo = cruise - std::fabs(turn);
    if (hi > maxSpeed) cruise -= hi - maxSpeed;
    if (lo < -reverseSpeed) cruise += -reverseSpeed - lo;
    Vec3 fwd = body ? body->transform().forward() : Vec3::forward();
    // Turning right (clockwise from above) runs the left side faster.
    float targetL = clamp(cruise + turn, -reverseSpeed, maxSpeed);
    float targetR = clamp(cruise - turn, -reverseSpeed, maxSpeed);
    // Each side's torque in the ratio of its speed to the faster side's, so a loaded
    // machine that reaches neither speed still turns.
    float faster = std::max(std::fabs(targetL), std::fabs(targetR));
    auto isLeft = [&](const PhysicsWheel& w) {
        return body && body->transform().pointToLocal(w.transform().position()).x < 0;
    };
    auto groundSpeed = [&](const PhysicsWheel& w) {
        return body ? dot(body->pointVelocity(w.transform().position()), fwd) : 0.0f;
    };
    // The sides' speeds (every wheel of a side runs at the side's speed).
    float vL = 0, vR = 0;
    int nL = 0, nR = 0;
    for (PhysicsWheel* w : wheels) {
        if (!w) continue;
        if (isLeft(*w))
            vL += groundSpeed(*w), ++nL;
        else
            vR += groundSpeed(*w), ++nR;
    }
    vL = nL ? vL / float(nL) : 0;
    vR = nR ? vR / float(nR) : 0;
    // Both sides held to the difference asked for, scaled to the speed the machine makes:
    // an uneven load on the blade does not swing it off its line.
    float sum = targetL + targetR;
    float made = std::fabs(sum) > 0.01f ? clamp((vL + vR) / sum, 0.0f, 1.0f) : 1.0f;
    float drift = (vL - vR) - (targetL - targetR) * made;
    float hold = motorTorque * clamp(drift / 0.2f, -1.0f, 1.0f);
    for (PhysicsWheel* w : wheels) {
        if (!w) continue;
        w->steerAngle = 0;
        bool left = isLeft(*w);
        float target = left ? targetL : targetR;
        float v = groundSpeed(*w);
        float motor = 0, brake = 0;
        w->governedSpeed = 0;
        if (hand) {
            brake = handBrakeTorque;
        } else if (std::fabs(target) < 0.01f) {
            brake = rollOutBrake(*w);
        } else if (v * target > 0 && std::fabs(v) > std::fabs(target)) {
            // The inner side dragged along faster than it should run: hold it back, the
            // harder the further over, as a hydrostatic drive does.
            float over = std::fabs(v) - std::fabs(target);
            brake = brakeTorque * std::min(over / 0.5f, 1.0f);
        } else if (contains(driven, w)) {
            motor = clamp(motorTorque * target / faster + (left ? -hold : hold), -motorTorque, motorTorque);
            w->governedSpeed = std::fabs(target);
        }
        w->motorTorque = motor;
        w->brakeTorque = brake;
    }
}

void VehicleController::onPhysicsStep() {
    if (controllable)
        drive(input().axis("Vertical"), input().axis("Horizontal"));
    else
        drive(0, 0);
}

void VehicleController::updateWheelModels() {
    Quat turn = Quat::euler(modelTurn);
    size_t n = std::min(wheels.size(), wheelModels.size());
    for (size_t i = 0; i < n; ++i) {
        if (!wheels[i] || !wheelModels[i]) continue;
        Vec3 p;
        Quat r;
        wheels[i]->worldPose(p, r);
        wheelModels[i]->setPose(p, r * turn);
    }
}

void VehicleController::onLateFrame() {
    updateWheelModels();
    float dt = time().delta();
    if (!engineSound || dt <= 0) return;
    float top = forwardSpeed() >= 0 ? maxSpeed : reverseSpeed;
    float run = top > 0 ? std::fabs(forwardSpeed()) / top : 0;
    float load = clamp(0.35f * std::fabs(throttle_) + 0.65f * run, 0.0f, 1.0f);
    float target = minPitch + (maxPitch - minPitch) * load;
    engineSound->pitch += (target - engineSound->pitch) * (1 - std::exp(-pitchRate * dt));
}

Vec3 FollowCamera::heading() const {
    // Level with the ground whatever the body's pitch.
    Vec3 fwd = target->forward();
    fwd.y = 0;
    if (fwd.lengthSquared() < 1e-8f) fwd = Vec3::forward();
    return fwd.normalized();
}

Vec3 FollowCamera::aim() const {
    return target->position() + Vec3::up() * lookHeight + heading() * lookAhead;
}

Vec3 FollowCamera::place() const {
    // Behind the target, turned about it by the side angle and the player's drags.
    Vec3 back = Quat::euler(0, sideAngle + turn_, 0) * (heading() * -thirdPersonDistance);
    return target->position() + back + Vec3::up() * height;
}

void FollowCamera::snap() {
    if (!target) return;
    // No ray here: a ray at start builds the physics world's bodies before the scene has
    // finished starting, which changes the run. The next frame pulls the eye in.
    transform().setPosition(place());
    transform().lookAt(aim());
}

void FollowCamera::onStart() {
    snap();
}

void FollowCamera::onLateFrame() {
    if (!target) return;
    turn_ += input().axis("Mouse X") * dragTurn;
    Vec3 goal = place();
    float dt = time().delta();
    Vec3 p = followRate <= 0 ? goal : lerp(transform().position(), goal, 1 - std::exp(-followRate * dt));
    // Never under the ground or inside a body between the camera and what it aims at.
    transform().setPosition(clearEye(aim(), p, machineOf(target)));
    transform().lookAt(aim());
}

HY_REGISTER(VehicleController) {
    t.field("body", &VehicleController::body)
        .field("wheels", &VehicleController::wheels)
        .field("wheelModels", &VehicleController::wheelModels)
        .field("steered", &VehicleController::steered)
        .field("driven", &VehicleController::driven)
        .field("centerOfMass", &VehicleController::centerOfMass)
        .field("maxSteer", &VehicleController::maxSteer)
        .field("motorTorque", &VehicleController::motorTorque)
        .field("brakeTorque", &VehicleController::brakeTorque)
        .field("creepBand", &VehicleController::creepBand)
        .field("creepSpeed", &VehicleController::creepSpeed)
        .field("rollingBrake", &VehicleController::rollingBrake)
        .field("rollOutDeceleration", &VehicleController::rollOutDeceleration)
        .field("handBrakeTorque", &VehicleController::handBrakeTorque)
        .field("maxSpeed", &VehicleController::maxSpeed)
        .field("reverseSpeed", &VehicleController::reverseSpeed)
        .field("handBrake", &VehicleController::handBrake)
        .field("modelTurn", &VehicleController::modelTurn)
        .field("controllable", &VehicleController::controllable)
        .field("tracked", &VehicleController::tracked)
        .field("turnSpeed", &VehicleController::turnSpeed)
        .field("engineSound", &VehicleController::engineSound)
        .field("minPitch", &VehicleController::minPitch)
        .field("maxPitch", &VehicleController::maxPitch)
        .field("pitchRate", &VehicleController::pitchRate)
        .property<float>("forwardSpeed", [](const VehicleController& c) { return c.forwardSpeed(); })
        .property<float>("throttle", [](const VehicleController& c) { return c.throttle(); })
        .property<float>("steering", [](const VehicleController& c) { return c.steering(); })
        .handler("updateWheelModels", &VehicleController::updateWheelModels)
        .handler("setControllable", &VehicleController::setControllable);
}

HY_REGISTER(FollowCamera) {
    t.field("target", &FollowCamera::target)
        .field("thirdPersonDistance", &FollowCamera::thirdPersonDistance)
        .field("height", &FollowCamera::height)
        .field("lookHeight", &FollowCamera::lookHeight)
        .field("followRate", &FollowCamera::followRate)
        .field("sideAngle", &FollowCamera::sideAngle)
        .field("lookAhead", &FollowCamera::lookAhead)
        .field("dragTurn", &FollowCamera::dragTurn)
        .handler("snap", &FollowCamera::snap);
}

} // namespace hy
