// The physics components: what scripts call, handed to the scene's Bullet world.

#include "platform/physics/Physics.h"

#include "platform/core/Scene.h"
#include "platform/physics/PhysicsWorld.h"

#include <nlohmann/json.hpp>

namespace hy {

// ---- RigidBody ----

RigidBody::RigidBody() : impl_(std::make_unique<Impl>()) {}
// Removal can come from here, from onLiveChanged or from onDestroyed. Each tests impl_->world
// first, so a body that is in no world skips it.
RigidBody::~RigidBody() {
    if (impl_->world) impl_->world->removeBody(*this);
}

void RigidBody::onLiveChanged(bool live) {
    if (live) {
        // An object without a physics world leaves the body out of the simulation, and the
        // velocity setters then store pending values.
        if (PhysicsWorld* w = PhysicsWorld::of(object())) w->addBody(*this);
    } else if (impl_->world) {
        impl_->world->removeBody(*this);
    }
}
void RigidBody::onDestroyed() {
    if (impl_->world) impl_->world->removeBody(*this);
}

void RigidBody::setKinematic(bool on) {
    if (kinematic_ == on) return;
    kinematic_ = on;
    // Before a Bullet body exists only the flag is kept; there is nothing yet to apply it to.
    if (impl_->world && impl_->body) impl_->world->applyKinematic(*this);
}

void RigidBody::setCenterOfMass(Vec3 c) {
    com_ = c;
    comSet_ = true;
    // The Bullet body is not touched here. The new centre is only recorded and the mass data
    // marked as out of date.
    impl_->massDirty = true;
}

Vec3 RigidBody::velocity() const {
    return impl_->body ? toHy(impl_->body->getLinearVelocity()) : impl_->pendingVelocity;
}
void RigidBody::setVelocity(Vec3 v) {
    if (!impl_->body) {
        impl_->pendingVelocity = v;
        return;
    }
    // The linear factor multiplies axis by axis, so an axis with factor 0 gets no speed. Bullet
    // does not wake a sleeping body when its velocity is set, hence the activate call.
    impl_->body->setLinearVelocity(toBt(v) * impl_->body->getLinearFactor());
    impl_->body->activate();
}
Vec3 RigidBody::angularVelocity() const {
    // Bullet works in radians per second and this interface in degrees per second, so a half turn
    // per second reads as 180. The pending value is already in degrees and is returned
    // unconverted.
    return impl_->body ? toHy(impl_->body->getAngularVelocity()) * kRad2Deg : impl_->pendingAngular;
}
void RigidBody::setAngularVelocity(Vec3 v) {
    if (!impl_->body) {
        impl_->pendingAngular = v;
        return;
    }
    impl_->body->setAngularVelocity(toBt(v * kDeg2Rad) * impl_->body->getAngularFactor());
    impl_->body->activate();
}
// Combines the linear velocity with the part that the spin adds at world point `p`. Bullet wants
// the offset from the centre of mass in world axes, hence the subtraction. Before a body exists
// the pending linear velocity is returned, without any spin part.
Vec3 RigidBody::pointVelocity(Vec3 p) const {
    if (!impl_->body) return impl_->pendingVelocity;
    return toHy(impl_->body->getVelocityInLocalPoint(toBt(p) - impl_->body->getCenterOfMassPosition()));
}

namespace {
// Bullet gives static and kinematic bodies an inverse mass of 0. Refusing them here also keeps the
// callers' 1 / getInvMass() from dividing by zero.
bool canPush(const btRigidBody* b) {
    return b && b->getInvMass() > 0;
}
} // namespace

// Forces gather until the simulation step and act over its duration, while impulses change the
// velocity at once. The two mass-free modes multiply by the mass to cancel Bullet's division: an
// Acceleration of 2 on a 1000 kg body is applied as 2000 N.
void RigidBody::addForce(Vec3 f, ForceMode mode) {
    btRigidBody* b = impl_->body.get();
    if (!canPush(b)) return;
    btVector3 v = toBt(f);
    float m = 1 / b->getInvMass();
    switch (mode) {
    case ForceMode::Force:
        b->applyCentralForce(v);
        break;
    case ForceMode::Acceleration:
        b->applyCentralForce(v * m);
        break;
    case ForceMode::Impulse:
        b->applyCentralImpulse(v);
        break;
    case ForceMode::VelocityChange:
        b->applyCentralImpulse(v * m);
        break;
    }
    b->activate();
}

// Works as addForce does, but the offset from the centre of mass adds a turning effect. The
// mass-free modes cancel the mass for the linear part only; how much the body spins still depends
// on its inertia.
void RigidBody::addForceAtPosition(Vec3 f, Vec3 p, ForceMode mode) {
    btRigidBody* b = impl_->body.get();
    if (!canPush(b)) return;
    btVector3 v = toBt(f), rel = toBt(p) - b->getCenterOfMassPosition();
    float m = 1 / b->getInvMass();
    switch (mode) {
    case ForceMode::Force:
        b->applyForce(v, rel);
        break;
    case ForceMode::Acceleration:
        b->applyForce(v * m, rel);
        break;
    case ForceMode::Impulse:
        b->applyImpulse(v, rel);
        break;
    case ForceMode::VelocityChange:
        b->applyImpulse(v * m, rel);
        break;
    }
    b->activate();
}

// Unlike setAngularVelocity, nothing is converted from degrees here: an Acceleration of 2 means 2
// radians per second squared.
void RigidBody::addTorque(Vec3 t, ForceMode mode) {
    btRigidBody* b = impl_->body.get();
    if (!canPush(b)) return;
    btVector3 v = toBt(t);
    // The two mass-free modes scale by the world inertia (radians, as torques are).
    btMatrix3x3 inertia = b->getInvInertiaTensorWorld().inverse();
    switch (mode) {
    case ForceMode::Force:
        b->applyTorque(v);
        break;
    case ForceMode::Acceleration:
        b->applyTorque(inertia * v);
        break;
    case ForceMode::Impulse:
        b->applyTorqueImpulse(v);
        break;
    case ForceMode::VelocityChange:
        b->applyTorqueImpulse(inertia * v);
        break;
    }
    b->activate();
}

void RigidBody::wakeUp() {
    // Passing true forces activation even for static and kinematic bodies, which a plain
    // activate() leaves as they are.
    if (impl_->body) impl_->body->activate(true);
}

Vec3 RigidBody::carriedForce() const {
    return toHy(impl_->carried);
}

// ---- Collider ----

Collider::Collider() : impl_(std::make_unique<Impl>()) {}
Collider::~Collider() {
    if (impl_->world) impl_->world->removeCollider(*this);
    // The pending link is separate from the world link, so it needs its own cleanup before the
    // collider's memory goes.
    if (impl_->pendingIn) impl_->pendingIn->forgetPending(*this);
}
RigidBody* Collider::attachedBody() const {
    // Searched on each call, so the answer follows a change of parent.
    return object().getInParents<RigidBody>();
}
void Collider::onLiveChanged(bool live) {
    if (live) {
        if (PhysicsWorld* w = PhysicsWorld::of(object())) w->addCollider(*this);
    } else if (impl_->world) {
        impl_->world->removeCollider(*this);
    }
}
void Collider::onDestroyed() {
    if (impl_->world) impl_->world->removeCollider(*this);
}

// ---- PhysicsWheel ----

PhysicsWheel::PhysicsWheel() : impl_(std::make_unique<Impl>()) {
    // A negative length marks that no suspension length has been set yet; worldPose then places
    // the wheel at full suspensionDistance.
    impl_->state.length = -1;
}
PhysicsWheel::~PhysicsWheel() {
    if (impl_->world) impl_->world->removeWheel(*this);
}
void PhysicsWheel::onLiveChanged(bool live) {
    if (live) {
        if (PhysicsWorld* w = PhysicsWorld::of(object())) w->addWheel(*this);
    } else if (impl_->world) {
        impl_->world->removeWheel(*this);
    }
}
void PhysicsWheel::onDestroyed() {
    if (impl_->world) impl_->world->removeWheel(*this);
}
float PhysicsWheel::rpm() const {
    // Turns radians per second into revolutions per minute: an omega of 2π gives 60.
    return impl_->state.omega * 60 / (2 * kPi);
}
bool PhysicsWheel::isGrounded() const {
    return impl_->state.grounded;
}
std::optional<WheelHit> PhysicsWheel::groundHit() const {
    const WheelState& s = impl_->state;
    if (!s.grounded) return std::nullopt;
    WheelHit h;
    h.point = toHy(s.point);
    h.normal = toHy(s.normal);
    // The state holds an impulse, so dividing by the step length gives the mean force over the
    // step: 40 N·s over 0.02 s is 2000 N. Without a runtime 0.02 s stands in for the step.
    float dt = Runtime::exists() ? Runtime::current().time().physicsStep() : 0.02f;
    h.force = s.impulse / dt;
    h.forwardSlip = s.forwardSlip;
    h.sidewaysSlip = s.sidewaysSlip;
    // The collider is null when the wheel has no world to look it up in, even though the rest of
    // the hit is filled.
    h.collider = impl_->world ? impl_->world->colliderOf(s.ground, s.groundPart) : nullptr;
    return h;
}
void PhysicsWheel::worldPose(Vec3& position, Quat& rotation) const {
    const Transform& t = transform();
    float len = impl_->state.length < 0 ? suspensionDistance : impl_->state.length;
    Vec3 up = t.up();
    position = t.pointToWorld(center) - up * len;
    // Read from the right: the wheel spins about its axle, then steers about the vertical, then
    // takes the object's rotation. With the first two swapped, the steering axis would turn round
    // with the wheel.
    rotation = t.rotation() * Quat::axisAngle(Vec3::up(), steerAngle) *
               Quat::axisAngle(Vec3::right(), impl_->state.spin);
}
RigidBody* PhysicsWheel::body() const {
    // Uses the body recorded in impl_ when there is one and otherwise searches the parents, so it
    // also answers for a wheel that is in no world.
    return impl_->body ? impl_->body : object().getInParents<RigidBody>();
}

// ---- joints and forces ----

ConfigurableJoint::ConfigurableJoint() : impl_(std::make_unique<Impl>()) {}
ConfigurableJoint::~ConfigurableJoint() {
    if (impl_->world) impl_->world->removeJoint(*this);
}
void ConfigurableJoint::onLiveChanged(bool live) {
    if (live) {
        if (PhysicsWorld* w = PhysicsWorld::of(object())) w->addJoint(*this);
    } else if (impl_->world) {
        impl_->world->removeJoint(*this);
    }
}
void ConfigurableJoint::onDestroyed() {
    if (impl_->world) impl_->world->removeJoint(*this);
}

FixedJoint::FixedJoint() : impl_(std::make_unique<Impl>()) {}
FixedJoint::~FixedJoint() {
    if (impl_->world) impl_->world->removeJoint(*this);
}
void FixedJoint::onLiveChanged(bool live) {
    if (live) {
        if (PhysicsWorld* w = PhysicsWorld::of(object())) w->addJoint(*this);
    } else if (impl_->world) {
        impl_->world->removeJoint(*this);
    }
}
void FixedJoint::onDestroyed() {
    if (impl_->world) impl_->world->removeJoint(*this);
}

ConstantForce::~ConstantForce() = default;
void ConstantForce::onLiveChanged(bool live) {
    // No world link is used here, unlike in the other components: the world is looked up through
    // the object each time. The destructor removes nothing, so removal rests on this method and
    // onDestroyed.
    if (PhysicsWorld* w = PhysicsWorld::of(object())) {
        if (live)
            w->addForce(*this);
        else
            w->removeForce(*this);
    }
}
void ConstantForce::onDestroyed() {
    if (PhysicsWorld* w = PhysicsWorld::of(object())) w->removeForce(*this);
}

// Searches the active scene only. An empty result can mean a miss, but also that there is no
// runtime, active scene or physics world.
std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float maxDistance, bool hitTriggers) {
    if (!Runtime::exists()) return std::nullopt;
    Scene* s = Runtime::current().activeScene();
    if (!s) return std::nullopt;
    // The cast is unchecked, so whatever occupies kPhysicsSlot must be a PhysicsWorld.
    auto* w = static_cast<PhysicsWorld*>(s->system(kPhysicsSlot));
    if (!w) return std::nullopt;
    return w->raycast(origin, direction, maxDistance, hitTriggers);
}

// ---- registration ----

void ValueTraits<SoftJointLimit>::write(const SoftJointLimit& v, Json& out) {
    out = {{"limit", v.limit}, {"bounciness", v.bounciness}, {"contactDistance", v.contactDistance}};
}

std::string ValueTraits<SoftJointLimit>::read(const Json& j, SoftJointLimit& v, const ResolveContext& ctx) {
    if (!j.is_object()) return "expected " + kind() + ", found " + describeJson(j);
    // Reading into a copy leaves `v` unchanged on an error, even after some keys were accepted.
    // Keys left out keep their current values, so {"limit": 5} changes the limit alone.
    SoftJointLimit r = v;
    for (auto& [k, val] : j.items()) {
        float* f = k == "limit"             ? &r.limit
                   : k == "bounciness"      ? &r.bounciness
                   : k == "contactDistance" ? &r.contactDistance
                                            : nullptr;
        // An unknown key is an error just as a non-numeric value is, so a misspelt name is
        // reported instead of being ignored.
        if (!f || !val.is_number()) return "expected " + kind() + ", found " + describeJson(j);
        *f = val.get<float>();
    }
    v = r;
    return {};
}

HY_REGISTER(RigidBody) {
    t.field("mass", &RigidBody::mass)
        .within(0, 1e7, "a mass above 0 and at most 1e7 kg", false)
        .field("drag", &RigidBody::drag)
        .field("angularDrag", &RigidBody::angularDrag)
        .field("dragArea", &RigidBody::dragArea)
        .field("useGravity", &RigidBody::useGravity)
        .field("frozen", &RigidBody::frozen)
        .property<bool>(
            "isKinematic", [](const RigidBody& b) { return b.isKinematic(); },
            [](RigidBody& b, const bool& v) { b.setKinematic(v); })
        .property<Vec3>(
            "centerOfMass", [](const RigidBody& b) { return b.centerOfMass(); },
            [](RigidBody& b, const Vec3& v) { b.setCenterOfMass(v); })
        .property<Vec3>("velocity", [](const RigidBody& b) { return b.velocity(); });
}
HY_REGISTER(Collider) {
    t.field("isTrigger", &Collider::isTrigger)
        .field("center", &Collider::center)
        .field("friction", &Collider::friction)
        .field("bounciness", &Collider::bounciness);
}
HY_REGISTER(BoxCollider) {
    t.base<Collider>().field("size", &BoxCollider::size).within(0, 1e5, "sizes from 0 to 1e5 m");
}
HY_REGISTER(SphereCollider) {
    t.base<Collider>().field("radius", &SphereCollider::radius).within(0, 1e5, "a radius from 0 to 1e5 m");
}
HY_REGISTER(CapsuleCollider) {
    t.base<Collider>()
        .field("radius", &CapsuleCollider::radius)
        .within(0, 1e5, "a radius from 0 to 1e5 m")
        .field("height", &CapsuleCollider::height)
        .within(0, 1e5, "a height from 0 to 1e5 m")
        .field("direction", &CapsuleCollider::direction);
}
HY_REGISTER(CylinderCollider) {
    t.base<Collider>()
        .field("radius", &CylinderCollider::radius)
        .within(0, 1e5, "a radius from 0 to 1e5 m")
        .field("height", &CylinderCollider::height)
        .within(0, 1e5, "a height from 0 to 1e5 m")
        .field("direction", &CylinderCollider::direction);
}
HY_REGISTER(GroundCollider) {
    t.base<Collider>()
        .field("heights", &GroundCollider::heights)
        .field("cells", &GroundCollider::cells)
        .field("size", &GroundCollider::size)
        .within(0, 1e6, "sizes from 0 to 1e6 m");
}
HY_REGISTER(PhysicsWheel) {
    t.field("center", &PhysicsWheel::center)
        .field("radius", &PhysicsWheel::radius)
        .within(0, 100, "a radius above 0 and at most 100 m", false)
        .field("suspensionDistance", &PhysicsWheel::suspensionDistance)
        .field("spring", &PhysicsWheel::spring)
        .field("damper", &PhysicsWheel::damper)
        .field("mass", &PhysicsWheel::mass)
        .within(0, 1e6, "a mass above 0 and at most 1e6 kg", false)
        .field("forwardStiffness", &PhysicsWheel::forwardStiffness)
        .field("sidewaysStiffness", &PhysicsWheel::sidewaysStiffness)
        .field("rollingResistance", &PhysicsWheel::rollingResistance)
        .field("governedSpeed", &PhysicsWheel::governedSpeed)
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
HY_REGISTER(FixedJoint) {
    t.field("connectedBody", &FixedJoint::connectedBody);
}
HY_REGISTER(ConstantForce) {
    t.field("force", &ConstantForce::force).field("relativeForce", &ConstantForce::relativeForce);
}

} // namespace hy
