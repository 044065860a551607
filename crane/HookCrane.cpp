#include "crane/HookCrane.h"

#include "crane/CraneController.h"
#include "platform/physics/Physics.h"

HY_REGISTER(HookCrane) {
    t.field("craneControllerScript", &HookCrane::craneControllerScript);
    t.handler("UpDownHook", &HookCrane::UpDownHook).handler("Imp", &HookCrane::Imp);
}

void HookCrane::onPhysicsStep() {
    // Stowed is kinematic: nothing but its transform moves it, so without this it would hang
    // in the air where it was stowed and stop the carrier that drives into it.
    auto* body = object().get<hy::RigidBody>();
    hy::Transform* stow = craneControllerScript ? craneControllerScript->onHookPoint : nullptr;
    if (!body || !body->isKinematic() || !stow) return;
    transform().setPosition(stow->position());
    transform().setRotation(stow->rotation());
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
