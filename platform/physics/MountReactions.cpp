// A machine's moving parts (the boom head) are kinematic: the scripts set their poses, and
// the solver meets them as bodies nothing can push. A joint connected to such a part is
// built instead on the dynamic body the part is mounted on, at the part's frame, and that
// frame follows the part every step: so the rope's pull at the boom head reaches the
// carrier within the same solve, whatever the load weighs against the machine. Handing the
// part's reactions on to the mount a step later would not do: a load heavier than the
// machine feels at the part makes each step's answer larger than the last.

#include "platform/physics/PhysicsWorld.h"

#include <algorithm>

namespace hy {

RigidBody* PhysicsWorld::bearerOf(RigidBody* connected) const {
    if (!connected || !connected->isKinematic()) return connected;
    // The nearest dynamic body above the part.
    for (RigidBody* up = connected->impl()->parentBody; liveBody(up); up = up->impl()->parentBody)
        if (!up->isKinematic() && up->impl()->body) return up;
    return connected;
}

void PhysicsWorld::followMountedParts() {
    for (Component* j : joints_) {
        JointImpl* J = nullptr;
        if (auto* c = dynamic_cast<ConfigurableJoint*>(j)) J = c->impl();
        if (auto* f = dynamic_cast<FixedJoint*>(j)) J = f->impl();
        if (!J || !J->built || !J->bearer || !J->constraint) continue;
        const btTransform& part = J->connected->impl()->body->getWorldTransform();
        const btTransform& mount = J->bearer->impl()->body->getWorldTransform();
        J->constraint->setFrames(J->constraint->getFrameOffsetA(), mount.inverse() * part * J->partFrame);
    }
}

void PhysicsWorld::readMountReactions() {
    // Only parts a joint bears on carry anything: last step's are cleared, not every body.
    for (RigidBody* b : carriers_)
        if (liveBody(b)) b->impl()->carried.setZero();
    carriers_.clear();
    for (Component* j : joints_) {
        JointImpl* J = nullptr;
        if (auto* c = dynamic_cast<ConfigurableJoint*>(j)) J = c->impl();
        if (auto* f = dynamic_cast<FixedJoint*>(j)) J = f->impl();
        if (J && J->built && J->bearer) {
            J->connected->impl()->carried += J->feedback.m_appliedForceBodyB;
            carriers_.push_back(J->connected);
        }
    }
}

void PhysicsWorld::forgetMovedPartContacts(const btRigidBody& body, const std::vector<int>& parts) {
    if (parts.empty()) return;
    int n = dispatcher_->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        bool first = m->getBody0() == &body;
        if (!first && m->getBody1() != &body) continue;
        // Against the ground and other fixed geometry; a moving body's own pass renews them.
        if (!(first ? m->getBody1() : m->getBody0())->isStaticObject()) continue;
        for (int k = m->getNumContacts() - 1; k >= 0; --k) {
            const btManifoldPoint& p = m->getContactPoint(k);
            int part = first ? p.m_index0 : p.m_index1;
            if (std::find(parts.begin(), parts.end(), part) != parts.end()) m->removeContactPoint(k);
        }
    }
}

} // namespace hy
