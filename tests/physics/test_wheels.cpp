// Physics wheels: drive, brake, steer, lift, and a heavy truck at 50 Hz.

#include "PhysicsFixture.h"

using namespace physics_test;

namespace {

// Plain bundle of raw pointers into the scene. It owns nothing, so it must not be used once its
// root has been destroyed.
struct Vehicle {
    SceneObject* root = nullptr;
    RigidBody* body = nullptr;
    std::vector<PhysicsWheel*> wheels;
    Vec3 forward() const { return root->transform().forward(); }
    // Velocity projected on the nose direction, so sideways slide does not count and reversing
    // reads negative.
    float forwardSpeed() const { return dot(body->velocity(), forward()); }
    void motor(float t) {
        for (auto* w : wheels)
            w->motorTorque = t;
    }
    void brake(float t) {
        for (auto* w : wheels)
            w->brakeTorque = t;
    }
    // Picks wheels by their place ahead of the chassis origin, not by axle number. With three
    // axles at z = 2.7, 0 and -2.7 just the front pair turns; with four, at 3.7, 1.23, -1.23 and
    // -3.7, the two front pairs do.
    void steer(float deg) {
        for (auto* w : wheels)
            if (w->transform().localPosition().z > 0) w->steerAngle = deg;
    }
};

struct WheelTest : PhysicsTest {
    // A chassis with `axles` pairs of wheels spread along z.
    Vehicle vehicle(float mass, int axles, float spring, float damper, Vec3 at = {0, 1.2f, 0}) {
        Vehicle v;
        v.root = &box("Truck", at, {2, 0.6f, 2.0f * float(axles)}, mass);
        v.body = v.root->get<RigidBody>();
        // A mass centre below the box origin makes the chassis harder to tip when it turns.
        v.body->setCenterOfMass({0, -0.2f, 0});
        float length = 2.0f * float(axles) - 0.6f;
        for (int a = 0; a < axles; ++a)
            for (int side = -1; side <= 1; side += 2) {
                // Spaces the axles evenly from front to back. Two axles give length 3.4, so z is
                // 1.7 and then -1.7. The divisor is axles - 1, so at least two axles are needed.
                float z = length / 2 - length * float(a) / float(axles - 1);
                auto& o = scene.createObject("W" + std::to_string(a) + (side < 0 ? "L" : "R"), v.root);
                o.transform().setLocalPosition({0.9f * float(side), -0.3f, z});
                auto& w = o.add<PhysicsWheel>();
                w.radius = 0.45f;
                w.suspensionDistance = 0.3f;
                w.spring = spring;
                w.damper = damper;
                // Order is front axle first, negative x first, so wheels[0] is the front wheel at
                // x = -0.9.
                v.wheels.push_back(&w);
            }
        return v;
    }
};

} // namespace

TEST_F(WheelTest, CarAcceleratesUnderMotorTorqueAndStopsUnderBrake) {
    ground();
    Vehicle car = vehicle(1200, 2, 35000, 4500);
    // Two seconds to drop and settle on the springs, so the speed and z0 taken below start from
    // rest.
    steps(100);
    for (auto* w : car.wheels)
        EXPECT_TRUE(w->isGrounded());
    EXPECT_NEAR(car.forwardSpeed(), 0, 0.05f);
    float z0 = car.root->transform().position().z;
    // Torque is per wheel: 4 * 400 / 0.45 is about 3560 N, or nearly 3 m/s² on 1200 kg. Three
    // seconds could give almost 9 m/s, so the bound of 5 leaves room for losses.
    car.motor(400);
    steps(150); // 3 s
    float speed = car.forwardSpeed();
    EXPECT_GT(speed, 5.0f);
    EXPECT_GT(car.root->transform().position().z, z0 + 5);
    EXPECT_NEAR(car.root->transform().position().x, 0, 0.1f);
    // A rolling wheel turns at speed / radius rad/s, and 60 / 2π makes that rpm: 9 m/s gives 20
    // rad/s, about 191 rpm. The tolerance allows a little slip.
    for (auto* w : car.wheels)
        EXPECT_NEAR(w->rpm(), speed / 0.45f * 60 / (2 * kPi), 5.0f);
    ASSERT_TRUE(car.wheels[0]->groundHit());
    EXPECT_EQ(car.wheels[0]->groundHit()->collider, scene.find("Ground")->get<Collider>());
    EXPECT_GT(car.wheels[0]->groundHit()->force, 1000);

    // Torques stay on the wheels until changed, so the motor is cleared before braking.
    car.motor(0);
    car.brake(2000);
    steps(150);
    EXPECT_NEAR(car.forwardSpeed(), 0, 0.05f);
    // Low speed alone could hide a slow creep, so the position is also compared over another
    // second.
    float zStop = car.root->transform().position().z;
    steps(50);
    EXPECT_NEAR(car.root->transform().position().z, zStop, 0.02f);

    car.brake(0);
    car.motor(-400); // reverse
    steps(50);
    EXPECT_LT(car.forwardSpeed(), -1.0f);
    EXPECT_LT(car.wheels[0]->rpm(), 0);
}

TEST_F(WheelTest, PositiveSteerTurnsTowardPlusXWhileDrivingForward) {
    ground();
    for (float steer : {25.0f, -25.0f}) {
        Vehicle car = vehicle(1200, 2, 35000, 4500, {steer > 0 ? -20.0f : 20.0f, 1.2f, 0});
        steps(50);
        float x0 = car.root->transform().position().x;
        car.motor(300);
        // The car is already rolling when the wheels turn, and x0 was taken before that, so dx is
        // the sideways travel of the whole run.
        steps(50);
        car.steer(steer);
        steps(100);
        float dx = car.root->transform().position().x - x0;
        // Measured as a signed turn from zero, so that a turn to the other side compares as a
        // negative angle.
        float yaw = deltaAngle(0, car.root->transform().euler().y);
        if (steer > 0) {
            EXPECT_GT(dx, 1.0f);
            EXPECT_GT(yaw, 20.0f);
        } else {
            EXPECT_LT(dx, -1.0f);
            EXPECT_LT(yaw, -20.0f);
        }
        destroy(*car.root);
        steps(1);
    }
}

TEST_F(WheelTest, LiftedWheelsAreNotGroundedAndTheirSpinDecays) {
    ground();
    Vehicle car = vehicle(1200, 2, 35000, 4500);
    steps(50);
    car.motor(400);
    steps(100);
    float spinning = car.wheels[0]->rpm();
    EXPECT_GT(spinning, 50);
    car.motor(0);
    // Kinematic keeps the body up where it is put; otherwise it would fall back to the ground
    // during the second of spin-down.
    car.body->setKinematic(true);
    car.root->transform().setPosition(car.root->transform().position() + Vec3{0, 3, 0});
    steps(1);
    for (auto* w : car.wheels) {
        EXPECT_FALSE(w->isGrounded());
        EXPECT_FALSE(w->groundHit());
    }
    // Taken after the lift, so ground contact plays no part. One second later the wheel must have
    // lost over 30% of its spin but still turn the same way.
    float before = car.wheels[0]->rpm();
    steps(50);
    float after = car.wheels[0]->rpm();
    EXPECT_GT(after, 0);
    EXPECT_LT(after, before * 0.7f);
    // A lifted wheel hangs the full travel below its mount.
    Vec3 p;
    Quat q;
    car.wheels[0]->worldPose(p, q);
    Vec3 mount = car.wheels[0]->transform().pointToWorld(car.wheels[0]->center);
    EXPECT_NEAR(mount.y - p.y, 0.3f, 1e-4f);
}

TEST_F(WheelTest, MovingTheSuspensionCentreChangesTheRideHeight) {
    ground();
    Vehicle car = vehicle(1200, 2, 35000, 4500);
    steps(100);
    float y0 = car.root->transform().position().y;
    for (auto* w : car.wheels)
        w->center = {0, -0.2f, 0}; // mounts lower: the body rises
    steps(100);
    // The load on the springs is unchanged, so the wheels sit as far below their mounts as before,
    // and lowering the mounts by 0.2 lifts the chassis by the same amount.
    EXPECT_NEAR(car.root->transform().position().y, y0 + 0.2f, 0.03f);
}

TEST_F(WheelTest, HeavyTrucksOnSixAndEightWheelsAreStableAt50Hz) {
    ground();
    for (int axles : {3, 4}) {
        // 8 t on stiff springs, and the same on springs too soft for it (resting on the stops).
        for (float spring : {120000.0f, 35000.0f}) {
            // With six wheels and gravity of 9.81 each carries about 13080 N. That compresses the
            // stiff spring by 0.11 m, but would need 0.37 m of the soft one, beyond its 0.3 m
            // travel.
            Vehicle truck = vehicle(8000, axles, spring, 12000, {0, 1.2f, 0});
            steps(150);
            EXPECT_LT(truck.body->velocity().length(), 0.05f) << axles << " " << spring;
            EXPECT_LT(angleBetween(truck.root->transform().rotation(), Quat::identity()), 1.0f);
            float y = truck.root->transform().position().y;
            EXPECT_GT(y, 0.4f);
            EXPECT_LT(y, 1.0f);
            truck.motor(800);
            steps(150);
            EXPECT_GT(truck.forwardSpeed(), 2.0f);
            truck.steer(20);
            steps(150);
            // Compares the full rotation with its yaw part alone, which takes the heading out and
            // leaves pitch and roll as the lean.
            EXPECT_LT(angleBetween(truck.root->transform().rotation(),
                                   Quat::axisAngle(Vec3::up(), truck.root->transform().euler().y)),
                      8.0f) // on springs too soft for it, resting on the stops, it leans further
                << axles << " " << spring << " speed " << truck.forwardSpeed();
            truck.motor(0);
            truck.brake(20000);
            steps(200);
            EXPECT_LT(truck.body->velocity().length(), 0.05f);
            destroy(*truck.root);
            // The next truck spawns at the same spot, so a step passes after the old one is
            // destroyed.
            steps(1);
        }
    }
}
