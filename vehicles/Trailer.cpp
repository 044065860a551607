#include "vehicles/Trailer.h"

#include "platform/core/Scene.h"
#include "vehicles/KeyController.h"
#include "vehicles/ONOFFTruckCrane.h"

namespace {
// Spin of a wheel model in degrees per rpm-second.
constexpr float kSpinFactor = 4;
} // namespace

void Trailer::onStart() {
    rotValue.assign(wCol.size(), 0.0f);
    // The marker's local offset is scaled by the trailer's own scale before it becomes the centre
    // of mass.
    if (auto* body = object().get<hy::RigidBody>(); body && centerOfMass)
        body->setCenterOfMass(hy::scale(centerOfMass->localPosition(), transform().localScale()));
}

void Trailer::onFrame() {
    float dt = hy::time().delta();
    float s = transform().localScale().y;
    if (rotValue.size() < wCol.size()) rotValue.resize(wCol.size(), 0.0f);
    for (size_t i = 0; i < wCol.size(); ++i) {
        hy::PhysicsWheel* c = wCol[i];
        if (!c) continue;
        const hy::Transform& T = c->transform();
        hy::Vec3 origin = T.pointToWorld(c->center);
        hy::Vec3 up = T.up();
        hy::Vec3 pos = origin - up * c->suspensionDistance * s;
        if (auto hit = hy::raycast(origin, -up, (c->suspensionDistance + c->radius) * s))
            pos = hit->point + up * c->radius * s;
        if (i < wTransform.size() && wTransform[i]) {
            // The roll term is left at 0: a tilt of under a degree shows nothing.
            wTransform[i]->setPosition(pos);
            wTransform[i]->setRotation(T.rotation() * hy::Quat::euler(rotValue[i], 0, 0));
        }
        rotValue[i] += c->rpm() * kSpinFactor * dt;
    }

    if (pointTrailer && pointTruck)
        dist = hy::distance(pointTrailer->transform().position(), pointTruck->transform().position());
    bool near = dist < hitchReach && key_joinTrailer_Bool;
    if (iconPoint) iconPoint->shown = near;
    onKey = near;

    const KeyController* k = keyControllerScript;
    if (!k || !hy::input().pressed(k->joinTrailer)) return;
    bool engineRuns = oNOFFTruckCraneScript && !oNOFFTruckCraneScript->startTruck_Bool;
    if (key_joinTrailer_Bool && onKey && engineRuns) {
        if (iconPoint) iconPoint->shown = false;
        key_joinTrailer_Bool = false;
        JointTrailerTruckON();
        if (soundTrailer) soundTrailer->playOneShot(soundTrailer_Clip, 1);
    } else if (!key_joinTrailer_Bool && engineRuns) {
        key_joinTrailer_Bool = true;
        JointTrailerTruckOFF();
        if (soundTrailer) soundTrailer->playOneShot(soundTrailer_Clip, 1);
    }
}

void Trailer::onPhysicsStep() {
    // Written on each step, so a wheel that leaves the ground loses its torque at once.
    for (hy::PhysicsWheel* c : wCol)
        if (c) c->motorTorque = c->isGrounded() ? motorTrailer : 0.0f;
}

// Setting the joint's partner makes the coupling; the torque set here reaches the wheels at the
// next physics step.
void Trailer::JointTrailerTruckON() {
    if (trailerJoint) trailerJoint->connectedBody = truck;
    if (standTrailer) standTrailer->transform().setLocalPosition(standTrailer_UP);
    motorTrailer = 0.01f;
}

void Trailer::JointTrailerTruckOFF() {
    // With no partner the joint ties the trailer to the world under its own motions.
    if (trailerJoint) trailerJoint->connectedBody = nullptr;
    if (standTrailer) standTrailer->transform().setLocalPosition(standTrailer_DOWN);
    motorTrailer = 0;
}

HY_REGISTER(Trailer) {
    using C = Trailer;
    t.field("keyControllerScript", &C::keyControllerScript)
        .field("oNOFFTruckCraneScript", &C::oNOFFTruckCraneScript)
        .field("wTransform", &C::wTransform)
        .field("wCol", &C::wCol)
        .field("centerOfMass", &C::centerOfMass)
        .field("hitchReach", &C::hitchReach)
        .field("motorTrailer", &C::motorTrailer)
        .field("rotValue", &C::rotValue)
        .field("iconPoint", &C::iconPoint)
        .field("pointTruck", &C::pointTruck)
        .field("pointTrailer", &C::pointTrailer)
        .field("dist", &C::dist)
        .field("onKey", &C::onKey)
        .field("key_joinTrailer_Bool", &C::key_joinTrailer_Bool)
        .field("truck", &C::truck)
        .field("trailerJoint", &C::trailerJoint)
        .field("standTrailer", &C::standTrailer)
        .field("standTrailer_UP", &C::standTrailer_UP)
        .field("standTrailer_DOWN", &C::standTrailer_DOWN)
        .field("soundTrailer", &C::soundTrailer)
        .field("soundTrailer_Clip", &C::soundTrailer_Clip)
        .handler("JointTrailerTruckON", &C::JointTrailerTruckON)
        .handler("JointTrailerTruckOFF", &C::JointTrailerTruckOFF);
}
