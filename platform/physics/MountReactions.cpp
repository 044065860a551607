// A machine's moving parts (the boom head, a fork carriage, a bucket) are kinematic: the
// scripts set their poses, and the solver meets them as bodies nothing can push. What the
// solver applies to such a part (a rope's pull through its joint, a pallet's weight through
// its contacts) is handed here to the dynamic body it is mounted on, at the point where it
// acts, so the machine bears it. The mount feels it one step later: the lag of one step is
// what keeps the parts where their scripts put them.

#include "platform/physics/PhysicsWorld.h"

namespace hy {

namespace {

// The dynamic body that bears a kinematic part: the nearest one above it.
RigidBody* mountOf(const PhysicsWorld& w, const RigidBody& part) {
    for (RigidBody* up = part.impl()->parentBody; w.liveBody(up); up = up->impl()->parentBody)
        if (!up->impl()->kinematic) return up;
    return nullptr;
}

RigidBody* bodyOf(const btCollisionObject* o) {
    return o && o->getUserIndex() == kKindBody ? static_cast<RigidBody*>(o->getUserPointer()) : nullptr;
}

JointImpl* jointOf(Component& j) {
    if (auto* c = dynamic_cast<ConfigurableJoint*>(&j)) return c->impl();
    if (auto* f = dynamic_cast<FixedJoint*>(&j)) return f->impl();
    return nullptr;
}

} // namespace

void PhysicsWorld::passMountReactions(float dt) {
    // The mounted parts of this step, each with its mount.
    std::unordered_map<const RigidBody*, RigidBody*> mounts;
    for (RigidBody* b : bodies_) {
        auto& I = *b->impl();
        I.carried.setZero();
        if (!I.kinematic || !I.parentBody) continue;
        if (RigidBody* m = mountOf(*this, *b)) mounts.emplace(b, m);
    }
    if (mounts.empty()) return;
    auto give = [&](const RigidBody* part, const btVector3& impulse, const btVector3& at) {
        auto it = mounts.find(part);
        if (it == mounts.end() || dt <= 0) return;
        RigidBody* m = it->second;
        btRigidBody& r = *m->impl()->body;
        part->impl()->carried += impulse / dt;
        if (m->frozen || r.getInvMass() <= 0) return;
        r.applyImpulse(impulse, at - r.getCenterOfMassPosition());
        r.activate(true);
    };
    for (Component* j : joints_) {
        JointImpl* J = jointOf(*j);
        if (!J || !J->built || !J->constraint) continue;
        btJointFeedback& fb = J->feedback;
        const btRigidBody& ra = J->constraint->getRigidBodyA();
        const btRigidBody& rb = J->constraint->getRigidBodyB();
        // A force and a torque about the part's centre: the torque as a couple beside it.
        auto pass = [&](const RigidBody* part, const btRigidBody& r, const btVector3& f, const btVector3& t) {
            if (!part || !mounts.count(part)) return;
            btVector3 c = r.getCenterOfMassPosition();
            give(part, f * dt, c);
            RigidBody* m = mounts[part];
            if (!m->frozen && m->impl()->body->getInvMass() > 0) m->impl()->body->applyTorqueImpulse(t * dt);
        };
        pass(J->body, ra, fb.m_appliedForceBodyA, fb.m_appliedTorqueBodyA);
        pass(J->connected, rb, fb.m_appliedForceBodyB, fb.m_appliedTorqueBodyB);
    }
    int n = dispatcher_->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* mf = dispatcher_->getManifoldByIndexInternal(i);
        int np = mf->getNumContacts();
        if (!np) continue;
        RigidBody* A = bodyOf(mf->getBody0());
        RigidBody* B = bodyOf(mf->getBody1());
        bool partA = A && mounts.count(A), partB = B && mounts.count(B);
        if (!partA && !partB) continue;
        for (int k = 0; k < np; ++k) {
            const btManifoldPoint& p = mf->getContactPoint(k);
            // What the solver gave the first body; the second took the opposite.
            btVector3 onA = p.m_normalWorldOnB * p.getAppliedImpulse() +
                            p.m_lateralFrictionDir1 * p.m_appliedImpulseLateral1 +
                            p.m_lateralFrictionDir2 * p.m_appliedImpulseLateral2;
            if (partA) give(A, onA, p.getPositionWorldOnA());
            if (partB) give(B, -onA, p.getPositionWorldOnB());
        }
    }
}

} // namespace hy
