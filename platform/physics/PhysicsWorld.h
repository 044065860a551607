#pragma once
// The Bullet world behind Physics.h, one per scene. Private to platform/physics (and the
// physics benchmark); game scripts never include it.

#include "platform/core/Scene.h"
#include "platform/physics/Physics.h"

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace hy {

inline btVector3 toBt(Vec3 v) {
    return {v.x, v.y, v.z};
}
inline Vec3 toHy(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion toBt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quat toHy(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}

// Broadphase groups: static geometry never pairs with static geometry or static triggers.
enum CollisionGroup : int {
    kGroupStatic = 1 << 6,
    kGroupBody = 1 << 7,
    kGroupKinematic = 1 << 8,
    kGroupStaticTrigger = 1 << 9,
    kGroupBodyTrigger = 1 << 10,
};
int collisionMask(int group);

// A transform and its ancestors, upward, as last seen (n < 0: too deep to remember).
struct TransformChain {
    static constexpr int kMax = 5;
    const Transform* at[kMax] = {};
    int n = 0;
};

// What a Bullet collision object stands for (its user index).
enum ObjectKind : int { kKindCollider = 1, kKindBody = 2 };

// The suspension, tyre and spin state of one wheel, and the model that moves it. Written
// against Bullet alone, so the benchmark can run the same model on a bare Bullet world.
struct WheelParams {
    btVector3 mount;   // world
    btVector3 up;      // world, unit
    btVector3 forward; // world, unit, before steering
    float radius = 0.5f, travel = 0.3f, spring = 35000, damper = 4500, mass = 20;
    float forwardStiffness = 1, sidewaysStiffness = 1;
    float rollingResistance = 0.015f, governedSpeed = 0;
    float motorTorque = 0, brakeTorque = 0, steerDegrees = 0;
};
struct WheelState {
    bool grounded = false;
    btVector3 point, normal;
    float length = 0;  // current suspension length, metres below the mount
    float impulse = 0; // suspension impulse of the last step
    float omega = 0;   // rad/s, positive rolls forward
    float spin = 0;    // degrees
    float forwardSlip = 0, sidewaysSlip = 0;
    float groundFriction = 0.6f;
    const btCollisionObject* ground = nullptr;
    int groundPart = -1;
    // Scratch for the friction pass.
    btVector3 fwd, side, rel;
    float accSide = 0, accBrake = 0;
};
// The friction coefficient (0 to 1) of what a wheel stands on: a collision object and, for
// a compound body, the index of its part.
using GroundFriction = float (*)(const btCollisionObject* ground, int part, const void* ctx);
// The coefficient a collision object stores in Bullet (the default GroundFriction).
float storedFriction(const btCollisionObject* ground, int part, const void* ctx);
// Rays, spring and damper, then tyre friction by sequential impulses, for all wheels of
// one chassis. `gravity` is applied here (the chassis has its own gravity switched off) so
// that friction holds against it within the same step. Without `friction` a ground's
// coefficient is read back from Bullet's (the square of the stored root).
void stepWheels(btDynamicsWorld& world, btRigidBody& chassis, const btVector3& gravity, bool applyForces,
                const WheelParams* params, WheelState* const* states, int count, float dt,
                GroundFriction friction = nullptr, const void* ctx = nullptr);

class PhysicsWorld : public SceneSystem {
  public:
    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;
    void physicsStep(float dt) override;

    static PhysicsWorld* of(const SceneObject& obj);

    // Components join and leave.
    void addBody(RigidBody& b);
    void removeBody(RigidBody& b);
    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    void addWheel(PhysicsWheel& w);
    void removeWheel(PhysicsWheel& w);
    void addJoint(Component& j);
    void removeJoint(Component& j);
    void addForce(ConstantForce& f);
    void removeForce(ConstantForce& f);
    void applyKinematic(RigidBody& b);

    std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float maxDistance, bool hitTriggers);
    // Leaves caused by colliders that went away, delivered after the next step or at the
    // end of the frame, whichever comes first.
    void flushPendingLeaves();
    // A collider being freed takes its undelivered leaves with it.
    void forgetPending(Collider& c);
    bool liveBody(const RigidBody* b) const { return b && liveBodies_.count(b) != 0; }
    btDiscreteDynamicsWorld& bullet() { return *world_; }
    Collider* colliderOf(const btCollisionObject* o, int part) const;
    // The friction the scene gave the collider a wheel stands on.
    static float sceneFriction(const btCollisionObject* ground, int part, const void* world);

  private:
    struct TriggerPair {
        Collider* trigger;
        Collider* other;
        unsigned long seen; // the step that last found it
    };
    struct ContactPair {
        const btCollisionObject* a;
        const btCollisionObject* b;
        unsigned long seen;
    };
    using PairKey = std::pair<const void*, const void*>;
    struct PairHash {
        size_t operator()(const PairKey& p) const {
            auto a = reinterpret_cast<uintptr_t>(p.first), b = reinterpret_cast<uintptr_t>(p.second);
            return std::hash<uintptr_t>()(a * 31 + b);
        }
    };
    enum class EventKind { Enter, Stay, Leave, Contact };
    struct Event {
        EventKind kind;
        Collider* a = nullptr;
        Collider* b = nullptr;
        SceneObject* oa = nullptr;
        SceneObject* ob = nullptr;
    };

    void syncStructure();
    void buildCollider(Collider& c);
    void unbuildCollider(Collider& c);
    void buildBody(RigidBody& b);
    void refreshMass(RigidBody& b);
    void syncPoses();
    void syncJoints();
    void buildJoint(Component& j);
    void dropJoint(Component& j);
    void applyJointSettings(ConfigurableJoint& j);
    void slideJoints();
    void stepVehicles(float dt);
    void applyAirDrag(float dt);
    void writeBack();
    // Joints to kinematic parts mounted on a body bear on that body (MountReactions.cpp):
    // the body a connected part's constraint is built on, the frames kept on the parts as
    // they move, and what each part passed to its body in the step.
    RigidBody* bearerOf(RigidBody* connected) const;
    void followMountedParts();
    void readMountReactions();
    // Contact points with fixed geometry kept on parts of a body that moved within it hold
    // the parts' old places (a leg raised off an endless ground, whose bounds always overlap
    // it, would go on carrying the body): they are let go, and the next pass finds the parts
    // where they are.
    void forgetMovedPartContacts(const btRigidBody& body, const std::vector<int>& parts);
    std::vector<int> movedParts_;
    void gatherEvents();
    void dispatch(std::vector<Event>& events);
    void settle(const std::vector<Event>& delivered);
    void dropPairsOf(const btCollisionObject* o);
    void dropTriggerPairsOf(Collider* c);
    template <class F> void forgetTriggerPairs(F&& drop);
    template <class F> void forgetContactPairs(F&& drop);

    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btOverlapFilterCallback> mountFilter_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    btVector3 gravity_{0, -9.81f, 0};

    std::vector<RigidBody*> bodies_; // in depth order (parents first) after a sync
    std::unordered_set<const RigidBody*> liveBodies_;
    std::vector<Collider*> colliders_;
    std::vector<Collider*> looseColliders_;      // those with an object of their own (static, triggers)
    std::vector<RigidBody*> vehicles_, dragged_; // this step's bodies with wheels, with air drag
    std::vector<PhysicsWheel*> wheels_;
    std::vector<Component*> joints_;
    std::vector<ConstantForce*> forces_;
    bool structureDirty_ = true;
    bool jointsDirty_ = true;

    // Pairs in the order they were found, and where each one is.
    std::vector<TriggerPair> triggerPairs_;
    std::vector<ContactPair> contactPairs_;
    std::unordered_map<PairKey, size_t, PairHash> triggerIndex_, contactIndex_;
    unsigned long stepCount_ = 0;
    std::vector<Event> newContacts_;
    std::vector<Event> pendingLeaves_;
    std::vector<WheelParams> wheelParams_;
    std::vector<WheelState*> wheelStateScratch_;
    std::vector<Event> events_;
    unsigned long writeStep_ = 0;
    std::vector<RigidBody*> written_; // this write-back's bodies, parents first
    // Each object's contact pairs, by place in contactPairs_.
    std::unordered_map<const btCollisionObject*, std::vector<size_t>> pairsOf_;
    std::vector<RigidBody*> carriers_; // bodies given a carried force in the last step
};

// The Bullet side of each component.
struct RigidBody::Impl {
    // What every step reads first, together: whether the transform moved, and what the
    // Bullet body has now, to notice field changes.
    unsigned long stamp = ~0ul;
    TransformChain chain;
    float mass = -1, drag = -1, angularDrag = -1;
    bool gravity = false, kinematic = false, frozen = false, jointed = false;
    bool massDirty = true;
    bool partsBelow = false;             // a collider part sits on an object below the body's own
    unsigned long wroteStep = 0;         // the write-back that last moved its transform
    size_t order = 0;                    // its place in the world's depth-ordered list
    std::vector<RigidBody*> childBodies; // bodies whose nearest body above is this one
    bool inWorld = false;
    size_t wheelCount = 0;
    std::vector<PhysicsWheel*> wheels;
    std::unique_ptr<btRigidBody> body;
    RigidBody* parentBody = nullptr; // the nearest body above it, if any

    PhysicsWorld* world = nullptr;
    std::unique_ptr<btCompoundShape> shape;
    std::vector<Collider*> parts; // compound children, by child index
    btVector3 com{0, 0, 0};       // body frame origin in the object's frame (unscaled)
    int depth = 0;
    // A mounted kinematic part: the force its joints passed to its mount in the last step.
    btVector3 carried{0, 0, 0};
    // Set before the body exists.
    Vec3 pendingVelocity, pendingAngular;
};

struct Collider::Impl {
    PhysicsWorld* world = nullptr;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object; // static colliders and triggers
    std::vector<float> heights;                // height field samples the shape reads
    RigidBody* body = nullptr;                 // owner (a compound part, or a trigger it carries)
    bool built = false;
    bool inCompound = false;
    unsigned long stamp = ~0ul;
    btVector3 offset{0, 0, 0};         // of the shape from the collider's centre
    TransformChain chain;              // static colliders and triggers
    PhysicsWorld* pendingIn = nullptr; // a world holding a leave that names it
};

struct PhysicsWheel::Impl {
    PhysicsWorld* world = nullptr;
    RigidBody* body = nullptr;
    WheelState state;
};

struct JointImpl {
    PhysicsWorld* world = nullptr;
    std::unique_ptr<btGeneric6DofSpring2Constraint> constraint;
    RigidBody* body = nullptr;      // the joint's own body when built
    RigidBody* connected = nullptr; // the connected body it was built with
    bool built = false;
    btJointFeedback feedback; // what the solver applied to each side in the last step
    // A connected kinematic part mounted on a body: the constraint is built on that body
    // (the bearer), at the part's frame, which follows the part every step.
    RigidBody* bearer = nullptr;
    btTransform partFrame; // the constraint's frame in the part's Bullet frame
};
struct ConfigurableJoint::Impl : JointImpl {
    // The settings the constraint has.
    JointMotion motion[6] = {};
    bool slides = false; // a linear axis is not locked
    btTransform frameA;  // the anchor's frame in the body, before sliding
    SoftJointLimit limit;
    float angularLimit = 0;
    Vec3 anchor, connectedAnchor;
    bool autoConfigure = true;
};
struct FixedJoint::Impl : JointImpl {};

} // namespace hy
