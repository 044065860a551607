// Configurable and fixed joints added, changed and removed at run time; determinism.

#include "PhysicsFixture.h"

#include <cstring>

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
    // The boom moves and the hook goes with it, swinging on its rope until it hangs under
    // the boom head again.
    joint->linearLimit.limit = 3;
    steps(100);
    moveBoom({2, 10, 0}, 100);
    steps(300);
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

namespace {

float degreesBetween(Vec3 a, Vec3 b) {
    float c = dot(a.normalized(), b.normalized());
    return std::acos(std::clamp(c, -1.0f, 1.0f)) * kRad2Deg;
}

// A hook on the crane's rope joint (x and z locked, y limited, free to swing about x and z)
// under a kinematic boom head at a given boom angle.
struct HookTest : PhysicsTest {
    static constexpr float kMass = 50;
    static constexpr Vec3 kSize{0.3f, 0.5f, 0.3f};
    static constexpr float kAnchor = 0.62f;
    SceneObject* boom = nullptr;
    SceneObject* hook = nullptr;
    Vec3 pivot;
    // The hook stowed against the boom head (turned with it), then released on a rope of
    // `rope` metres, hanging `tilt` degrees off the boom head's own down axis about z.
    void release(float boomAngle, float rope, float tilt, float drag) {
        Quat turn = Quat::axisAngle(Vec3::right(), boomAngle);
        boom = &box("Boom", {0, 12, 0}, {0.4f, 0.4f, 0.4f});
        boom->transform().setRotation(turn);
        boom->get<RigidBody>()->setKinematic(true);
        pivot = boom->transform().position();
        Quat q = turn * Quat::axisAngle(Vec3::forward(), tilt);
        Vec3 at = pivot - q * Vec3{0, rope + kAnchor, 0};
        hook = &box("Hook", at, kSize, kMass);
        hook->transform().setRotation(q);
        steps(1);
        auto& j = hook->add<ConfigurableJoint>();
        j.xMotion = j.zMotion = JointMotion::Locked;
        j.yMotion = JointMotion::Limited;
        j.angularYMotion = JointMotion::Locked;
        j.connectedBody = boom->get<RigidBody>();
        j.anchor = {0, kAnchor, 0};
        j.autoConfigureConnectedAnchor = false;
        j.connectedAnchor = {0, 0, 0};
        j.linearLimit = {rope, 0, 0};
        hook->get<RigidBody>()->drag = drag;
    }
    // Degrees between the rope (pivot to the hook's anchor) and the plumb line.
    float ropeOffPlumb() const {
        Vec3 rope = pivot - hook->transform().pointToWorld({0, kAnchor, 0});
        return degreesBetween(rope, Vec3::up());
    }
    // The damped physical pendulum of this hook: pivot to centre of mass d, inertia about
    // the pivot I; linear drag acts on the centre's speed, angular drag on the turn.
    struct Law {
        float omega0, gamma;
        float period() const { return 2 * kPi / std::sqrt(omega0 * omega0 - gamma * gamma); }
        // From rest at an angle, the first pass through the plumb line.
        float firstCrossing() const {
            float wd = std::sqrt(omega0 * omega0 - gamma * gamma);
            return (kPi - std::atan(wd / gamma)) / wd;
        }
    };
    static Law law(float rope, float drag, float angularDrag) {
        float d = rope + kAnchor;
        float icm = kMass / 12 * (kSize.x * kSize.x + kSize.y * kSize.y);
        float ip = icm + kMass * d * d;
        float c = (kMass * d * d * drag + icm * angularDrag) / ip;
        return {std::sqrt(kMass * 9.81f * d / ip), c / 2};
    }
    // Times at which the hook's centre passes the plumb line under the pivot.
    std::vector<float> crossings(float seconds) {
        std::vector<float> out;
        float prev = hook->transform().position().x - pivot.x;
        for (int i = 1; i <= int(seconds * 50); ++i) {
            steps(1);
            float x = hook->transform().position().x - pivot.x;
            if ((prev < 0) != (x < 0)) out.push_back((float(i) - x / (x - prev)) * 0.02f);
            prev = x;
        }
        return out;
    }
};

} // namespace

TEST_F(HookTest, HookHangsPlumbUnderTheBoomHeadAtEveryBoomAngle) {
    for (float angle : {0.0f, 10.0f, 40.0f, 60.0f, 80.0f}) {
        SCOPED_TRACE(angle);
        release(angle, 4, 0, 2);
        steps(20 * 50);
        EXPECT_LT(ropeOffPlumb(), 1.0f);
        EXPECT_LT(degreesBetween(hook->transform().up(), Vec3::up()), 1.0f);
        EXPECT_NEAR((pivot - hook->transform().pointToWorld({0, kAnchor, 0})).length(), 4, 0.05f);
        destroy(*boom);
        destroy(*hook);
        steps(1);
    }
}

TEST_F(HookTest, HookSwingsWithThePeriodOfItsPendulum) {
    struct Case {
        float rope, drag;
    };
    for (Case k : {Case{4.33f, 0}, Case{7.29f, 0}, Case{4.33f, 2}, Case{7.29f, 2}}) {
        SCOPED_TRACE(k.rope);
        SCOPED_TRACE(k.drag);
        release(0, k.rope, 10, k.drag);
        Law l = law(k.rope, k.drag, hook->get<RigidBody>()->angularDrag);
        std::vector<float> t = crossings(30);
        ASSERT_GE(t.size(), 1u);
        if (k.drag == 0) {
            ASSERT_GE(t.size(), 5u);
            float period = (t[4] - t[0]) / 2;
            EXPECT_NEAR(period, l.period(), 0.02f * l.period());
        } else {
            // Heavily damped: the first pass through the plumb line, and the half period to
            // the next while the swing is still large enough to see.
            // Near critical damping (the long rope) the crossing time moves four times as
            // fast as the damping itself, so its 8 per cent is 2 per cent of the damping.
            float tol = k.rope < 5 ? 0.05f : 0.08f;
            EXPECT_NEAR(t[0], l.firstCrossing(), tol * l.firstCrossing());
            if (k.rope < 5) {
                ASSERT_GE(t.size(), 2u);
                EXPECT_NEAR(t[1] - t[0], l.period() / 2, 0.05f * l.period() / 2);
            }
        }
        destroy(*boom);
        destroy(*hook);
        steps(1);
    }
}

// The poses of the yard above, hashed bit for bit. A change to how the physics behaves shows
// here as a failed test (pin the new value once the change is meant), not as a replay that
// drifts. Pinned for this build: gcc and clang, -O2 and -O3, agree on x86-64.
TEST(PhysicsDeterminism, AFixedYardSteppedAThousandTimesGivesThePinnedHash) {
    std::vector<float> poses = runYard(1000);
    uint64_t h = 1469598103934665603ull;
    for (float f : poses) {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        h = (h ^ bits) * 1099511628211ull;
    }
    EXPECT_EQ(h, 9397818268457913945ull) << "hash " << h;
}
