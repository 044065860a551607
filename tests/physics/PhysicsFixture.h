/*
 * Tests build a scene with ground() and box(), advance it with steps(), then read back poses and
 * velocities.
 */
#pragma once
// Small scenes for the physics tests: a runtime at the 50 Hz physics step, ground, boxes.

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/physics/Physics.h"

#include <gtest/gtest.h>

namespace physics_test {

using namespace hy;

struct PhysicsTest : ::testing::Test {
    Runtime rt;
    // Bound to rt, so it must stay declared after it.
    Scene& scene = rt.scene();
    void SetUp() override { log::clearLines(); }
    // One physics step per frame.
    void steps(int n) {
        for (int i = 0; i < n; ++i)
            rt.frame(rt.time().physicsStep());
    }
    SceneObject& ground(float y = 0) {
        auto& g = scene.createObject("Ground");
        g.transform().setPosition({0, y, 0});
        g.add<GroundCollider>();
        return g;
    }
    SceneObject& box(const std::string& name, Vec3 at, Vec3 size = {1, 1, 1}, float mass = 1,
                     SceneObject* parent = nullptr) {
        auto& o = scene.createObject(name, parent);
        // World space even under a parent: a child at y 2.5 sits 0.5 below a parent at 3.
        o.transform().setPosition(at);
        o.add<BoxCollider>().size = size;
        // Zero mass adds no body: the box stays static, or joins its parent's compound.
        if (mass > 0) o.add<RigidBody>().mass = mass;
        return o;
    }
};

// The tolerance bounds each axis, not the distance.
inline void expectNear(Vec3 a, Vec3 b, float tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

} // namespace physics_test
