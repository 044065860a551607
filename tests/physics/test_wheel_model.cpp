// The wheel model against the laws it stands for: no energy from nothing, one grip budget
// per tyre, the ground's own friction, rolling resistance, air drag and the governor.

#include "PhysicsFixture.h"

#include <cstdio>

using namespace physics_test;

namespace {

constexpr float kG = 9.81f;

struct Car {
    SceneObject* root = nullptr;
    RigidBody* body = nullptr;
    std::vector<PhysicsWheel*> wheels; // front left, front right, rear left, rear right
    float forwardSpeed() const { return dot(body->velocity(), root->transform().forward()); }
    float z() const { return root->transform().position().z; }
    void each(const std::function<void(PhysicsWheel&, bool front)>& f) {
        for (size_t i = 0; i < wheels.size(); ++i)
            f(*wheels[i], i < 2);
    }
};

struct WheelModelTest : PhysicsTest {
    // A 1.5 t car, wheelbase 2.8 m, centre of mass `com` in the body's frame. Rolling
    // resistance off unless a test sets it, so nothing but the tested force acts.
    Car car(Vec3 com = {0, -0.2f, 0}, float mass = 1500, float groundFriction = 0.8f) {
        auto& g = ground();
        g.get<GroundCollider>()->friction = groundFriction;
        Car c;
        c.root = &box("Car", {0, 1.0f, 0}, {1.8f, 0.6f, 4.0f}, mass);
        c.body = c.root->get<RigidBody>();
        c.body->setCenterOfMass(com);
        const Vec3 mounts[] = {
            {-0.8f, -0.3f, 1.4f}, {0.8f, -0.3f, 1.4f}, {-0.8f, -0.3f, -1.4f}, {0.8f, -0.3f, -1.4f}};
        for (int i = 0; i < 4; ++i) {
            auto& o = scene.createObject("W" + std::to_string(i), c.root);
            o.transform().setLocalPosition(mounts[i]);
            auto& w = o.add<PhysicsWheel>();
            w.radius = 0.4f;
            w.suspensionDistance = 0.3f;
            w.spring = 40000;
            w.damper = 4000;
            w.rollingResistance = 0;
            c.wheels.push_back(&w);
        }
        steps(100);
        return c;
    }
    // Drives with `torque` on every wheel until the forward speed reaches `v`.
    void reach(Car& c, float v, float torque = 800) {
        c.each([&](PhysicsWheel& w, bool) { w.motorTorque = torque; });
        for (int i = 0; i < 3000 && c.forwardSpeed() < v; ++i)
            steps(1);
        c.each([&](PhysicsWheel& w, bool) { w.motorTorque = 0; });
    }
};

} // namespace

// A car whose body pitches on its springs (weight far forward or far back) must neither
// creep at rest nor gain speed while coasting, and its ride height must not change with
// speed: the suspension pushes along the contact normal, never along the tilted body.
TEST_F(WheelModelTest, NoEnergyFromNothingWhateverTheBodyPitch) {
    for (float comZ : {-1.0f, 0.0f, 1.0f}) {
        SCOPED_TRACE(comZ);
        Car c = car({0, -0.2f, comZ});
        float z0 = c.z();
        float y0 = c.root->transform().position().y;
        steps(20 * 50);
        EXPECT_LT(std::fabs(c.z() - z0), 0.01f) << "creep at rest over 20 s";

        reach(c, 10);
        float v = c.forwardSpeed(), gained = 0;
        float yMoving = 0;
        for (int i = 0; i < 10 * 50; ++i) {
            steps(1);
            float now = c.forwardSpeed();
            gained = std::max(gained, now - v);
            v = now;
            yMoving = c.root->transform().position().y;
        }
        EXPECT_LT(gained, 1e-3f) << "coasting gained speed";
        EXPECT_GT(v, 9.5f) << "no rolling resistance: coasting keeps its speed";
        EXPECT_NEAR(yMoving, y0, 0.01f) << "ride height changed with speed";
        destroy(*c.root);
        destroy(*scene.find("Ground"));
        steps(1);
    }
}

// Locked wheels slide at the ground's own friction: a deceleration of mu g whatever the
// ground, as the scene gave mu (not its square root).
TEST_F(WheelModelTest, LockedWheelsDecelerateAtTheGroundsFriction) {
    for (float mu : {0.1f, 0.35f, 0.6f, 0.8f}) {
        SCOPED_TRACE(mu);
        Car c = car({0, -0.2f, 0}, 1500, mu);
        reach(c, 8, 300);
        float v0 = c.forwardSpeed(), z0 = c.z();
        c.each([](PhysicsWheel& w, bool) { w.brakeTorque = 1e5f; });
        for (int i = 0; i < 3000 && c.forwardSpeed() > 0.05f; ++i)
            steps(1);
        float decel = v0 * v0 / (2 * (c.z() - z0));
        EXPECT_NEAR(decel, mu * kG, 0.05f * mu * kG);
        destroy(*c.root);
        destroy(*scene.find("Ground"));
        steps(1);
    }
}

// One budget per tyre: whatever asks for grip at once (brake, reverse motor, steering), the
// tyres together never give more than mu times the load.
TEST_F(WheelModelTest, EveryTyreForceStaysWithinOneFrictionCircle) {
    struct Case {
        const char* what;
        float brake, motor, steer;
        bool usesAllGrip; // straight-line braking that the budget fully allows
    };
    const Case cases[] = {
        {"brake", 1e5f, 0, 0, true},
        {"reverse motor", 0, -1e5f, 0, true},
        {"brake and reverse motor", 1e5f, -1e5f, 0, true},
        {"brake while steering", 1e5f, 0, 30, false},
        {"reverse motor while steering", 0, -1e5f, 30, false},
    };
    const float mu = 0.1f;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Car c = car({0, -0.2f, 0}, 1500, mu);
        reach(c, 6, 150);
        c.each([&](PhysicsWheel& w, bool front) {
            w.brakeTorque = k.brake;
            w.motorTorque = k.motor;
            if (front) w.steerAngle = k.steer;
        });
        Vec3 v = c.body->velocity();
        float worst = 0, sum = 0;
        int n = 0;
        for (int i = 0; i < 50; ++i) {
            steps(1);
            Vec3 now = c.body->velocity();
            Vec3 a = (now - v) / 0.02f;
            a.y = 0;
            worst = std::max(worst, a.length());
            sum += a.length();
            ++n;
            v = now;
        }
        EXPECT_LT(worst, mu * kG * 1.05f);
        if (k.usesAllGrip) {
            EXPECT_GT(sum / float(n), mu * kG * 0.9f);
        }
        destroy(*c.root);
        destroy(*scene.find("Ground"));
        steps(1);
    }
}

// Rolling resistance is a force of C_rr times the load against the motion: a coasting car
// rolls out over v^2 / (2 C_rr g).
TEST_F(WheelModelTest, RollingResistanceRollsACoastingCarOutOverTheLawsDistance) {
    for (float crr : {0.01f, 0.03f}) {
        SCOPED_TRACE(crr);
        Car c = car();
        c.each([&](PhysicsWheel& w, bool) { w.rollingResistance = crr; });
        reach(c, 6);
        float v0 = c.forwardSpeed(), z0 = c.z();
        for (int i = 0; i < 50 * 120 && c.forwardSpeed() > 0.02f; ++i)
            steps(1);
        EXPECT_NEAR(c.z() - z0, v0 * v0 / (2 * crr * kG), 0.05f * v0 * v0 / (2 * crr * kG));
        // And it stays where it stopped.
        float zs = c.z();
        steps(250);
        EXPECT_NEAR(c.z(), zs, 0.01f);
        destroy(*c.root);
        destroy(*scene.find("Ground"));
        steps(1);
    }
}

// Air drag of 1/2 rho CdA v^2 balances the drive at the law's terminal speed; a governed
// wheel stops pulling at its governed speed.
TEST_F(WheelModelTest, AirDragAndTheGovernorSetTheTopSpeed) {
    struct Case {
        float dragArea, governed, torque, expect;
    };
    const float rho = 1.225f, r = 0.4f;
    auto terminal = [&](float dragArea, float torque) {
        return std::sqrt(4 * torque / r / (0.5f * rho * dragArea));
    };
    const Case cases[] = {
        {2.0f, 0, 200, terminal(2.0f, 200)},
        {6.0f, 0, 400, terminal(6.0f, 400)},
        {2.0f, 15, 400, 15},
        {0, 5, 400, 5},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.dragArea);
        SCOPED_TRACE(k.governed);
        Car c = car();
        c.body->dragArea = k.dragArea;
        c.each([&](PhysicsWheel& w, bool) {
            w.governedSpeed = k.governed;
            w.motorTorque = k.torque;
        });
        float top = 0;
        for (int i = 0; i < 50 * 120; ++i) {
            steps(1);
            top = std::max(top, c.forwardSpeed());
        }
        EXPECT_NEAR(top, k.expect, 0.03f * k.expect);
        EXPECT_NEAR(c.forwardSpeed(), k.expect, 0.03f * k.expect);
        destroy(*c.root);
        destroy(*scene.find("Ground"));
        steps(1);
    }
}
