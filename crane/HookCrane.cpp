#include "crane/HookCrane.h"

#include "crane/CraneController.h"
#include "platform/physics/Physics.h"

HY_REGISTER(HookCrane) {
    t.field("craneControllerScript", &HookCrane::craneControllerScript);
    t.handler("UpDownHook", &HookCrane::UpDownHook).handler("Imp", &HookCrane::Imp);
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
