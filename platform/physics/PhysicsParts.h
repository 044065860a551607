#pragma once
// The physics world's own helpers, shared by the files it is cut into (the world and its
// step, building bodies and joints): pose stamps and conversions, shapes, and the guards
// around scripts' calls. Not for code outside platform/physics.

#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace hy::physics_parts {

// A cheap fingerprint of a transform and its ancestors: it changes whenever any of their
// local poses (or the chain itself) changes.
inline unsigned long chainStamp(const Transform& t, const Transform* stop = nullptr) {
    unsigned long s = static_cast<unsigned long>(1469598103934665603ull); // 32 bits in wasm
    for (const Transform* p = &t; p && p != stop; p = p->parent())
        s = (s ^ (p->changes() + reinterpret_cast<uintptr_t>(p))) * 1099511628211ul;
    return s;
}

// The same fingerprint from a remembered chain (a transform and its ancestors), without
// walking the objects. Any re-parenting changes a transform of the chain, so a stale chain
// shows as a changed stamp and is walked afresh.
inline unsigned long chainStamp(const TransformChain& c, const Transform& t) {
    if (c.n < 0) return chainStamp(t);
    unsigned long s = static_cast<unsigned long>(1469598103934665603ull); // 32 bits in wasm
    for (int i = 0; i < c.n; ++i)
        s = (s ^ (c.at[i]->changes() + reinterpret_cast<uintptr_t>(c.at[i]))) * 1099511628211ul;
    return s;
}
inline void rememberChain(const Transform& t, TransformChain& c) {
    c.n = 0;
    for (const Transform* p = &t; p; p = p->parent()) {
        if (c.n == TransformChain::kMax) {
            c.n = -1; // too deep to remember: walked every time
            return;
        }
        c.at[c.n++] = p;
    }
}

inline btTransform poseOf(const Transform& t) {
    return btTransform(toBt(t.rotation()), toBt(t.position()));
}
inline btTransform shift(const btVector3& v) {
    return btTransform(btQuaternion::getIdentity(), v);
}

inline int depthOf(const SceneObject& o) {
    int d = 0;
    for (const SceneObject* p = o.parent(); p; p = p->parent())
        ++d;
    return d;
}

inline JointImpl* jointImpl(Component& j) {
    if (auto* c = dynamic_cast<ConfigurableJoint*>(&j)) return c->impl();
    if (auto* f = dynamic_cast<FixedJoint*>(&j)) return f->impl();
    return nullptr;
}
inline RigidBody* connectedOf(Component& j) {
    if (auto* c = dynamic_cast<ConfigurableJoint*>(&j)) return c->connectedBody;
    if (auto* f = dynamic_cast<FixedJoint*>(&j)) return f->connectedBody;
    return nullptr;
}

inline float clampf(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

inline float absf(float v) {
    return std::fabs(v);
}
inline float maxf(float a, float b) {
    return a > b ? a : b;
}

inline std::unique_ptr<btCollisionShape> makeShape(Collider& c, std::vector<float>& heights,
                                                   btVector3& offset) {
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

inline btTransform colliderPose(Collider& c, const btVector3& offset) {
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
inline std::vector<Behaviour*> listeners(SceneObject& obj, HookBit bit) {
    std::vector<Behaviour*> out;
    if (obj.destroyed()) return out;
    for (auto& c : obj.components())
        if ((c->hooks() & bit) && c->live() && c->started() && !c->destroyed())
            out.push_back(static_cast<Behaviour*>(c.get()));
    return out;
}

inline std::pair<const void*, const void*> key(const void* a, const void* b) {
    return a < b ? std::pair(a, b) : std::pair(b, a);
}

} // namespace hy::physics_parts
