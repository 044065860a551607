#include "platform/physics/PhysicsWorld.h"

#include "platform/core/Log.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <algorithm>
#include <cmath>

namespace hy {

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

// A cheap fingerprint of a transform and its ancestors: it changes whenever any of their
// local poses (or the chain itself) changes.
unsigned long chainStamp(const Transform& t, const Transform* stop = nullptr) {
    unsigned long s = static_cast<unsigned long>(1469598103934665603ull); // 32 bits in wasm
    for (const Transform* p = &t; p && p != stop; p = p->parent())
        s = (s ^ (p->changes() + reinterpret_cast<uintptr_t>(p))) * 1099511628211ul;
    return s;
}

// The same fingerprint from a remembered chain (a transform and its ancestors), without
// walking the objects. Any re-parenting changes a transform of the chain, so a stale chain
// shows as a changed stamp and is walked afresh.
unsigned long chainStamp(const TransformChain& c, const Transform& t) {
    if (c.n < 0) return chainStamp(t);
    unsigned long s = static_cast<unsigned long>(1469598103934665603ull); // 32 bits in wasm
    for (int i = 0; i < c.n; ++i)
        s = (s ^ (c.at[i]->changes() + reinterpret_cast<uintptr_t>(c.at[i]))) * 1099511628211ul;
    return s;
}
void rememberChain(const Transform& t, TransformChain& c) {
    c.n = 0;
    for (const Transform* p = &t; p; p = p->parent()) {
        if (c.n == TransformChain::kMax) {
            c.n = -1; // too deep to remember: walked every time
            return;
        }
        c.at[c.n++] = p;
    }
}

btTransform poseOf(const Transform& t) {
    return btTransform(toBt(t.rotation()), toBt(t.position()));
}
btTransform shift(const btVector3& v) {
    return btTransform(btQuaternion::getIdentity(), v);
}

int depthOf(const SceneObject& o) {
    int d = 0;
    for (const SceneObject* p = o.parent(); p; p = p->parent())
        ++d;
    return d;
}

JointImpl* jointImpl(Component& j) {
    if (auto* c = dynamic_cast<ConfigurableJoint*>(&j)) return c->impl();
    if (auto* f = dynamic_cast<FixedJoint*>(&j)) return f->impl();
    return nullptr;
}
RigidBody* connectedOf(Component& j) {
    if (auto* c = dynamic_cast<ConfigurableJoint*>(&j)) return c->connectedBody;
    if (auto* f = dynamic_cast<FixedJoint*>(&j)) return f->connectedBody;
    return nullptr;
}

float clampf(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

float absf(float v) {
    return std::fabs(v);
}
float maxf(float a, float b) {
    return a > b ? a : b;
}

std::unique_ptr<btCollisionShape> makeShape(Collider& c, std::vector<float>& heights, btVector3& offset) {
    Vec3 s = c.transform().lossyScale();
    s = {absf(s.x), absf(s.y), absf(s.z)};
    const float tiny = 1e-3f;
    offset = btVector3(0, 0, 0);
    if (auto* b = dynamic_cast<BoxCollider*>(&c)) {
        btVector3 h(maxf(absf(b->size.x * s.x) / 2, tiny), maxf(absf(b->size.y * s.y) / 2, tiny),
                    maxf(absf(b->size.z * s.z) / 2, tiny));
        return std::make_unique<btBoxShape>(h);
    }
    if (auto* sp = dynamic_cast<SphereCollider*>(&c))
        return std::make_unique<btSphereShape>(maxf(absf(sp->radius) * maxf(s.x, maxf(s.y, s.z)), tiny));
    auto axisScale = [&](Axis a, float& along, float& across) {
        along = a == Axis::XAxis ? s.x : a == Axis::YAxis ? s.y : s.z;
        across = a == Axis::XAxis ? maxf(s.y, s.z) : a == Axis::YAxis ? maxf(s.x, s.z) : maxf(s.x, s.y);
    };
    if (auto* cp = dynamic_cast<CapsuleCollider*>(&c)) {
        float along, across;
        axisScale(cp->direction, along, across);
        float r = maxf(absf(cp->radius) * across, tiny);
        float mid = maxf(absf(cp->height) * along - 2 * r, 0);
        if (cp->direction == Axis::XAxis) return std::make_unique<btCapsuleShapeX>(r, mid);
        if (cp->direction == Axis::ZAxis) return std::make_unique<btCapsuleShapeZ>(r, mid);
        return std::make_unique<btCapsuleShape>(r, mid);
    }
    if (auto* cy = dynamic_cast<CylinderCollider*>(&c)) {
        float along, across;
        axisScale(cy->direction, along, across);
        float r = maxf(absf(cy->radius) * across, tiny), h = maxf(absf(cy->height) * along / 2, tiny);
        if (cy->direction == Axis::XAxis) return std::make_unique<btCylinderShapeX>(btVector3(h, r, r));
        if (cy->direction == Axis::ZAxis) return std::make_unique<btCylinderShapeZ>(btVector3(r, r, h));
        return std::make_unique<btCylinderShape>(btVector3(r, h, r));
    }
    if (auto* g = dynamic_cast<GroundCollider*>(&c)) {
        if (!g->heights.empty()) {
            size_t n = g->cells > 1 ? size_t(g->cells) : 0;
            if (n && g->heights.size() == n * n && g->size.x > 0 && g->size.y > 0) {
                heights = g->heights;
                auto [lo, hi] = std::minmax_element(heights.begin(), heights.end());
                float minH = *lo, maxH = *hi;
                auto shape = std::make_unique<btHeightfieldTerrainShape>(int(n), int(n), heights.data(), minH,
                                                                         maxH, 1, false);
                shape->setLocalScaling(btVector3(g->size.x / float(n - 1), 1, g->size.y / float(n - 1)));
                // Bullet centres the field on its middle height.
                offset = btVector3(0, (minH + maxH) / 2, 0);
                return shape;
            }
            log::error("GroundCollider on '" + c.object().path() + "': " + std::to_string(g->heights.size()) +
                       " heights do not make a field of " + std::to_string(g->cells) + " by " +
                       std::to_string(g->cells) + "; using a plane");
        }
        return std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), 0);
    }
    return std::make_unique<btBoxShape>(btVector3(0.5f * s.x, 0.5f * s.y, 0.5f * s.z));
}

btTransform colliderPose(Collider& c, const btVector3& offset) {
    const Transform& t = c.transform();
    return btTransform(toBt(t.rotation()), toBt(t.pointToWorld(c.center))) * shift(offset);
}

template <class F> void guarded(Component* c, const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        log::error(std::string("exception in ") + std::string(c->typeName()) + "." + what + ": " + e.what());
    } catch (...) {
        log::error(std::string("exception in ") + std::string(c->typeName()) + "." + what);
    }
}

// Behaviours of `obj` that may hear a hook now.
std::vector<Behaviour*> listeners(SceneObject& obj, HookBit bit) {
    std::vector<Behaviour*> out;
    if (obj.destroyed()) return out;
    for (auto& c : obj.components())
        if ((c->hooks() & bit) && c->live() && c->started() && !c->destroyed())
            out.push_back(static_cast<Behaviour*>(c.get()));
    return out;
}

std::pair<const void*, const void*> key(const void* a, const void* b) {
    return a < b ? std::pair(a, b) : std::pair(b, a);
}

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
        if (w->m_index >= 0 && size_t(w->m_index) < parts.size() &&
            parts[size_t(w->m_index)]->impl()->shape.get() == shape)
            return clampf(parts[size_t(w->m_index)]->friction, 0, 1);
        for (const Collider* c : parts)
            if (c->impl()->shape.get() == shape) return clampf(c->friction, 0, 1);
    } else if (o->getUserIndex() == kKindCollider) {
        return clampf(static_cast<Collider*>(o->getUserPointer())->friction, 0, 1);
    }
    float f = o->getFriction();
    return f * f;
}

// Called for the contacts of bodies whose colliders differ in friction (a steel blade on a
// machine), so each part grips as its collider says; combined as Bullet combines the roots.
bool partContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                      const btCollisionObjectWrapper* b, int, int) {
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
        if (!p->impl()->kinematic) return false;
        for (const RigidBody* up = p->impl()->parentBody; world->liveBody(up); up = up->impl()->parentBody)
            if (up == m) return true;
        return false;
    }
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) ||
            !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
            return false;
        auto* oa = static_cast<const btCollisionObject*>(a->m_clientObject);
        auto* ob = static_cast<const btCollisionObject*>(b->m_clientObject);
        return !mountedOn(oa, ob) && !mountedOn(ob, oa);
    }
};
} // namespace

PhysicsWorld::PhysicsWorld(Scene&) {
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ =
        std::make_unique<DynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
    world_->setGravity(gravity_);
    gContactAddedCallback = partContactAdded;
    mountFilter_ = std::make_unique<MountFilter>(this);
    world_->getPairCache()->setOverlapFilterCallback(mountFilter_.get());
    // Static geometry updates its bounds only when it moves.
    world_->setForceUpdateAllAabbs(false);
}

PhysicsWorld::~PhysicsWorld() {
    for (const Event& e : pendingLeaves_)
        for (Collider* c : {e.a, e.b})
            if (c) c->impl()->pendingIn = nullptr;
    // Anything still here (objects moved to another scene) is let go.
    for (Component* j : joints_) {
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

PhysicsWorld* PhysicsWorld::of(const SceneObject& obj) {
    Scene* s = obj.scene();
    return s ? static_cast<PhysicsWorld*>(s->system(kPhysicsSlot)) : nullptr;
}

// ---- joining and leaving ----

void PhysicsWorld::addBody(RigidBody& b) {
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
    dropJoint(j);
    joints_.erase(it);
}

void PhysicsWorld::addForce(ConstantForce& f) {
    if (std::find(forces_.begin(), forces_.end(), &f) == forces_.end()) forces_.push_back(&f);
}
void PhysicsWorld::removeForce(ConstantForce& f) {
    forces_.erase(std::remove(forces_.begin(), forces_.end(), &f), forces_.end());
}

// ---- building ----

void PhysicsWorld::buildBody(RigidBody& b) {
    auto& I = *b.impl();
    I.shape = std::make_unique<btCompoundShape>(true, 0);
    I.com = btVector3(0, 0, 0);
    float m = std::max(b.mass, 1e-4f);
    btRigidBody::btRigidBodyConstructionInfo ci(m, nullptr, I.shape.get(),
                                                btVector3(0.1f * m, 0.1f * m, 0.1f * m));
    ci.m_friction = std::sqrt(0.6f);
    I.body = std::make_unique<btRigidBody>(ci);
    I.body->setUserPointer(&b);
    I.body->setUserIndex(kKindBody);
    I.body->setFlags(I.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    btTransform t = poseOf(b.transform());
    I.body->setWorldTransform(t);
    I.body->setInterpolationWorldTransform(t);
    I.body->setLinearVelocity(toBt(I.pendingVelocity));
    I.body->setAngularVelocity(toBt(I.pendingAngular * kDeg2Rad));
    I.kinematic = b.isKinematic();
    if (I.kinematic) {
        // No inverse inertia either: the solver must see a body nothing can turn, or a
        // heavy load pushes the part aside.
        I.body->setMassProps(0, btVector3(0, 0, 0));
        I.body->updateInertiaTensor();
        I.body->setCollisionFlags(I.body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        I.body->setActivationState(DISABLE_DEACTIVATION);
    }
    int group = I.kinematic ? kGroupKinematic : kGroupBody;
    world_->addRigidBody(I.body.get(), group, collisionMask(group));
    I.inWorld = true;
    I.massDirty = true;
    I.mass = -1;
    I.drag = I.angularDrag = -1;
    I.gravity = I.frozen = I.jointed = false;
    I.wheelCount = ~size_t(0);
    I.stamp = chainStamp(b.transform());
}

void PhysicsWorld::buildCollider(Collider& c) {
    auto& I = *c.impl();
    RigidBody* body = dynamic_cast<GroundCollider*>(&c) ? nullptr : c.attachedBody();
    btVector3& offset = I.offset;
    I.shape = makeShape(c, I.heights, offset);
    I.body = body;
    btTransform pose = colliderPose(c, offset);
    if (body && !c.isTrigger) {
        auto& B = *body->impl();
        btTransform child = shift(-B.com) * (poseOf(body->transform()).inverse() * pose);
        B.shape->addChildShape(child, I.shape.get());
        B.parts.push_back(&c);
        B.massDirty = true;
        I.inCompound = true;
        I.stamp = chainStamp(c.transform(), &body->transform());
    } else {
        I.object = std::make_unique<btCollisionObject>();
        btCollisionObject& o = *I.object;
        o.setCollisionShape(I.shape.get());
        o.setWorldTransform(pose);
        o.setUserPointer(&c);
        o.setUserIndex(kKindCollider);
        o.setFriction(std::sqrt(clampf(c.friction, 0, 1)));
        o.setRestitution(std::sqrt(clampf(c.bounciness, 0, 1)));
        int group;
        if (c.isTrigger) {
            o.setCollisionFlags(
                o.getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE |
                (body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT));
            o.setActivationState(DISABLE_DEACTIVATION);
            group = body ? kGroupBodyTrigger : kGroupStaticTrigger;
            if (body && body->impl()->body) o.setIgnoreCollisionCheck(body->impl()->body.get(), true);
        } else {
            o.setCollisionFlags(o.getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
            // Static geometry sleeps: it is tested against awake bodies only.
            o.setActivationState(ISLAND_SLEEPING);
            group = kGroupStatic;
        }
        world_->addCollisionObject(&o, group, collisionMask(group));
        world_->updateSingleAabb(&o);
        rememberChain(c.transform(), I.chain);
        I.stamp = chainStamp(I.chain, c.transform());
        looseColliders_.push_back(&c);
    }
    I.built = true;
}

void PhysicsWorld::unbuildCollider(Collider& c) {
    auto& I = *c.impl();
    if (!I.built) return;
    dropTriggerPairsOf(&c);
    if (I.inCompound && I.body) {
        auto& B = *I.body->impl();
        auto it = std::find(B.parts.begin(), B.parts.end(), &c);
        if (it != B.parts.end() && B.shape) {
            int i = int(it - B.parts.begin());
            B.shape->removeChildShapeByIndex(i); // swaps the last child into i
            std::swap(B.parts[size_t(i)], B.parts.back());
            B.parts.pop_back();
            B.shape->recalculateLocalAabb();
            B.massDirty = true;
        }
    } else if (I.object) {
        world_->removeCollisionObject(I.object.get());
        dropPairsOf(I.object.get());
        I.object.reset();
        looseColliders_.erase(std::find(looseColliders_.begin(), looseColliders_.end(), &c));
    }
    I.shape.reset();
    I.heights.clear();
    I.built = I.inCompound = false;
    I.body = nullptr;
}

void PhysicsWorld::refreshMass(RigidBody& b) {
    auto& I = *b.impl();
    btRigidBody& r = *I.body;
    I.partsBelow = std::any_of(I.parts.begin(), I.parts.end(),
                               [&](const Collider* c) { return &c->object() != &b.object(); });
    btVector3 com(0, 0, 0);
    if (b.centerOfMassSet()) {
        com = toBt(b.centerOfMass());
    } else if (!I.parts.empty()) {
        // The colliders' centre, weighted by the volume of their bounds.
        float total = 0;
        btTransform id = btTransform::getIdentity();
        for (int i = 0; i < I.shape->getNumChildShapes(); ++i) {
            btVector3 lo, hi;
            I.shape->getChildShape(i)->getAabb(id, lo, hi);
            btVector3 e = hi - lo;
            float vol = std::max(e.x() * e.y() * e.z(), 1e-6f);
            com += (I.shape->getChildTransform(i).getOrigin() + I.com) * vol;
            total += vol;
        }
        com /= total;
    }
    if (com != I.com) {
        btVector3 delta = com - I.com;
        for (int i = 0; i < I.shape->getNumChildShapes(); ++i) {
            btTransform t = I.shape->getChildTransform(i);
            t.setOrigin(t.getOrigin() - delta);
            I.shape->updateChildTransform(i, t, false);
        }
        I.shape->recalculateLocalAabb();
        btTransform w = r.getWorldTransform();
        w.setOrigin(w.getOrigin() + w.getBasis() * delta);
        r.setWorldTransform(w);
        r.setInterpolationWorldTransform(w);
        I.com = com;
    }
    if (!b.isKinematic()) {
        float m = std::max(b.mass, 1e-4f);
        btVector3 inertia(0.1f * m, 0.1f * m, 0.1f * m);
        if (!I.parts.empty()) I.shape->calculateLocalInertia(m, inertia);
        r.setMassProps(m, inertia);
        r.updateInertiaTensor();
    }
    if (!I.parts.empty()) {
        r.setFriction(std::sqrt(clampf(I.parts[0]->friction, 0, 1)));
        bool mixed = std::any_of(I.parts.begin(), I.parts.end(),
                                 [&](const Collider* c) { return c->friction != I.parts[0]->friction; });
        int flags = r.getCollisionFlags() & ~btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
        r.setCollisionFlags(mixed ? flags | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK : flags);
        r.setRestitution(std::sqrt(clampf(I.parts[0]->bounciness, 0, 1)));
    }
    if (I.inWorld) world_->updateSingleAabb(&r);
    I.mass = b.mass;
    I.massDirty = false;
}

void PhysicsWorld::applyKinematic(RigidBody& b) {
    auto& I = *b.impl();
    if (!I.body) return;
    btRigidBody& r = *I.body;
    bool kin = b.isKinematic();
    if (I.inWorld) world_->removeRigidBody(&r);
    I.inWorld = false;
    if (kin) {
        // Frozen where it is; from now on it follows its transform.
        r.setLinearVelocity(btVector3(0, 0, 0));
        r.setAngularVelocity(btVector3(0, 0, 0));
        r.setMassProps(0, btVector3(0, 0, 0));
        r.updateInertiaTensor();
        r.setCollisionFlags(r.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        r.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        r.setCollisionFlags(r.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        I.kinematic = false;
        refreshMass(b);
        r.forceActivationState(I.jointed || !I.wheels.empty() ? DISABLE_DEACTIVATION : ACTIVE_TAG);
        r.activate(true);
    }
    r.setInterpolationWorldTransform(r.getWorldTransform());
    // Set before it re-enters: the pairs it meets there see whether it is a mounted part.
    I.kinematic = kin;
    int group = kin ? kGroupKinematic : kGroupBody;
    world_->addRigidBody(&r, group, collisionMask(group));
    I.inWorld = true;
    I.stamp = chainStamp(b.transform());
}

void PhysicsWorld::syncStructure() {
    if (!structureDirty_) return;
    structureDirty_ = false;
    for (RigidBody* b : bodies_) {
        // The mount first: the pairs a new body meets as it enters the world see it.
        const SceneObject* up = b->object().parent();
        RigidBody* above = up ? up->getInParents<RigidBody>() : nullptr;
        b->impl()->parentBody = liveBody(above) ? above : nullptr;
        if (!b->impl()->body) buildBody(*b);
        b->impl()->depth = depthOf(b->object());
        rememberChain(b->transform(), b->impl()->chain);
    }
    std::stable_sort(bodies_.begin(), bodies_.end(),
                     [](RigidBody* a, RigidBody* b) { return a->impl()->depth < b->impl()->depth; });
    for (size_t i = 0; i < bodies_.size(); ++i) {
        bodies_[i]->impl()->order = i;
        bodies_[i]->impl()->childBodies.clear();
    }
    for (RigidBody* b : bodies_)
        if (RigidBody* up = b->impl()->parentBody) up->impl()->childBodies.push_back(b);
    // Each collider belongs to the nearest body above it; one whose body is not live waits.
    for (Collider* c : colliders_) {
        auto& I = *c->impl();
        RigidBody* want = dynamic_cast<GroundCollider*>(c) ? nullptr : c->attachedBody();
        bool usable = !want || liveBody(want);
        if (I.built && (!usable || I.body != want)) unbuildCollider(*c);
        if (!I.built && usable) buildCollider(*c);
    }
    for (PhysicsWheel* w : wheels_) {
        auto& I = *w->impl();
        RigidBody* want = w->object().getInParents<RigidBody>();
        if (!liveBody(want)) want = nullptr;
        if (I.body == want) continue;
        if (I.body) {
            auto& ws = I.body->impl()->wheels;
            ws.erase(std::remove(ws.begin(), ws.end(), w), ws.end());
        }
        I.body = want;
        if (want) want->impl()->wheels.push_back(w);
    }
    for (RigidBody* b : bodies_)
        if (b->impl()->massDirty) refreshMass(*b);
    jointsDirty_ = true;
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

void PhysicsWorld::dropJoint(Component& j) {
    JointImpl* J = jointImpl(j);
    if (J->constraint) world_->removeConstraint(J->constraint.get());
    J->constraint.reset();
    J->built = false;
    J->body = J->connected = J->bearer = nullptr;
}

namespace {
// The rotation order whose middle axis is the most held one, away from gimbal lock.
RotateOrder rotateOrder(const JointMotion m[6]) {
    int mid = 1;
    for (int a = 0; a < 3; ++a)
        if (int(m[3 + a]) < int(m[3 + mid])) mid = a;
    if (mid == 0) return RO_YXZ;
    if (mid == 2) return RO_XZY;
    return RO_XYZ;
}
} // namespace

void PhysicsWorld::buildJoint(Component& j) {
    JointImpl* J = jointImpl(j);
    RigidBody* own = j.object().get<RigidBody>();
    if (!liveBody(own) || !own->impl()->body) return;
    RigidBody* other = connectedOf(j);
    if (other && (!liveBody(other) || !other->impl()->body || other == own)) return;
    auto* cj = dynamic_cast<ConfigurableJoint*>(&j);
    btRigidBody& ra = *own->impl()->body;
    RigidBody* bearer = bearerOf(other);
    if (bearer == own) bearer = other;
    btRigidBody& rb = bearer ? *bearer->impl()->body : btTypedConstraint::getFixedBody();
    Vec3 anchor = cj ? cj->anchor : Vec3{};
    btTransform aBody = ra.getWorldTransform();
    btTransform frameA(btQuaternion::getIdentity(),
                       aBody.inverse() * toBt(own->transform().pointToWorld(anchor)));
    btTransform world = aBody * frameA;
    btTransform bBody = bearer ? rb.getWorldTransform() : btTransform::getIdentity();
    btTransform frameB = bBody.inverse() * world;
    if (cj && !cj->autoConfigureConnectedAnchor) {
        btVector3 at =
            other ? toBt(other->transform().pointToWorld(cj->connectedAnchor)) : toBt(cj->connectedAnchor);
        frameB.setOrigin(bBody.inverse() * at);
    }
    JointMotion motion[6] = {JointMotion::Locked, JointMotion::Locked, JointMotion::Locked,
                             JointMotion::Locked, JointMotion::Locked, JointMotion::Locked};
    if (cj) {
        JointMotion m[6] = {cj->xMotion,        cj->yMotion,        cj->zMotion,
                            cj->angularXMotion, cj->angularYMotion, cj->angularZMotion};
        std::copy(m, m + 6, motion);
    }
    // The joint's own body comes first: Bullet measures the linear axes in the first frame,
    // and a joint's axes are those of the body that carries it. So a hook whose x and z are
    // locked hangs along its own y axis and swings about the connected anchor, as a pendulum
    // on its rope, whichever way the boom head is turned.
    J->constraint =
        std::make_unique<btGeneric6DofSpring2Constraint>(ra, rb, frameA, frameB, rotateOrder(motion));
    for (int a = 0; a < 6; ++a)
        J->constraint->setParam(BT_CONSTRAINT_STOP_ERP, 0.8f, a);
    J->body = own;
    J->connected = other;
    J->bearer = bearer != other ? bearer : nullptr;
    if (J->bearer) J->partFrame = other->impl()->body->getWorldTransform().inverse() * (bBody * frameB);
    J->built = true;
    if (cj) {
        auto* C = cj->impl();
        C->frameA = frameA;
        C->anchor = cj->anchor;
        C->connectedAnchor = cj->connectedAnchor;
        C->autoConfigure = cj->autoConfigureConnectedAnchor;
        for (auto& m : C->motion)
            m = JointMotion(-1);
        applyJointSettings(*cj);
    } else {
        for (int a = 0; a < 6; ++a)
            J->constraint->setLimit(a, 0, 0);
    }
    J->constraint->setJointFeedback(&J->feedback);
    world_->addConstraint(J->constraint.get(), true);
    for (RigidBody* b : {own, other, bearer})
        if (b && !b->isKinematic()) {
            b->impl()->jointed = true;
            b->impl()->body->forceActivationState(DISABLE_DEACTIVATION);
        }
}

void PhysicsWorld::applyJointSettings(ConfigurableJoint& cj) {
    auto* C = cj.impl();
    JointMotion m[6] = {cj.xMotion,        cj.yMotion,        cj.zMotion,
                        cj.angularXMotion, cj.angularYMotion, cj.angularZMotion};
    if (std::equal(m, m + 6, C->motion) && cj.linearLimit == C->limit && cj.angularLimit == C->angularLimit)
        return;
    btGeneric6DofSpring2Constraint& c = *C->constraint;
    float lim = std::max(cj.linearLimit.limit, 0.0f);
    float bounce = clampf(cj.linearLimit.bounciness, 0, 1);
    float ang = std::fabs(cj.angularLimit) * kDeg2Rad;
    for (int a = 0; a < 3; ++a) {
        switch (m[a]) {
        case JointMotion::Locked:
            c.setLimit(a, 0, 0);
            break;
        case JointMotion::Limited:
            c.setLimit(a, -lim, lim);
            break;
        case JointMotion::Free:
            c.setLimit(a, 1, -1);
            break;
        }
        c.setBounce(a, bounce);
        switch (m[3 + a]) {
        case JointMotion::Locked:
            c.setLimit(3 + a, 0, 0);
            break;
        case JointMotion::Limited:
            c.setLimit(3 + a, -ang, ang);
            break;
        case JointMotion::Free:
            c.setLimit(3 + a, 1, -1);
            break;
        }
    }
    std::copy(m, m + 6, C->motion);
    C->slides = m[0] != JointMotion::Locked || m[1] != JointMotion::Locked || m[2] != JointMotion::Locked;
    C->limit = cj.linearLimit;
    C->angularLimit = cj.angularLimit;
    for (RigidBody* b : {C->body, C->connected})
        if (b && b->impl()->body) b->impl()->body->activate(true);
}

void PhysicsWorld::syncJoints() {
    for (Component* j : joints_) {
        JointImpl* J = jointImpl(*j);
        if (J->built) {
            bool rebuild = connectedOf(*j) != J->connected;
            if (auto* cj = dynamic_cast<ConfigurableJoint*>(j)) {
                auto* C = cj->impl();
                JointMotion m[6] = {cj->xMotion,        cj->yMotion,        cj->zMotion,
                                    cj->angularXMotion, cj->angularYMotion, cj->angularZMotion};
                rebuild = rebuild || !(cj->anchor == C->anchor) ||
                          !(cj->connectedAnchor == C->connectedAnchor) ||
                          cj->autoConfigureConnectedAnchor != C->autoConfigure ||
                          rotateOrder(m) != J->constraint->getRotationOrder();
                if (!rebuild) applyJointSettings(*cj);
            }
            if (!rebuild) continue;
            dropJoint(*j);
        }
        buildJoint(*j);
    }
    jointsDirty_ = false;
}

void PhysicsWorld::slideJoints() {
    // Bullet's rows hold only while the two frames nearly coincide: with a rope's length
    // between them, the turn of the hook's own axes would go unaccounted. So the own frame
    // slides along its free and limited axes to where the connected frame is (within the
    // limit), and the limits move by as much.
    for (Component* j : joints_) {
        auto* cj = dynamic_cast<ConfigurableJoint*>(j);
        if (!cj) continue;
        auto* C = cj->impl();
        if (!C->built || !C->slides) continue;
        btGeneric6DofSpring2Constraint& c = *C->constraint;
        btTransform a = c.getRigidBodyA().getWorldTransform() * C->frameA;
        btTransform b = c.getRigidBodyB().getWorldTransform() * c.getFrameOffsetB();
        btVector3 d = a.getBasis().transpose() * (b.getOrigin() - a.getOrigin());
        float lim = std::max(cj->linearLimit.limit, 0.0f);
        btVector3 slide(0, 0, 0);
        for (int k = 0; k < 3; ++k) {
            if (C->motion[k] == JointMotion::Free) {
                slide[k] = d[k];
            } else if (C->motion[k] == JointMotion::Limited) {
                slide[k] = clampf(d[k], -lim, lim);
                c.setLimit(k, -lim - slide[k], lim - slide[k]);
            }
        }
        btTransform moved = C->frameA;
        moved.setOrigin(moved.getOrigin() + moved.getBasis() * slide);
        c.setFrames(moved, c.getFrameOffsetB());
    }
}

void PhysicsWorld::stepVehicles(float dt) {
    for (RigidBody* b : vehicles_) {
        auto& I = *b->impl();
        size_t n = I.wheels.size();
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
            wheelStateScratch_[i] = &w.impl()->state;
        }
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
        if (speed < 1e-4f) continue;
        // Never more than stops the body within the step.
        float dv = std::min(0.5f * kAirDensity * b->dragArea * speed * speed * r.getInvMass() * dt, speed);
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
    Collider* c = static_cast<const PhysicsWorld*>(world)->colliderOf(ground, part);
    return c ? c->friction : storedFriction(ground, part, nullptr);
}

Collider* PhysicsWorld::colliderOf(const btCollisionObject* o, int part) const {
    if (!o) return nullptr;
    if (o->getUserIndex() == kKindCollider) return static_cast<Collider*>(o->getUserPointer());
    if (o->getUserIndex() == kKindBody) {
        auto& parts = static_cast<RigidBody*>(o->getUserPointer())->impl()->parts;
        if (part >= 0 && size_t(part) < parts.size()) return parts[size_t(part)];
        return parts.empty() ? nullptr : parts[0];
    }
    return nullptr;
}

namespace {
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
        if (e.kind != EventKind::Leave && (!e.a->live() || !e.b->live())) continue;
        for (int s = 0; s < 2; ++s) {
            SceneObject& side = s == 0 ? *e.oa : *e.ob;
            Collider& other = s == 0 ? *e.b : *e.a;
            for (Behaviour* b : listeners(side, kHookVolume)) {
                if (b->destroyed() || !b->live()) continue;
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
            if (s == 0 && e.oa == e.ob) break;
        }
    }
}

void PhysicsWorld::flushPendingLeaves() {
    if (pendingLeaves_.empty()) return;
    std::vector<Event> events;
    events.swap(pendingLeaves_);
    dispatch(events);
    settle(events);
}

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
    pendingLeaves_.erase(std::remove_if(pendingLeaves_.begin(), pendingLeaves_.end(),
                                        [&](const Event& e) { return e.a == &c || e.b == &c; }),
                         pendingLeaves_.end());
}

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
    syncStructure();
    float len = direction.length();
    if (!(len > 1e-9f) || !(maxDistance > 0)) return std::nullopt;
    maxDistance = std::min(maxDistance, 1e6f);
    btVector3 from = toBt(origin), to = from + toBt(direction / len) * maxDistance;
    SceneRay ray(from, to, hitTriggers);
    world_->rayTest(from, to, ray);
    if (!ray.hasHit()) return std::nullopt;
    RaycastHit h;
    h.point = toHy(ray.m_hitPointWorld);
    h.normal = toHy(ray.m_hitNormalWorld.normalized());
    h.distance = ray.m_closestHitFraction * maxDistance;
    h.collider = colliderOf(ray.m_collisionObject, ray.part);
    return h;
}

} // namespace hy
