// Building the Bullet side of the scene's physics: bodies, their colliders and mass, the
// kinematic parts, and joints with their settings.

#include "platform/physics/PhysicsParts.h"

namespace hy {

using namespace physics_parts;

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

// ---- joints ----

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

} // namespace hy
