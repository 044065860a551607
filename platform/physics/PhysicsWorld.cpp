#include "platform/physics/PhysicsWorld.h"

#include "platform/physics/PhysicsParts.h"

#include "platform/core/Log.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <algorithm>
#include <cmath>

namespace hy {

using namespace physics_parts;

// A pair is tested only if each side's mask names the other's group, so this table has to stay
// symmetric. For example, static names body and body names static, while static and kinematic
// leave each other out on both sides. An unknown group meets nothing.
int collisionMask(int group) {
    const int all = kGroupStatic | kGroupBody | kGroupKinematic | kGroupStaticTrigger | kGroupBodyTrigger;
    switch (group) {
    case kGroupStatic:
        return kGroupBody | kGroupBodyTrigger;
    case kGroupBody:
        return all;
    case kGroupKinematic:
        return kGroupBody | kGroupStaticTrigger | kGroupBodyTrigger;
    case kGroupStaticTrigger:
        return kGroupBody | kGroupKinematic | kGroupBodyTrigger;
    case kGroupBodyTrigger:
        return all;
    default:
        return 0;
    }
}

namespace {

// Runs during static initialisation, before any scene asks for the slot. The end-of-frame hook
// delivers leave events queued by colliders that were removed outside a step, for the active
// scene, which may be null, and for the persistent one.
const bool g_registered = [] {
    registerSceneSystem(kPhysicsSlot, [](Scene& s) { return std::make_unique<PhysicsWorld>(s); });
    registerRuntimeInstaller(kRankPhysics, [](Runtime& rt) {
        rt.addStageHook(Stage::EndOfFrame, [&rt] {
            Scene* scenes[2] = {rt.activeScene(), &rt.persistentScene()};
            for (Scene* s : scenes)
                if (s)
                    if (auto* w = static_cast<PhysicsWorld*>(s->system(kPhysicsSlot)))
                        w->flushPendingLeaves();
        });
    });
    return true;
}();

} // namespace

// ---- friction of the parts of a body ----

namespace {
// The friction of the collider a contact touches: a body's own is its first collider's,
// so a part of a body is found by the child the contact was made with. The child's index
// is the part's (the compound and the parts list are kept in step); the shape confirms it.
float wrappedFriction(const btCollisionObjectWrapper* w) {
    const btCollisionObject* o = w->getCollisionObject();
    if (o->getUserIndex() == kKindBody) {
        const auto& parts = static_cast<RigidBody*>(o->getUserPointer())->impl()->parts;
        const btCollisionShape* shape = w->getCollisionShape();
        // The wrapper's index is trusted only when the shape at that place is the one touched;
        // otherwise the parts are searched by shape.
        if (w->m_index >= 0 && size_t(w->m_index) < parts.size() &&
            parts[size_t(w->m_index)]->impl()->shape.get() == shape)
            return clampf(parts[size_t(w->m_index)]->friction, 0, 1);
        for (const Collider* c : parts)
            if (c->impl()->shape.get() == shape) return clampf(c->friction, 0, 1);
    } else if (o->getUserIndex() == kKindCollider) {
        return clampf(static_cast<Collider*>(o->getUserPointer())->friction, 0, 1);
    }
    // For an object that is no collider of ours, or whose part was not found, Bullet's stored root
    // is squared back.
    float f = o->getFriction();
    return f * f;
}

// Called for the contacts of bodies whose colliders differ in friction (a steel blade on a
// machine), so each part grips as its collider says; combined as Bullet combines the roots.
bool partContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                      const btCollisionObjectWrapper* b, int, int) {
    // Frictions of 0.9 and 0.4 give 0.6, the same as multiplying the two stored roots.
    cp.m_combinedFriction = std::sqrt(wrappedFriction(a) * wrappedFriction(b));
    return true;
}
} // namespace

// ---- the world ----

namespace {
// Bullet integrates every body before the collision pass, asleep or not; a sleeping body
// has no velocity to integrate, so a yard of resting crates need not pay for it.
struct DynamicsWorld : btDiscreteDynamicsWorld {
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void predictUnconstraintMotion(btScalar dt) override {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* b = m_nonStaticRigidBodies[i];
            if (b->isStaticOrKinematicObject() || !b->isActive()) continue;
            b->applyDamping(dt);
            b->predictIntegratedTransform(dt, b->getInterpolationWorldTransform());
        }
    }
    // Bullet's last walk of a step visits every body to find the awake ones; it notes them,
    // so that the write-back after the step touches only bodies that moved.
    std::vector<btRigidBody*> awake;
    void synchronizeMotionStates() override {
        awake.clear();
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* b = m_nonStaticRigidBodies[i];
            if (!b->isActive()) continue;
            awake.push_back(b);
            if (b->getMotionState()) synchronizeSingleMotionState(b);
        }
    }
};
// A machine's own moving parts (a kinematic body mounted somewhere below a body) pass
// through the machine they hang on, as the real part's linkage keeps it clear: a bucket
// swung past a tyre would otherwise shove the whole machine away.
struct MountFilter : btOverlapFilterCallback {
    const PhysicsWorld* world;
    explicit MountFilter(const PhysicsWorld* w) : world(w) {}
    bool mountedOn(const btCollisionObject* part, const btCollisionObject* machine) const {
        if (part->getUserIndex() != kKindBody || machine->getUserIndex() != kKindBody) return false;
        auto* p = static_cast<const RigidBody*>(part->getUserPointer());
        auto* m = static_cast<const RigidBody*>(machine->getUserPointer());
        // Reads the world's own record and not the component's flag. That is why buildBody and
        // applyKinematic set the record before the body enters the world, where its pairs are
        // first filtered.
        if (!p->impl()->kinematic) return false;
        // Climbs through all bodies above the part, so a bucket on an arm on a machine passes
        // through the machine too. Each link is checked to be live before it is followed, because
        // a removed body can still be named here until the next syncStructure.
        for (const RigidBody* up = p->impl()->parentBody; world->liveBody(up); up = up->impl()->parentBody)
            if (up == m) return true;
        return false;
    }
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        // With a filter callback installed Bullet no longer does its own group and mask test, so
        // it is repeated here.
        if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) ||
            !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
            return false;
        auto* oa = static_cast<const btCollisionObject*>(a->m_clientObject);
        auto* ob = static_cast<const btCollisionObject*>(b->m_clientObject);
        // Bullet hands over the two proxies in no useful order, so both readings are tried.
        return !mountedOn(oa, ob) && !mountedOn(ob, oa);
    }
};
} // namespace

// Bullet's world keeps bare pointers to the configuration, dispatcher, broadphase and solver, so
// they are built first and must outlive it.
PhysicsWorld::PhysicsWorld(Scene&) {
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ =
        std::make_unique<DynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
    world_->setGravity(gravity_);
    // This hook is one global for the whole process. Several worlds may set it because the
    // function keeps no state of its own and finds what it needs from the touching objects.
    gContactAddedCallback = partContactAdded;
    mountFilter_ = std::make_unique<MountFilter>(this);
    world_->getPairCache()->setOverlapFilterCallback(mountFilter_.get());
    // Static geometry updates its bounds only when it moves.
    world_->setForceUpdateAllAabbs(false);
}

// The components may outlive the world, so each record is emptied of pointers into it and can then
// join another one. Events still queued are dropped without being delivered.
PhysicsWorld::~PhysicsWorld() {
    for (const Event& e : pendingLeaves_)
        for (Collider* c : {e.a, e.b})
            if (c) c->impl()->pendingIn = nullptr;
    // Anything still here (objects moved to another scene) is let go.
    for (Component* j : joints_) {
        // Joints go first, because a constraint refers to the bodies that are freed below.
        JointImpl* J = jointImpl(*j);
        if (J->constraint) world_->removeConstraint(J->constraint.get());
        J->constraint.reset();
        J->built = false;
        J->world = nullptr;
    }
    for (Collider* c : colliders_) {
        auto& I = *c->impl();
        if (I.object) world_->removeCollisionObject(I.object.get());
        I.object.reset();
        I.shape.reset();
        I.built = I.inCompound = false;
        I.body = nullptr;
        I.world = nullptr;
    }
    for (RigidBody* b : bodies_) {
        auto& I = *b->impl();
        if (I.body && I.inWorld) world_->removeRigidBody(I.body.get());
        I.body.reset();
        I.shape.reset();
        I.parts.clear();
        I.wheels.clear();
        I.inWorld = false;
        I.world = nullptr;
    }
    for (PhysicsWheel* w : wheels_) {
        w->impl()->world = nullptr;
        w->impl()->body = nullptr;
    }
}

// Gives null for an object outside any scene or a scene without this system. The cast relies on
// the slot being filled only by the maker registered at the top.
PhysicsWorld* PhysicsWorld::of(const SceneObject& obj) {
    Scene* s = obj.scene();
    return s ? static_cast<PhysicsWorld*>(s->system(kPhysicsSlot)) : nullptr;
}

// ---- joining and leaving ----

void PhysicsWorld::addBody(RigidBody& b) {
    // Joining only records the body; syncStructure builds it later, once its colliders and parents
    // may have joined too. A second call does nothing.
    if (liveBodies_.count(&b)) return;
    b.impl()->world = this;
    bodies_.push_back(&b);
    liveBodies_.insert(&b);
    structureDirty_ = jointsDirty_ = true;
}

void PhysicsWorld::removeBody(RigidBody& b) {
    auto& I = *b.impl();
    I.world = nullptr;
    if (!liveBodies_.erase(&b)) return;
    for (Component* j : joints_) {
        JointImpl* J = jointImpl(*j);
        if (J->built && (J->body == &b || J->connected == &b || J->bearer == &b)) dropJoint(*j);
    }
    for (PhysicsWheel* w : I.wheels) {
        w->impl()->body = nullptr;
        w->impl()->state.grounded = false;
    }
    I.wheels.clear();
    for (Collider* c : colliders_)
        if (c->impl()->body == &b) unbuildCollider(*c);
    if (I.body) {
        I.pendingVelocity = toHy(I.body->getLinearVelocity());
        I.pendingAngular = toHy(I.body->getAngularVelocity()) * kRad2Deg;
        if (I.inWorld) world_->removeRigidBody(I.body.get());
        dropPairsOf(I.body.get());
        I.body.reset();
    }
    I.shape.reset();
    I.parts.clear();
    I.inWorld = false;
    I.mass = -1;
    I.stamp = ~0ul;
    bodies_.erase(std::find(bodies_.begin(), bodies_.end(), &b));
    structureDirty_ = jointsDirty_ = true;
}

void PhysicsWorld::addCollider(Collider& c) {
    if (c.impl()->world == this) return;
    c.impl()->world = this;
    colliders_.push_back(&c);
    structureDirty_ = true;
}

// The back pointer is cleared even when the collider is not listed. Unbuilding comes before the
// erase and queues leave events for volumes the collider was in.
void PhysicsWorld::removeCollider(Collider& c) {
    auto it = std::find(colliders_.begin(), colliders_.end(), &c);
    c.impl()->world = nullptr;
    if (it == colliders_.end()) return;
    unbuildCollider(c);
    colliders_.erase(it);
}

void PhysicsWorld::addWheel(PhysicsWheel& w) {
    if (w.impl()->world == this) return;
    w.impl()->world = this;
    wheels_.push_back(&w);
    structureDirty_ = true;
}

void PhysicsWorld::removeWheel(PhysicsWheel& w) {
    auto& I = *w.impl();
    I.world = nullptr;
    auto it = std::find(wheels_.begin(), wheels_.end(), &w);
    if (it == wheels_.end()) return;
    // The body keeps its own list of wheels, which decides whether it counts as a vehicle, so the
    // wheel has to leave both lists.
    if (I.body) {
        auto& ws = I.body->impl()->wheels;
        ws.erase(std::remove(ws.begin(), ws.end(), &w), ws.end());
        I.body = nullptr;
    }
    I.state.grounded = false;
    wheels_.erase(it);
}

void PhysicsWorld::addJoint(Component& j) {
    JointImpl* J = jointImpl(j);
    if (J->world == this) return;
    J->world = this;
    joints_.push_back(&j);
    jointsDirty_ = true;
}

void PhysicsWorld::removeJoint(Component& j) {
    JointImpl* J = jointImpl(j);
    J->world = nullptr;
    auto it = std::find(joints_.begin(), joints_.end(), &j);
    if (it == joints_.end()) return;
    // Takes the constraint out of Bullet before the component is forgotten; afterwards nothing
    // here could find it.
    dropJoint(j);
    joints_.erase(it);
}

void PhysicsWorld::addForce(ConstantForce& f) {
    // A force added twice would push twice, so duplicates are refused. Its body is looked up at
    // each step.
    if (std::find(forces_.begin(), forces_.end(), &f) == forces_.end()) forces_.push_back(&f);
}
void PhysicsWorld::removeForce(ConstantForce& f) {
    forces_.erase(std::remove(forces_.begin(), forces_.end(), &f), forces_.end());
}

// ---- before the step ----

void PhysicsWorld::syncPoses() {
    vehicles_.clear();
    dragged_.clear();
    for (RigidBody* b : bodies_) {
        auto& I = *b->impl();
        btRigidBody& r = *I.body;
        if (b->isKinematic() != I.kinematic) applyKinematic(*b);
        if (I.massDirty || (!I.kinematic && b->mass != I.mass)) refreshMass(*b);
        if (b->drag != I.drag || b->angularDrag != I.angularDrag) {
            r.setDamping(1 - std::exp(-std::max(b->drag, 0.0f)),
                         1 - std::exp(-std::max(b->angularDrag, 0.0f)));
            I.drag = b->drag;
            I.angularDrag = b->angularDrag;
        }
        bool gravity = b->useGravity && I.wheels.empty();
        if (gravity != I.gravity || I.wheels.size() != I.wheelCount) {
            r.setGravity(gravity ? gravity_ : btVector3(0, 0, 0));
            I.gravity = gravity;
            I.wheelCount = I.wheels.size();
            if (!I.wheels.empty() && !I.kinematic) r.forceActivationState(DISABLE_DEACTIVATION);
        }
        if (b->frozen != I.frozen) {
            btVector3 f = b->frozen ? btVector3(0, 0, 0) : btVector3(1, 1, 1);
            r.setLinearFactor(f);
            r.setAngularFactor(f);
            if (b->frozen) {
                r.setLinearVelocity(btVector3(0, 0, 0));
                r.setAngularVelocity(btVector3(0, 0, 0));
            }
            r.activate(true);
            I.frozen = b->frozen;
        }
        // A transform moved from outside moves the body.
        unsigned long st = chainStamp(I.chain, b->transform());
        if (st != I.stamp) {
            rememberChain(b->transform(), I.chain);
            st = chainStamp(I.chain, b->transform());
            btTransform t = poseOf(b->transform()) * shift(I.com);
            r.setWorldTransform(t);
            if (!I.kinematic) {
                r.setInterpolationWorldTransform(t);
                r.activate(true);
            }
            world_->updateSingleAabb(&r);
            I.stamp = st;
        }
        if (!I.wheels.empty()) vehicles_.push_back(b);
        if (b->dragArea > 0) dragged_.push_back(b);
        // Colliders that moved within their body (only those on objects below it can).
        if (!I.partsBelow) continue;
        bool moved = false;
        movedParts_.clear();
        for (size_t i = 0; i < I.parts.size(); ++i) {
            Collider& c = *I.parts[i];
            unsigned long cs = chainStamp(c.transform(), &b->transform());
            if (cs == c.impl()->stamp) continue;
            c.impl()->stamp = cs;
            btTransform child =
                shift(-I.com) * (poseOf(b->transform()).inverse() * colliderPose(c, btVector3(0, 0, 0)));
            I.shape->updateChildTransform(int(i), child, false);
            movedParts_.push_back(int(i));
            moved = true;
        }
        if (moved) {
            I.shape->recalculateLocalAabb();
            world_->updateSingleAabb(&r);
            // A part moved within a resting body (a leg set down) must be met by the ground.
            if (!I.kinematic) r.activate(true);
            forgetMovedPartContacts(r, movedParts_);
        }
    }
    for (Collider* c : looseColliders_) {
        auto& I = *c->impl();
        unsigned long st = chainStamp(I.chain, c->transform());
        if (st == I.stamp) continue;
        rememberChain(c->transform(), I.chain);
        st = chainStamp(I.chain, c->transform());
        I.stamp = st;
        btTransform pose = colliderPose(*c, I.offset);
        I.object->setWorldTransform(pose);
        world_->updateSingleAabb(I.object.get());
    }
}

void PhysicsWorld::stepVehicles(float dt) {
    for (RigidBody* b : vehicles_) {
        auto& I = *b->impl();
        size_t n = I.wheels.size();
        // The scratch vectors belong to the world and are reused, so they need no new memory once
        // they have grown to the largest vehicle.
        wheelParams_.resize(n);
        wheelStateScratch_.resize(n);
        for (size_t i = 0; i < n; ++i) {
            PhysicsWheel& w = *I.wheels[i];
            const Transform& t = w.transform();
            Quat q = t.rotation();
            WheelParams& p = wheelParams_[i];
            p.mount = toBt(t.pointToWorld(w.center));
            p.up = toBt(q * Vec3::up());
            p.forward = toBt(q * Vec3::forward());
            // stepWheels divides by the radius, so it may not be zero.
            p.radius = std::max(w.radius, 0.01f);
            p.travel = std::max(w.suspensionDistance, 0.0f);
            p.spring = w.spring;
            p.damper = w.damper;
            p.mass = w.mass;
            p.forwardStiffness = w.forwardStiffness;
            p.sidewaysStiffness = w.sidewaysStiffness;
            p.rollingResistance = w.rollingResistance;
            p.governedSpeed = w.governedSpeed;
            p.motorTorque = w.motorTorque;
            p.brakeTorque = w.brakeTorque;
            p.steerDegrees = w.steerAngle;
            // A pointer and not a copy, so spin and contact carry over to the next step and the
            // wheel's component can read them.
            wheelStateScratch_[i] = &w.impl()->state;
        }
        // A frozen or kinematic vehicle still gets its rays and wheel poses, but no forces.
        bool push = !I.kinematic && !b->frozen;
        stepWheels(*world_, *I.body, b->useGravity ? gravity_ : btVector3(0, 0, 0), push, wheelParams_.data(),
                   wheelStateScratch_.data(), int(n), dt, &PhysicsWorld::sceneFriction, this);
    }
}

void PhysicsWorld::applyAirDrag(float dt) {
    constexpr float kAirDensity = 1.225f; // kg/m^3, sea level
    for (RigidBody* b : dragged_) {
        auto& I = *b->impl();
        btRigidBody& r = *I.body;
        if (I.kinematic || b->frozen || r.getInvMass() <= 0 || !r.isActive()) continue;
        btVector3 v = r.getLinearVelocity();
        float speed = v.length();
        // Leaves a nearly still body alone, as the division by speed below would have little to
        // work with.
        if (speed < 1e-4f) continue;
        // Never more than stops the body within the step.
        float dv = std::min(0.5f * kAirDensity * b->dragArea * speed * speed * r.getInvMass() * dt, speed);
        // A speed change times mass, pointed against the motion. With a drag area of 2, 20 m/s,
        // 1000 kg and 0.02 s the body loses 0.0098 m/s.
        r.applyCentralImpulse(v * (-dv / speed / r.getInvMass()));
    }
}

// ---- the step ----

void PhysicsWorld::physicsStep(float dt) {
    syncStructure();
    syncPoses();
    syncJoints();
    followMountedParts();
    slideJoints();
    for (ConstantForce* f : forces_) {
        RigidBody* b = f->object().get<RigidBody>();
        if (!liveBody(b) || !b->impl()->body || b->isKinematic()) continue;
        btRigidBody& r = *b->impl()->body;
        r.applyCentralForce(toBt(f->force) + r.getWorldTransform().getBasis() * toBt(f->relativeForce));
        r.activate();
    }
    applyAirDrag(dt);
    stepVehicles(dt);
    // An empty world (menus, panels) costs nothing to step.
    static_cast<DynamicsWorld&>(*world_).awake.clear();
    if (world_->getNumCollisionObjects() > 0) world_->stepSimulation(dt, 0, dt);
    readMountReactions();
    writeBack();
    gatherEvents();
    if (events_.empty() && pendingLeaves_.empty()) return;
    std::vector<Event> events;
    events.swap(pendingLeaves_);
    size_t pending = events.size();
    events.insert(events.end(), events_.begin(), events_.end());
    dispatch(events);
    events.resize(pending);
    settle(events);
}

void PhysicsWorld::writeBack() {
    // Only awake bodies moved (Bullet's last walk of the step listed them), written parents
    // first. A pose written here is not a move from outside, for the body and for the bodies
    // below it, whose transforms moved with it.
    const unsigned long step = ++writeStep_;
    written_.clear();
    for (btRigidBody* r : static_cast<DynamicsWorld&>(*world_).awake) {
        if (r->getUserIndex() != kKindBody) continue;
        auto* b = static_cast<RigidBody*>(r->getUserPointer());
        if (!b->impl()->kinematic) written_.push_back(b);
    }
    auto parentsFirst = [](RigidBody* a, RigidBody* b) { return a->impl()->order < b->impl()->order; };
    if (!std::is_sorted(written_.begin(), written_.end(), parentsFirst))
        std::sort(written_.begin(), written_.end(), parentsFirst);
    for (RigidBody* b : written_) {
        auto& I = *b->impl();
        btTransform t = I.body->getWorldTransform() * shift(-I.com);
        b->transform().setPose(toHy(t.getOrigin()), toHy(t.getRotation()));
        I.wroteStep = step;
    }
    for (size_t i = 0; i < written_.size(); ++i)
        for (RigidBody* c : written_[i]->impl()->childBodies)
            if (c->impl()->wroteStep != step) {
                c->impl()->wroteStep = step;
                written_.push_back(c);
            }
    for (RigidBody* b : written_)
        if (!b->impl()->kinematic) b->impl()->stamp = chainStamp(b->impl()->chain, b->transform());
}

float PhysicsWorld::sceneFriction(const btCollisionObject* ground, int part, const void* world) {
    // Reads the component's field, so wheels feel a friction changed by a script at once.
    Collider* c = static_cast<const PhysicsWorld*>(world)->colliderOf(ground, part);
    return c ? c->friction : storedFriction(ground, part, nullptr);
}

Collider* PhysicsWorld::colliderOf(const btCollisionObject* o, int part) const {
    if (!o) return nullptr;
    if (o->getUserIndex() == kKindCollider) return static_cast<Collider*>(o->getUserPointer());
    if (o->getUserIndex() == kKindBody) {
        auto& parts = static_cast<RigidBody*>(o->getUserPointer())->impl()->parts;
        // The index is a child of the compound. Without a usable one the first part answers for
        // the whole body, and a body without parts gives null. For a loose collider the index,
        // perhaps a triangle of the terrain, is not needed.
        if (part >= 0 && size_t(part) < parts.size()) return parts[size_t(part)];
        return parts.empty() ? nullptr : parts[0];
    }
    return nullptr;
}

namespace {
// Solid contacts are told to the body's object, whichever part was touched; trigger events name
// the object of the collider itself.
SceneObject* reported(const btCollisionObject* o) {
    if (o->getUserIndex() == kKindBody) return &static_cast<RigidBody*>(o->getUserPointer())->object();
    return &static_cast<Collider*>(o->getUserPointer())->object();
}
} // namespace

// The pairs are kept from step to step: only manifolds with an awake side are looked at,
// and a contact between two resting bodies stays as it was, so a yard of sleeping crates
// costs no bookkeeping.
void PhysicsWorld::gatherEvents() {
    events_.clear();
    newContacts_.clear();
    const unsigned long now = ++stepCount_;
    int n = dispatcher_->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        int np = m->getNumContacts();
        if (!np) continue;
        const btCollisionObject* A = m->getBody0();
        const btCollisionObject* B = m->getBody1();
        if (!A->isActive() && !B->isActive()) continue;
        bool tA = A->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE;
        bool tB = B->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE;
        if (tA || tB) {
            for (int k = 0; k < np; ++k) {
                const btManifoldPoint& pt = m->getContactPoint(k);
                if (pt.getDistance() > 0) continue;
                Collider* ca = colliderOf(A, pt.m_index0);
                Collider* cb = colliderOf(B, pt.m_index1);
                if (!ca || !cb) continue;
                if (!ca->isTrigger) std::swap(ca, cb);
                auto [it, fresh] = triggerIndex_.try_emplace(key(ca, cb), triggerPairs_.size());
                if (fresh) {
                    triggerPairs_.push_back({ca, cb, now});
                    events_.push_back({EventKind::Enter, ca, cb, &ca->object(), &cb->object()});
                } else if (TriggerPair& p = triggerPairs_[it->second]; p.seen != now) {
                    p.seen = now;
                    events_.push_back({EventKind::Stay, ca, cb, &ca->object(), &cb->object()});
                }
            }
        } else {
            // One pair however many manifolds its parts have. A new contact needs touching
            // points; a known one lasts while the points do.
            PairKey k = key(A, B);
            if (auto it = contactIndex_.find(k); it != contactIndex_.end()) {
                contactPairs_[it->second].seen = now;
                continue;
            }
            bool touching = false;
            for (int p = 0; p < np && !touching; ++p)
                touching = m->getContactPoint(p).getDistance() <= 0;
            if (!touching) continue;
            contactIndex_.emplace(k, contactPairs_.size());
            pairsOf_[A].push_back(contactPairs_.size());
            pairsOf_[B].push_back(contactPairs_.size());
            contactPairs_.push_back({A, B, now});
            newContacts_.push_back({EventKind::Contact, nullptr, nullptr, reported(A), reported(B)});
        }
    }
    bool gone = false;
    for (auto& p : triggerPairs_)
        if (p.seen != now) {
            events_.push_back(
                {EventKind::Leave, p.trigger, p.other, &p.trigger->object(), &p.other->object()});
            gone = true;
        }
    if (gone) forgetTriggerPairs([now](const TriggerPair& p) { return p.seen != now; });
    // A contact ends only with an awake side (two resting bodies keep theirs, and static
    // geometry never wakes): the awake bodies' own pairs are looked at, not every pair.
    gone = false;
    for (btRigidBody* r : static_cast<DynamicsWorld&>(*world_).awake) {
        auto it = pairsOf_.find(r);
        if (it == pairsOf_.end()) continue;
        for (size_t i : it->second)
            gone = gone || contactPairs_[i].seen != now;
        if (gone) break;
    }
    if (gone)
        forgetContactPairs(
            [now](const ContactPair& p) { return p.seen != now && (p.a->isActive() || p.b->isActive()); });
    events_.insert(events_.end(), newContacts_.begin(), newContacts_.end());
}

template <class F> void PhysicsWorld::forgetTriggerPairs(F&& drop) {
    triggerPairs_.erase(std::remove_if(triggerPairs_.begin(), triggerPairs_.end(), drop),
                        triggerPairs_.end());
    // The index holds places in the vector, and erasing shifts them, so it is made again from the
    // start.
    triggerIndex_.clear();
    for (size_t i = 0; i < triggerPairs_.size(); ++i)
        triggerIndex_.emplace(key(triggerPairs_[i].trigger, triggerPairs_[i].other), i);
}

template <class F> void PhysicsWorld::forgetContactPairs(F&& drop) {
    contactPairs_.erase(std::remove_if(contactPairs_.begin(), contactPairs_.end(), drop),
                        contactPairs_.end());
    contactIndex_.clear();
    pairsOf_.clear();
    for (size_t i = 0; i < contactPairs_.size(); ++i) {
        contactIndex_.emplace(key(contactPairs_[i].a, contactPairs_[i].b), i);
        pairsOf_[contactPairs_[i].a].push_back(i);
        pairsOf_[contactPairs_[i].b].push_back(i);
    }
}

// Delivers to both sides of each event. Any hook may destroy or switch off what later events name,
// so state is tested again before each call and not just once at the top.
void PhysicsWorld::dispatch(std::vector<Event>& events) {
    for (const Event& e : events) {
        if (!e.oa || !e.ob) continue;
        if (e.kind == EventKind::Contact) {
            if (e.oa->destroyed() || e.ob->destroyed()) continue;
            for (SceneObject* side : {e.oa, e.ob}) {
                SceneObject& other = side == e.oa ? *e.ob : *e.oa;
                for (Behaviour* b : listeners(*side, kHookContact)) {
                    if (other.destroyed() || b->destroyed() || !b->live()) continue;
                    guarded(b, "onContactStart", [&] { b->onContactStart(other); });
                }
            }
            continue;
        }
        // An enter or stay is pointless once either collider is off, but a leave still goes out:
        // it is often caused by just that.
        if (e.kind != EventKind::Leave && (!e.a->live() || !e.b->live())) continue;
        for (int s = 0; s < 2; ++s) {
            SceneObject& side = s == 0 ? *e.oa : *e.ob;
            Collider& other = s == 0 ? *e.b : *e.a;
            for (Behaviour* b : listeners(side, kHookVolume)) {
                if (b->destroyed() || !b->live()) continue;
                // An earlier listener may have switched the other collider off; the rest on this
                // side then hear nothing of it.
                if (e.kind != EventKind::Leave && !other.live()) break;
                switch (e.kind) {
                case EventKind::Enter:
                    guarded(b, "onVolumeEnter", [&] { b->onVolumeEnter(other); });
                    break;
                case EventKind::Stay:
                    guarded(b, "onVolumeStay", [&] { b->onVolumeStay(other); });
                    break;
                default:
                    guarded(b, "onVolumeLeave", [&] { b->onVolumeLeave(other); });
                    break;
                }
            }
            // Both colliders sit on the same object, whose listeners have been told already.
            if (s == 0 && e.oa == e.ob) break;
        }
    }
}

void PhysicsWorld::flushPendingLeaves() {
    if (pendingLeaves_.empty()) return;
    std::vector<Event> events;
    // Swapped out first so that leaves queued by a hook wait for the next delivery and do not
    // change the list being walked.
    events.swap(pendingLeaves_);
    dispatch(events);
    settle(events);
}

// pendingIn marks a collider that a queued event still names. After delivery the marks are
// cleared, but only those that point at this world, as the collider may be queued in another one
// by now.
void PhysicsWorld::settle(const std::vector<Event>& delivered) {
    for (const Event& e : delivered)
        for (Collider* c : {e.a, e.b})
            if (c && c->impl()->pendingIn == this) c->impl()->pendingIn = nullptr;
    // Those queued again while delivering keep their mark.
    for (const Event& e : pendingLeaves_)
        for (Collider* c : {e.a, e.b})
            if (c) c->impl()->pendingIn = this;
}

void PhysicsWorld::forgetPending(Collider& c) {
    // Drops queued leaves that name this collider; delivering them after it is gone would follow a
    // dead pointer.
    pendingLeaves_.erase(std::remove_if(pendingLeaves_.begin(), pendingLeaves_.end(),
                                        [&](const Event& e) { return e.a == &c || e.b == &c; }),
                         pendingLeaves_.end());
}

// Contact pairs are keyed by address, and a new object could get the same one and be taken for an
// old contact. Wheels standing on the object let go of it for the same reason. Contacts have no
// leave event, so none is queued.
void PhysicsWorld::dropPairsOf(const btCollisionObject* o) {
    forgetContactPairs([o](const ContactPair& p) { return p.a == o || p.b == o; });
    for (PhysicsWheel* w : wheels_)
        if (w->impl()->state.ground == o) {
            w->impl()->state.ground = nullptr;
            w->impl()->state.grounded = false;
        }
}

void PhysicsWorld::dropTriggerPairsOf(Collider* c) {
    bool any = false;
    for (auto& p : triggerPairs_)
        if (p.trigger == c || p.other == c) {
            // Queued and not delivered at once, because this runs in the middle of removing or
            // rebuilding a collider, when a hook must not change the lists.
            pendingLeaves_.push_back(
                {EventKind::Leave, p.trigger, p.other, &p.trigger->object(), &p.other->object()});
            p.trigger->impl()->pendingIn = this;
            p.other->impl()->pendingIn = this;
            any = true;
        }
    if (any) forgetTriggerPairs([c](const TriggerPair& p) { return p.trigger == c || p.other == c; });
}

// ---- ray casts ----

namespace {
// Closest-hit ray for scripts. Unlike the wheel's it skips no body, and triggers count if asked
// for.
struct SceneRay : btCollisionWorld::ClosestRayResultCallback {
    SceneRay(const btVector3& from, const btVector3& to, bool triggers)
        : ClosestRayResultCallback(from, to), triggers(triggers) {}
    bool triggers;
    int part = -1;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return triggers || !(o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        part = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
    }
};
} // namespace

std::optional<RaycastHit> PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                                bool hitTriggers) {
    // Lets the ray see colliders added since the last step. Objects already built stay at the pose
    // Bullet has; a transform moved since then is taken over by the next syncPoses.
    syncStructure();
    float len = direction.length();
    // Written as negations so that a NaN fails them too and gives no hit. A zero direction cannot
    // be normalised.
    if (!(len > 1e-9f) || !(maxDistance > 0)) return std::nullopt;
    // An endless distance is cut to a finite one, or the end point below would not be a number
    // Bullet can use.
    maxDistance = std::min(maxDistance, 1e6f);
    btVector3 from = toBt(origin), to = from + toBt(direction / len) * maxDistance;
    SceneRay ray(from, to, hitTriggers);
    world_->rayTest(from, to, ray);
    if (!ray.hasHit()) return std::nullopt;
    RaycastHit h;
    h.point = toHy(ray.m_hitPointWorld);
    h.normal = toHy(ray.m_hitNormalWorld.normalized());
    // The fraction runs along the normalised direction, so this is in metres whatever the length
    // of the direction passed in.
    h.distance = ray.m_closestHitFraction * maxDistance;
    h.collider = colliderOf(ray.m_collisionObject, ray.part);
    return h;
}

} // namespace hy
