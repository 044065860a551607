// Placeholder until the Bullet world lands: the components exist and register, nothing moves.

#include "platform/physics/Physics.h"

namespace hy {

// The header only declares these nested types, while each component holds its own through a
// unique_ptr. They must be complete before the defaulted destructors below, because deleting an
// incomplete type does not compile. The defaulted constructors leave the pointers null, so impl()
// returns null on each of these components.
struct RigidBody::Impl {};
struct Collider::Impl {};
struct PhysicsWheel::Impl {};
struct ConfigurableJoint::Impl {};
struct FixedJoint::Impl {};

RigidBody::RigidBody() = default;
RigidBody::~RigidBody() = default;
void RigidBody::setKinematic(bool on) { kinematic_ = on; }
// The flag is what tells a chosen centre from an unset one, so passing the zero vector still
// counts as a choice. Nothing in the class clears the flag again.
void RigidBody::setCenterOfMass(Vec3 c) {
    com_ = c;
    comSet_ = true;
}
// Reads give zero whatever was set, because the setters and force calls below drop their
// arguments. A caller that sets a velocity and reads it back gets zero.
Vec3 RigidBody::velocity() const { return {}; }
void RigidBody::setVelocity(Vec3) {}
Vec3 RigidBody::angularVelocity() const { return {}; }
void RigidBody::setAngularVelocity(Vec3) {}
Vec3 RigidBody::pointVelocity(Vec3) const { return {}; }
void RigidBody::addForce(Vec3, ForceMode) {}
void RigidBody::addForceAtPosition(Vec3, Vec3, ForceMode) {}
void RigidBody::addTorque(Vec3, ForceMode) {}
void RigidBody::wakeUp() {}
void RigidBody::onLiveChanged(bool) {}
void RigidBody::onDestroyed() {}

Collider::Collider() = default;
Collider::~Collider() = default;
// Looked up afresh on each call and not cached, so the answer follows the object when it is moved
// under another parent.
RigidBody* Collider::attachedBody() const { return object().getInParents<RigidBody>(); }
void Collider::onLiveChanged(bool) {}
void Collider::onDestroyed() {}

PhysicsWheel::PhysicsWheel() = default;
PhysicsWheel::~PhysicsWheel() = default;
float PhysicsWheel::rpm() const { return 0; }
bool PhysicsWheel::isGrounded() const { return false; }
std::optional<WheelHit> PhysicsWheel::groundHit() const { return std::nullopt; }
// With no suspension travel, steer or spin worked out here, the wheel object's own pose is the
// answer. Both outputs are written on each call, so the caller need not set them first.
void PhysicsWheel::worldPose(Vec3& p, Quat& r) const {
    p = transform().position();
    r = transform().rotation();
}
RigidBody* PhysicsWheel::body() const { return object().getInParents<RigidBody>(); }
void PhysicsWheel::onLiveChanged(bool) {}
void PhysicsWheel::onDestroyed() {}

ConfigurableJoint::ConfigurableJoint() = default;
ConfigurableJoint::~ConfigurableJoint() = default;
void ConfigurableJoint::onLiveChanged(bool) {}
void ConfigurableJoint::onDestroyed() {}
FixedJoint::FixedJoint() = default;
FixedJoint::~FixedJoint() = default;
void FixedJoint::onLiveChanged(bool) {}
void FixedJoint::onDestroyed() {}

std::optional<RaycastHit> raycast(Vec3, Vec3, float, bool) { return std::nullopt; }

// An empty string means success and any other result is the error text. Keys that are left out
// keep the value v already had: reading {"limit": 2} into a limit with bounciness 0.5 gives limit
// 2 and bounciness 0.5. An empty object succeeds and changes nothing.
std::string ValueTraits<SoftJointLimit>::read(const Json& j, SoftJointLimit& v, const ResolveContext& ctx) {
    if (!j.is_object()) return "expected " + kind() + ", found " + describeJson(j);
    // Values go into a copy that is assigned to v only after the last key has passed, so a bad key
    // halfway through leaves v untouched.
    SoftJointLimit r = v;
    for (auto& [k, val] : j.items()) {
        // A key outside the three gives a null pointer and fails the whole read, so a misspelt
        // name is reported and not passed over.
        float* f = k == "limit" ? &r.limit : k == "bounciness" ? &r.bounciness : k == "contactDistance" ? &r.contactDistance : nullptr;
        if (!f || !val.is_number()) return "expected " + kind() + ", found " + describeJson(j);
        *f = val.get<float>();
    }
    v = r;
    return {};
}

// isKinematic and centerOfMass go through their setters and not straight to the fields, so reading
// a centre also marks it as set. velocity has only a getter, which makes it a value to look at and
// not one to load.
HY_REGISTER(RigidBody) {
    t.field("mass", &RigidBody::mass)
        .field("drag", &RigidBody::drag)
        .field("angularDrag", &RigidBody::angularDrag)
        .field("useGravity", &RigidBody::useGravity)
        .field("frozen", &RigidBody::frozen)
        .property<bool>("isKinematic", [](const RigidBody& b) { return b.isKinematic(); },
                        [](RigidBody& b, const bool& v) { b.setKinematic(v); })
        .property<Vec3>("centerOfMass", [](const RigidBody& b) { return b.centerOfMass(); },
                        [](RigidBody& b, const Vec3& v) { b.setCenterOfMass(v); })
        .property<Vec3>("velocity", [](const RigidBody& b) { return b.velocity(); });
}
HY_REGISTER(Collider) {
    t.field("isTrigger", &Collider::isTrigger)
        .field("center", &Collider::center)
        .field("friction", &Collider::friction)
        .field("bounciness", &Collider::bounciness);
}
HY_REGISTER(BoxCollider) { t.base<Collider>().field("size", &BoxCollider::size); }
HY_REGISTER(SphereCollider) { t.base<Collider>().field("radius", &SphereCollider::radius); }
HY_REGISTER(CapsuleCollider) {
    t.base<Collider>()
        .field("radius", &CapsuleCollider::radius)
        .field("height", &CapsuleCollider::height)
        .field("direction", &CapsuleCollider::direction);
}
HY_REGISTER(CylinderCollider) {
    t.base<Collider>()
        .field("radius", &CylinderCollider::radius)
        .field("height", &CylinderCollider::height)
        .field("direction", &CylinderCollider::direction);
}
HY_REGISTER(GroundCollider) {
    t.base<Collider>()
        .field("heights", &GroundCollider::heights)
        .field("cells", &GroundCollider::cells)
        .field("size", &GroundCollider::size);
}
HY_REGISTER(PhysicsWheel) {
    // rpm and isGrounded are results of the wheel and not settings, so they are given a getter and
    // no setter.
    t.field("center", &PhysicsWheel::center)
        .field("radius", &PhysicsWheel::radius)
        .field("suspensionDistance", &PhysicsWheel::suspensionDistance)
        .field("spring", &PhysicsWheel::spring)
        .field("damper", &PhysicsWheel::damper)
        .field("mass", &PhysicsWheel::mass)
        .field("forwardStiffness", &PhysicsWheel::forwardStiffness)
        .field("sidewaysStiffness", &PhysicsWheel::sidewaysStiffness)
        .field("motorTorque", &PhysicsWheel::motorTorque)
        .field("brakeTorque", &PhysicsWheel::brakeTorque)
        .field("steerAngle", &PhysicsWheel::steerAngle)
        .property<float>("rpm", [](const PhysicsWheel& w) { return w.rpm(); })
        .property<bool>("isGrounded", [](const PhysicsWheel& w) { return w.isGrounded(); });
}
HY_REGISTER(ConfigurableJoint) {
    t.field("connectedBody", &ConfigurableJoint::connectedBody)
        .field("anchor", &ConfigurableJoint::anchor)
        .field("autoConfigureConnectedAnchor", &ConfigurableJoint::autoConfigureConnectedAnchor)
        .field("connectedAnchor", &ConfigurableJoint::connectedAnchor)
        .field("xMotion", &ConfigurableJoint::xMotion)
        .field("yMotion", &ConfigurableJoint::yMotion)
        .field("zMotion", &ConfigurableJoint::zMotion)
        .field("angularXMotion", &ConfigurableJoint::angularXMotion)
        .field("angularYMotion", &ConfigurableJoint::angularYMotion)
        .field("angularZMotion", &ConfigurableJoint::angularZMotion)
        .field("linearLimit", &ConfigurableJoint::linearLimit)
        .field("angularLimit", &ConfigurableJoint::angularLimit);
}
HY_REGISTER(FixedJoint) { t.field("connectedBody", &FixedJoint::connectedBody); }
HY_REGISTER(ConstantForce) {
    t.field("force", &ConstantForce::force).field("relativeForce", &ConstantForce::relativeForce);
}

} // namespace hy
