// The vehicle kit's controller on the physics world: it drives, brakes against the motion
// and keeps its wheel models on the wheels.

#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/kits/VehicleKit.h"

#include <gtest/gtest.h>

using namespace hy;

namespace {

constexpr double kDt = 1.0 / 60.0;

class DrivingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        input() = Input();
        rt.time().setPhysicsStep(float(kDt));
        rt.scene().createObject("Ground").add<GroundCollider>();
        car = &rt.scene().createObject("Tractor");
        car->transform().setPosition({0, 0.8f, 0});
        body = &car->add<RigidBody>();
        body->mass = 1000;
        car->add<BoxCollider>().size = {1.4f, 0.6f, 2.6f};
        c = &car->add<VehicleController>();
        const Vec3 mounts[] = {{-0.7f, -0.2f, 1}, {0.7f, -0.2f, 1}, {-0.7f, -0.2f, -1}, {0.7f, -0.2f, -1}};
        for (Vec3 m : mounts) {
            auto& w = rt.scene().createObject("Wheel", car);
            w.transform().setLocalPosition(m);
            auto& pw = w.add<PhysicsWheel>();
            pw.radius = 0.4f;
            c->wheels.push_back(&pw);
            models.push_back(&rt.scene().createObject("Model").transform());
        }
        c->wheelModels = models;
        c->steered = {c->wheels[0], c->wheels[1]};
        c->driven = {c->wheels[2], c->wheels[3]};
        c->motorTorque = 800;
        // Let it settle on its springs.
        for (int i = 0; i < 60; ++i)
            rt.frame(kDt);
    }
    void TearDown() override { input() = Input(); }
    Runtime rt;
    SceneObject* car = nullptr;
    RigidBody* body = nullptr;
    VehicleController* c = nullptr;
    std::vector<Transform*> models;
};

TEST_F(DrivingTest, DrivesForwardUnderFullThrottle) {
    Vec3 start = car->transform().position();
    EXPECT_TRUE(c->wheels[0]->isGrounded());
    input().setAxis("Vertical", 1);
    for (int i = 0; i < 120; ++i)
        rt.frame(kDt);
    Vec3 moved = car->transform().position() - start;
    EXPECT_GT(moved.z, 1.0f);
    EXPECT_LT(std::fabs(moved.x), 0.2f * moved.z);
    EXPECT_GT(c->forwardSpeed(), 0.5f);

    // The models sit where their wheels say.
    Vec3 p;
    Quat q;
    c->wheels[2]->worldPose(p, q);
    EXPECT_LT(distance(models[2]->position(), p), 1e-4f);

    // Reverse throttle while rolling forward brakes before it drives backwards.
    input().setAxis("Vertical", -1);
    rt.frame(kDt);
    EXPECT_GT(c->wheels[2]->brakeTorque, 0);
    EXPECT_FLOAT_EQ(c->wheels[2]->motorTorque, 0);
    for (int i = 0; i < 600 && c->forwardSpeed() > 0; ++i)
        rt.frame(kDt);
    EXPECT_LE(c->forwardSpeed(), 0.0f); // stopped, and now backing
}

TEST_F(DrivingTest, StandsStillWithNoThrottle) {
    Vec3 start = car->transform().position();
    for (int i = 0; i < 120; ++i)
        rt.frame(kDt);
    EXPECT_LT(distance(car->transform().position(), start), 0.05f);
}

// Let go of the throttle and the vehicle rolls out over v^2 / (2 a) at the kit's roll-out
// deceleration: a few metres, not tens, whatever it weighs.
TEST_F(DrivingTest, ReleasedThrottleRollsOutWithinAFewMetres) {
    for (float mass : {1000.0f, 3800.0f}) {
        SCOPED_TRACE(mass);
        body->mass = mass;
        c->motorTorque = 800 * mass / 1000;
        input().setAxis("Vertical", 1);
        for (int i = 0; i < 600 && c->forwardSpeed() < 5; ++i)
            rt.frame(kDt);
        input().setAxis("Vertical", 0);
        float v0 = c->forwardSpeed();
        Vec3 from = car->transform().position();
        for (int i = 0; i < 600 && c->forwardSpeed() > 0.02f; ++i)
            rt.frame(kDt);
        float law = v0 * v0 / (2 * c->rollOutDeceleration);
        EXPECT_NEAR(distance(car->transform().position(), from), law, 0.15f * law);
        EXPECT_LT(law, 10.0f);
    }
}

} // namespace
