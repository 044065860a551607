// Configurable and fixed joints added, changed and removed at run time; determinism.

#include "PhysicsFixture.h"

using namespace physics_test;

namespace {

struct JointTest : PhysicsTest {
    SceneObject* boom = nullptr;
    SceneObject* hook = nullptr;
    ConfigurableJoint* joint = nullptr;
    // A kinematic boom head with a hook hanging from it on a rope of `rope` metres.
    void hang(float rope) {
        boom = &box("Boom", {0, 10, 0}, {0.4f, 0.4f, 0.4f});
        boom->get<RigidBody>()->setKinematic(true);
        hook = &box("Hook", {0, 9.38f, 0}, {0.3f, 0.5f, 0.3f}, 50);
        steps(1);
        joint = &hook->add<ConfigurableJoint>();
        joint->xMotion = JointMotion::Locked;
        joint->zMotion = JointMotion::Locked;
        joint->yMotion = JointMotion::Limited;
        joint->angularYMotion = JointMotion::Locked;
        joint->connectedBody = boom->get<RigidBody>();
        joint->anchor = {0, 0.62f, 0};
        joint->linearLimit = {rope, 0, 0};
        hook->get<RigidBody>()->drag = 2;
    }
    // Where the hook's anchor hangs below the boom point it was tied at.
    float drop() const {
        return boom->transform().position().y - hook->transform().pointToWorld({0, 0.62f, 0}).y;
    }
    // Moves the boom head as a crane would, a little every step.
    void moveBoom(Vec3 to, int n) {
        Vec3 from = boom->transform().position();
        for (int i = 1; i <= n; ++i) {
            boom->transform().setPosition(lerp(from, to, float(i) / float(n)));
            steps(1);
        }
    }
};

} // namespace

TEST_F(JointTest, HookHangsTheRopeLengthBelowItsAnchorAndFollowsAChangedLength) {
    hang(2);
    steps(100);
    EXPECT_NEAR(drop(), 2.0f, 0.05f);
    EXPECT_NEAR(hook->transform().position().x, 0, 0.01f);
    joint->linearLimit.limit = 5;
    steps(150);
    EXPECT_NEAR(drop(), 5.0f, 0.05f);
    joint->linearLimit.limit = -1; // below 0 acts as 0: the hook comes up to the anchor
    steps(150);
    EXPECT_NEAR(drop(), 0.0f, 0.05f);
    // The boom moves and the hook goes with it (x and z are locked to it).
    joint->linearLimit.limit = 3;
    steps(100);
    moveBoom({2, 10, 0}, 100);
    steps(100);
    EXPECT_NEAR(hook->transform().position().x, 2, 0.05f);
    EXPECT_NEAR(drop(), 3.0f, 0.05f);
}

TEST_F(JointTest, BoxOnAFixedJointIsCarriedAndDropsWhenTheJointGoes) {
    hang(2);
    steps(100);
    auto& cargo = box("Cargo", {0, 6.8f, 0}, {1, 0.6f, 1}, 200); // just under the hook
    auto& fixed = cargo.add<FixedJoint>();
    fixed.connectedBody = hook->get<RigidBody>();
    steps(50);
    Vec3 offset = cargo.transform().position() - hook->transform().position();
    moveBoom({0, 12, 0}, 100);
    steps(50);
    expectNear(cargo.transform().position() - hook->transform().position(), offset, 0.05f);
    EXPECT_GT(cargo.transform().position().y, 8.5f);
    destroy(fixed);
    steps(25);
    EXPECT_LT(cargo.transform().position().y, 8.0f);
    EXPECT_NEAR(drop(), 2.0f, 0.1f);
}

TEST_F(JointTest, ReleasingAndStowingTheHookAtRunTime) {
    hang(1);
    steps(50);
    // Stow: joint and force removed, the hook goes kinematic and stays put.
    auto& force = hook->add<ConstantForce>();
    force.force = {0, 0.01f, 0};
    steps(5);
    destroy(*joint);
    destroy(force);
    hook->get<RigidBody>()->setKinematic(true);
    Vec3 at = hook->transform().position();
    steps(50);
    expectNear(hook->transform().position(), at, 1e-5f);
    // Release again: a fresh joint on the same objects.
    hook->get<RigidBody>()->setKinematic(false);
    auto& j = hook->add<ConfigurableJoint>();
    j.xMotion = j.zMotion = JointMotion::Locked;
    j.yMotion = JointMotion::Limited;
    j.connectedBody = boom->get<RigidBody>();
    j.linearLimit.limit = 0.5f;
    steps(100);
    EXPECT_NEAR(at.y - hook->transform().position().y, 0.5f, 0.05f);
}

TEST_F(JointTest, ConnectedBodyChangesAtRunTimeAndNoneTiesToTheWorld) {
    // A trailer hitched by a joint with every linear axis locked: no body means a world point.
    ground();
    auto& truck = box("Truck", {0, 0.5f, 0}, {2, 1, 4}, 2000);
    auto& trailer = box("Trailer", {0, 0.5f, -4.5f}, {2, 1, 4}, 1000);
    auto& j = trailer.add<ConfigurableJoint>();
    j.xMotion = j.yMotion = j.zMotion = JointMotion::Locked;
    j.anchor = {0, 0, 2.25f};
    steps(20);
    auto& rb = *truck.get<RigidBody>();
    rb.setVelocity({0, 0, 3});
    steps(20);
    auto hitch = [&] { return trailer.transform().pointToWorld({0, 0, 2.25f}); };
    EXPECT_NEAR(hitch().z, -2.25f, 0.05f); // pinned to the world
    EXPECT_GT(truck.transform().position().z, 0.5f);
    // Couple where they stand: the trailer follows the truck.
    j.connectedBody = &rb;
    float gap = truck.transform().position().z - trailer.transform().position().z;
    rb.addForce({0, 0, 20000});
    for (int i = 0; i < 50; ++i) {
        rb.addForce({0, 0, 20000});
        steps(1);
    }
    EXPECT_NEAR(truck.transform().position().z - trailer.transform().position().z, gap, 0.05f);
    EXPECT_GT(trailer.transform().position().z, -4.0f);
    // Uncouple: the truck leaves, the trailer is tied where it is now.
    j.connectedBody = nullptr;
    Vec3 held = hitch();
    for (int i = 0; i < 50; ++i) {
        rb.addForce({0, 0, 20000});
        steps(1);
    }
    expectNear(hitch(), held, 0.02f);
    EXPECT_GT(truck.transform().position().z - trailer.transform().position().z, gap + 1);
}

namespace {
// A small yard: a four-wheeled car driving a circle, a hook on a rope, boxes falling.
std::vector<float> runYard(int steps) {
    Runtime rt;
    Scene& s = rt.scene();
    s.createObject("Ground").add<GroundCollider>();
    auto& car = s.createObject("Car");
    car.transform().setPosition({0, 1, 0});
    car.add<BoxCollider>().size = {2, 0.6f, 4};
    car.add<RigidBody>().mass = 1200;
    std::vector<PhysicsWheel*> wheels;
    for (int i = 0; i < 4; ++i) {
        auto& w = s.createObject("W" + std::to_string(i), &car);
        w.transform().setLocalPosition({i % 2 ? 0.9f : -0.9f, -0.3f, i < 2 ? 1.5f : -1.5f});
        auto& pw = w.add<PhysicsWheel>();
        pw.radius = 0.45f;
        pw.motorTorque = 300;
        pw.steerAngle = i < 2 ? 15 : 0;
        wheels.push_back(&pw);
    }
    auto& boom = s.createObject("Boom");
    boom.transform().setPosition({10, 8, 0});
    boom.add<BoxCollider>();
    boom.add<RigidBody>().setKinematic(true);
    auto& hook = s.createObject("Hook");
    hook.transform().setPosition({10, 7, 0});
    hook.add<SphereCollider>();
    hook.add<RigidBody>().mass = 40;
    auto& j = hook.add<ConfigurableJoint>();
    j.xMotion = j.zMotion = JointMotion::Locked;
    j.yMotion = JointMotion::Limited;
    j.connectedBody = boom.get<RigidBody>();
    j.linearLimit.limit = 2;
    for (int i = 0; i < 5; ++i) {
        auto& b = s.createObject("Box" + std::to_string(i));
        b.transform().setPosition({-10 + 0.3f * float(i), 2 + 1.5f * float(i), 0.2f * float(i)});
        b.add<BoxCollider>();
        b.add<RigidBody>();
    }
    for (int i = 0; i < steps; ++i) {
        if (i == 300) boom.transform().setPosition({12, 8, 1});
        rt.frame(rt.time().physicsStep());
    }
    std::vector<float> out;
    std::vector<SceneObject*> all;
    for (auto& r : s.roots())
        all.push_back(r.get());
    for (SceneObject* o : all) {
        Vec3 p = o->transform().position();
        Quat q = o->transform().rotation();
        out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
    for (auto* w : wheels)
        out.push_back(w->rpm());
    return out;
}
} // namespace

TEST(PhysicsDeterminism, TwoRunsOfTheSameSceneGiveIdenticalPosesAfter1000Steps) {
    std::vector<float> a = runYard(1000), b = runYard(1000);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(a[i], b[i]) << i;
    // And the car did move: the check is not of a still scene.
    EXPECT_GT(std::fabs(a[7] - 0) + std::fabs(a[9]), 1.0f);
}
