// Rotation conventions and the transform hierarchy.

#include "platform/core/Scene.h"

#include <gtest/gtest.h>

using namespace hy;

namespace {

// Checks the direction of turns, the order and read-back range of Euler angles, and how parented
// transforms convert between local and world space, using poses small enough to work out by hand.
// Vectors are compared axis by axis within a tolerance, because quaternion arithmetic is not
// exact.
void expectNear(Vec3 a, Vec3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(Rotation, PositiveTurnAboutYTakesForwardTowardRight) {
    expectNear(Quat::axisAngle({0, 1, 0}, 90) * Vec3{0, 0, 1}, {1, 0, 0});
    expectNear(Quat::euler(0, 90, 0) * Vec3{0, 0, 1}, {1, 0, 0});
    // About x, forward goes down; about z, right goes up.
    expectNear(Quat::euler(90, 0, 0) * Vec3{0, 0, 1}, {0, -1, 0});
    expectNear(Quat::euler(0, 0, 90) * Vec3{1, 0, 0}, {0, 1, 0});
}

TEST(Rotation, EulerAppliesZThenXThenY) {
    Quat q = Quat::euler(30, 40, 50);
    // The rightmost factor acts first. Three different angles about three axes make any other
    // order give a visibly different vector.
    Quat manual =
        Quat::axisAngle({0, 1, 0}, 40) * Quat::axisAngle({1, 0, 0}, 30) * Quat::axisAngle({0, 0, 1}, 50);
    Vec3 v{0.3f, -0.2f, 0.9f};
    expectNear(q * v, manual * v);
}

TEST(Rotation, ReadBackIsInZeroTo360) {
    struct Case {
        Vec3 in, out;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}},     {{-10, 0, 0}, {350, 0, 0}}, {{10, 20, 30}, {10, 20, 30}},
        {{0, -90, 0}, {0, 270, 0}}, {{0, 360, 0}, {0, 0, 0}},   {{45, 370, -30}, {45, 10, 330}},
        {{89, 10, 0}, {89, 10, 0}},
    };
    for (auto& c : cases) {
        Vec3 e = Quat::euler(c.in).eulerAngles();
        for (float v : {e.x, e.y, e.z}) {
            EXPECT_GE(v, 0.0f);
            EXPECT_LT(v, 360.0f);
        }
        // Compared as a turn, so 359.999 counts as close to 0; the range itself is checked
        // separately above.
        auto near = [](float a, float b) { return std::abs(deltaAngle(a, b)) < 1e-2f; };
        EXPECT_TRUE(near(e.x, c.out.x) && near(e.y, c.out.y) && near(e.z, c.out.z))
            << c.in.x << "," << c.in.y << "," << c.in.z << " -> " << e.x << "," << e.y << "," << e.z;
    }
}

TEST(Transform, HierarchyPointsAndTurns) {
    Runtime rt;
    auto& p = rt.scene().createObject("P");
    auto& c = rt.scene().createObject("C", &p);
    p.transform().setPosition({1, 0, 0});
    p.transform().setLocalEuler({0, 90, 0});
    c.transform().setLocalPosition({0, 0, 2});
    // The parent's quarter turn takes (0, 0, 2) to (2, 0, 0), and its position adds (1, 0, 0).
    expectNear(c.transform().position(), {3, 0, 0});
    expectNear(c.transform().forward(), {1, 0, 0});
    expectNear(p.transform().pointToLocal({3, 0, 0}), {0, 0, 2});
    c.transform().setPosition({1, 5, 0});
    expectNear(c.transform().localPosition(), {0, 5, 0});
    // World turn about y vs local turn about the object's tilted axis.
    auto& t = rt.scene().createObject("T");
    t.transform().setLocalEuler({90, 0, 0});
    t.transform().turn({0, 1, 0}, 90, Space::World);
    // After the tilt, up points along +z, and the world turn carries it to +x. A turn about the
    // object's own y axis would leave it at +z.
    expectNear(t.transform().up(), Quat::euler(0, 90, 0) * (Quat::euler(90, 0, 0) * Vec3{0, 1, 0}));
    auto& l = rt.scene().createObject("L");
    l.transform().lookAt({0, 0, -5});
    expectNear(l.transform().forward(), {0, 0, -1});
    expectNear(l.transform().up(), {0, 1, 0});
    // Re-parenting keeps the world pose.
    c.transform().setParent(nullptr);
    expectNear(c.transform().position(), {1, 5, 0});
}

TEST(MathHelpers, LerpClampsAndMoveTowardsNeverPasses) {
    EXPECT_FLOAT_EQ(lerp(0, 10, 2), 10);
    EXPECT_FLOAT_EQ(lerp(0, 10, -1), 0);
    EXPECT_FLOAT_EQ(moveTowards(0, 1, 0.3f), 0.3f);
    EXPECT_FLOAT_EQ(moveTowards(0.9f, 1, 0.3f), 1);
    EXPECT_FLOAT_EQ(moveTowards(1, -1, 0.5f), 0.5f);
    // The target is 5 away (3, 4, 5 triangle) and the step is 10, so it lands on the target
    // exactly.
    expectNear(moveTowards(Vec3{0, 0, 0}, Vec3{0, 3, 4}, 10), {0, 3, 4});
}

} // namespace
