#include "crane/HookCrane.h"

#include "crane/CraneController.h"
#include "platform/core/Scene.h"
#include "platform/physics/Physics.h"

#include <algorithm>
#include <cmath>

HY_REGISTER(HookCrane) {
    t.field("craneControllerScript", &HookCrane::craneControllerScript);
    t.handler("UpDownHook", &HookCrane::UpDownHook).handler("Imp", &HookCrane::Imp);
}

void HookCrane::onPhysicsStep() {
    // Stowed is kinematic: nothing but its transform moves it, so without this it would hang
    // in the air where it was stowed and stop the carrier that drives into it.
    auto* body = object().get<hy::RigidBody>();
    if (body && !body->isKinematic()) return;
    hy::Transform* stow = craneControllerScript ? craneControllerScript->onHookPoint : nullptr;
    if (!body || !stow) return;
    transform().setPosition(stow->position());
    transform().setRotation(stow->rotation());
}

void HookCrane::reel() {
    // Released, the rope runs from where the hook was stowed to the length the winch holds,
    // at the winch's speed: the hook swings in under the boom head instead of leaping.
    auto* joint = object().get<hy::ConfigurableJoint>();
    if (!joint || !craneControllerScript) return;
    float want = std::max(craneControllerScript->limitHook, 0.0f);
    float step = std::max(craneControllerScript->speedHoock, 0.5f) * hy::time().physicsStep();
    float& now = joint->linearLimit.limit;
    if (now != want) now = std::fabs(want - now) <= step ? want : now + std::copysign(step, want - now);
}

void HookCrane::UpDownHook() {
    // A stowed hook has no joint: the rope length is kept and applied at the next step after release.
    if (auto* joint = object().get<hy::ConfigurableJoint>(); joint && craneControllerScript)
        joint->linearLimit = hy::SoftJointLimit{craneControllerScript->limitHook, 0, 0};
    Imp();
}

void HookCrane::Imp() {
    if (auto* f = object().get<hy::ConstantForce>()) f->force = {0, 0.01f, 0};
}
