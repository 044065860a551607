// The truck and its trailer in the physics world: driving, the hand brake, the wheel models
// on the ground, and a trailer that follows only while coupled.

#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "vehicles/CarControllerTruck.h"
#include "vehicles/KeyController.h"
#include "vehicles/ONOFFTruckCrane.h"
#include "vehicles/Trailer.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace hy;

namespace {

class TruckWorld : public ::testing::Test {
  protected:
    void SetUp() override {
        input() = Input();
        Scene& s = rt.scene();
        ground = &s.createObject("Ground").add<GroundCollider>();
        keys = &s.createObject("Keys").add<KeyController>();
        keys->handBrake = Key::Space;
        keys->joinTrailer = Key::J;
        power = &s.createObject("Power").add<ONOFFTruckCrane>();
        power->setEnabled(false);
        power->startTruck_Bool = false; // the engine runs

        truck = &s.createObject("Truck");
        truck->transform().setPosition({0, 1.2f, 0});
        body = &truck->add<RigidBody>();
        body->mass = 1500;
        auto& box = truck->add<BoxCollider>();
        box.center = {0, 0.4f, 0.4f};
        box.size = {2.2f, 1.2f, 4.8f};
        ctl = &truck->add<CarControllerTruck>();
        ctl->keyControllerScript = keys;
        ctl->rg = body;
        ctl->wheelRadius = 0.5f;
        ctl->maxAccel = 1200;
        ctl->maxBrake = 6000;
        ctl->braking_on_the_go = 400;
        auto& com = s.createObject("COM", truck);
        com.transform().setLocalPosition({0, -0.3f, 0});
        ctl->COM = &com.transform();
        const Vec3 mounts[] = {{-1, -0.4f, 1.9f}, {1, -0.4f, 1.9f}, {-1, -0.4f, -1.9f}, {1, -0.4f, -1.9f}};
        for (int i = 0; i < 4; ++i) {
            auto& w = s.createObject("W" + std::to_string(i), truck);
            w.transform().setLocalPosition(mounts[i]);
            auto& pw = w.add<PhysicsWheel>();
            pw.radius = 0.5f;
            auto& m = s.createObject("M" + std::to_string(i), truck);
            m.transform().setLocalPosition(mounts[i] - Vec3{0, 0.5f, 0});
            (i < 2 ? ctl->WColForward : ctl->WColBack).push_back(&pw);
            (i < 2 ? ctl->wheelsF : ctl->wheelsB).push_back(&m.transform());
        }
        hitch = &s.createObject("Hitch", truck);
        hitch->transform().setLocalPosition({0, 0.1f, -2.6f});
    }
    // A trailer whose kingpin sits `gap` metres behind the truck's hitch.
    void addTrailer(float gap) {
        Scene& s = rt.scene();
        trailerObj = &s.createObject("Trailer");
        Vec3 h = hitch->transform().position();
        trailerObj->transform().setPosition(h + Vec3{0, -0.1f, -3.3f - gap});
        trailerObj->add<RigidBody>().mass = 600;
        auto& box = trailerObj->add<BoxCollider>();
        box.center = {0, 0.4f, 0};
        box.size = {2.2f, 0.6f, 6};
        joint = &trailerObj->add<ConfigurableJoint>();
        joint->anchor = {0, 0.1f, 3.3f};
        joint->xMotion = joint->yMotion = joint->zMotion = JointMotion::Locked;
        auto& king = s.createObject("King", trailerObj);
        king.transform().setLocalPosition({0, 0.1f, 3.3f});
        tr = &trailerObj->add<Trailer>();
        tr->keyControllerScript = keys;
        tr->oNOFFTruckCraneScript = power;
        tr->pointTruck = hitch;
        tr->pointTrailer = &king;
        tr->truck = body;
        tr->trailerJoint = joint;
        for (float x : {-1.0f, 1.0f}) {
            auto& w = s.createObject("W", trailerObj);
            w.transform().setLocalPosition({x, -0.4f, -2});
            auto& pw = w.add<PhysicsWheel>();
            pw.radius = 0.5f;
            tr->wCol.push_back(&pw);
        }
    }
    void run(double seconds, float throttle) {
        input().setAxis("Vertical", throttle);
        for (int i = 0; i < int(seconds * 60); ++i)
            rt.frame(1.0 / 60.0);
    }
    void tap(Key k) {
        input().keyDown(k);
        rt.frame(1.0 / 60.0);
        input().keyUp(k);
        rt.frame(1.0 / 60.0);
    }

    Runtime rt;
    GroundCollider* ground = nullptr;
    KeyController* keys = nullptr;
    ONOFFTruckCrane* power = nullptr;
    SceneObject* truck = nullptr;
    RigidBody* body = nullptr;
    CarControllerTruck* ctl = nullptr;
    SceneObject* hitch = nullptr;
    SceneObject* trailerObj = nullptr;
    ConfigurableJoint* joint = nullptr;
    Trailer* tr = nullptr;
};

TEST_F(TruckWorld, DrivesForwardUnderThrottleAndStopsUnderTheHandBrake) {
    run(1, 0); // settle on the suspension
    for (auto* w : ctl->WColBack)
        EXPECT_TRUE(w->isGrounded());
    float z0 = truck->transform().position().z;
    run(3, 1);
    float z1 = truck->transform().position().z;
    EXPECT_GT(z1 - z0, 2.0f);
    EXPECT_GT(body->velocity().z, 1.0f);
    EXPECT_GT(ctl->WColBack[0]->rpm(), 0);

    // Wheel models sit on the ground: centre one radius above it, under their mounts.
    const auto& rec = ctl->wheelRecords();
    ASSERT_EQ(rec.size(), 4u);
    for (auto& r : rec) {
        ASSERT_TRUE(r.col->isGrounded());
        EXPECT_NEAR(r.wheelTransform->position().y, 0.5f, 0.02f);
        EXPECT_NEAR(r.wheelTransform->position().y - r.col->groundHit()->point.y, 0.5f, 5e-3f);
    }
    // They roll with the ground: rpm = v / (2 pi r) * 60, and one step turns a model by
    // rpm * 6 degrees per second.
    float v = body->velocity().z;
    float rpm = ctl->WColBack[0]->rpm();
    EXPECT_NEAR(rpm, v / (2 * 3.14159265f * 0.5f) * 60, 0.02f * rpm);
    float before = rec[2].rotation;
    rt.frame(time().physicsStep()); // exactly one physics step
    float turned = std::fmod(rec[2].rotation - before + 360.0f, 360.0f);
    EXPECT_NEAR(turned, ctl->WColBack[0]->rpm() * 6 * time().physicsStep(), 0.5f);

    // Throttle off leaves the last motor torque on the back wheels; a tap of the hand brake
    // at zero throttle clears it, and held the hand brake then stops the truck.
    input().setAxis("Vertical", 0);
    tap(Key::Space);
    EXPECT_EQ(ctl->WColBack[0]->motorTorque, 0);
    input().keyDown(Key::Space);
    run(4, 0);
    EXPECT_EQ(ctl->WColBack[0]->brakeTorque, 6000);
    EXPECT_LT(body->velocity().length(), 0.1f);
    float z2 = truck->transform().position().z;
    run(1, 0);
    EXPECT_NEAR(truck->transform().position().z, z2, 0.05f);
}

// The hand brake held right after the throttle is let go: the back wheels carry brake 6000
// against the lingering motor 1200. A real wheel nets the two and stops; the physics
// wheels cap drive and brake against the grip each on its own, so they cancel and the
// truck rolls on. Enable once the wheel model nets motor against brake torque.
TEST_F(TruckWorld, HandBrakeStopsAgainstTheLingeringMotorTorque) {
    run(1, 0);
    run(3, 1);
    input().keyDown(Key::Space);
    run(4, 0);
    EXPECT_EQ(ctl->WColBack[0]->motorTorque, 1200);
    EXPECT_LT(body->velocity().length(), 0.1f);
}

TEST_F(TruckWorld, TrailerFollowsOnlyWhileCoupled) {
    addTrailer(0.05f);
    run(1, 0);
    ASSERT_LT(tr->hitchDistance(), 0.1f);
    tap(Key::J);
    ASSERT_FALSE(tr->key_joinTrailer_Bool);
    EXPECT_EQ(joint->connectedBody, body);

    float t0 = trailerObj->transform().position().z;
    run(3, 1);
    float moved = trailerObj->transform().position().z - t0;
    EXPECT_GT(moved, 1.5f) << "the coupled trailer is pulled along";
    EXPECT_LT(tr->hitchDistance(), 0.3f);
    for (auto* w : tr->wCol) {
        EXPECT_TRUE(w->isGrounded());
        EXPECT_FLOAT_EQ(w->motorTorque, 0.01f);
    }

    input().keyDown(Key::Space);
    run(3, 0);
    input().keyUp(Key::Space);
    tap(Key::J);
    ASSERT_TRUE(tr->key_joinTrailer_Bool);
    float t1 = trailerObj->transform().position().z;
    run(3, 1);
    EXPECT_LT(std::abs(trailerObj->transform().position().z - t1), 0.3f) << "uncoupled, it stays behind";
    EXPECT_GT(tr->hitchDistance(), 1.0f);
}

// Rolling at 60 rpm on ground without grip, where nothing slows the glide: each wheel
// model turns 360 degrees a second.
TEST_F(TruckWorld, SixtyRpmTurnsAWheelModelAFullTurnASecond) {
    ground->friction = 0;
    run(1, 0);
    body->setVelocity({0, 0, 2 * 3.14159265f * 0.5f}); // one turn of a 0.5 m wheel a second
    const float dt = time().physicsStep();
    for (int i = 0; i < 5; ++i)
        rt.frame(dt); // one physics step a frame
    const auto& rec = ctl->wheelRecords();
    for (auto& r : rec)
        ASSERT_NEAR(r.col->rpm(), 60, 0.6f);

    std::vector<float> start;
    for (auto& r : rec)
        start.push_back(r.rotation);
    for (int i = 0; i < int(std::lround(0.2f / dt)); ++i)
        rt.frame(dt);
    for (size_t i = 0; i < rec.size(); ++i)
        EXPECT_NEAR(std::fmod(rec[i].rotation - start[i] + 360.0f, 360.0f), 72, 1.0f) << i;
    for (int i = 0; i < int(std::lround(0.3f / dt)); ++i)
        rt.frame(dt);
    for (size_t i = 0; i < rec.size(); ++i)
        EXPECT_NEAR(std::fmod(rec[i].rotation - start[i] + 360.0f, 360.0f), 180, 2.0f) << i;
    EXPECT_NEAR(rec[2].col->rpm(), 60, 0.6f) << "the glide kept its speed";
}

// The models sit one radius above whatever their wheel stands on: the left wheels on a
// 0.2 m plank, the right ones on the ground; the trailer's, found by its own ray cast.
TEST_F(TruckWorld, WheelModelsSitOnTheirOwnContacts) {
    auto& plank = rt.scene().createObject("Plank");
    plank.transform().setPosition({-1, 0.1f, 0});
    plank.add<BoxCollider>().size = {0.8f, 0.2f, 12};
    addTrailer(0.05f);
    run(2, 0);
    const auto& rec = ctl->wheelRecords();
    const float ground[] = {0.2f, 0, 0.2f, 0}; // FL, FR, BL, BR
    for (size_t i = 0; i < rec.size(); ++i) {
        ASSERT_TRUE(rec[i].col->isGrounded()) << i;
        EXPECT_NEAR(rec[i].col->groundHit()->point.y, ground[i], 1e-3f) << i;
        EXPECT_NEAR(rec[i].wheelTransform->position().y, ground[i] + 0.5f, 5e-3f) << i;
    }
    auto& models = rt.scene().createObject("TrailerModels");
    for (int i = 0; i < 2; ++i)
        tr->wTransform.push_back(&rt.scene().createObject("TM", &models).transform());
    rt.frame(1.0 / 60.0);
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(tr->wCol[i]->isGrounded());
        EXPECT_NEAR(tr->wTransform[i]->position().y, 0.5f, 5e-3f) << i;
        EXPECT_NEAR(tr->wTransform[i]->position().x, i == 0 ? -1.0f : 1.0f, 0.02f) << i;
    }
}

// A tractor's smaller front tyres: the front models sit on frontWheelRadius, the back ones
// keep wheelRadius.
TEST_F(TruckWorld, FrontModelsSitOnTheirOwnRadiusWhenItIsSet) {
    ctl->frontWheelRadius = 0.3f;
    run(2, 0);
    const auto& rec = ctl->wheelRecords();
    const float height[] = {0.3f, 0.3f, 0.5f, 0.5f}; // FL, FR, BL, BR
    for (size_t i = 0; i < rec.size(); ++i) {
        ASSERT_TRUE(rec[i].col->isGrounded()) << i;
        EXPECT_NEAR(rec[i].wheelTransform->position().y - rec[i].col->groundHit()->point.y, height[i], 5e-3f)
            << i;
    }
}

} // namespace

TEST_F(TruckWorld, SmallThrottleCreepsAtItsSpeedAndFullThrottleIsUngoverned) {
    ctl->creepBand = 0.4f;
    ctl->creepSpeed = 2;
    ctl->WColBack[0]->governedSpeed = ctl->WColBack[1]->governedSpeed = 9; // the wheels' own
    run(1, 0);
    // A quarter of the band's throttle asks for a quarter of the creep speed, forward or back,
    // and holds it: the motor pulls with full torque up to it, not with a quarter.
    struct Case {
        float throttle, speed;
    } cases[] = {{0.1f, 0.5f}, {0.4f, 2}, {-0.2f, -1}};
    for (auto c : cases) {
        run(4, c.throttle);
        EXPECT_NEAR(body->velocity().z, c.speed, 0.15f) << c.throttle;
        run(3, c.throttle);
        EXPECT_NEAR(body->velocity().z, c.speed, 0.15f) << c.throttle << " holds";
        run(3, 0);
        EXPECT_NEAR(body->velocity().z, 0, 0.05f) << c.throttle << " stops";
    }
    // Above the band the torque follows the throttle and the wheels keep their own governor.
    run(3, 0.8f);
    EXPECT_GT(body->velocity().z, 2.5f);
    EXPECT_EQ(ctl->WColBack[0]->governedSpeed, 9);
    EXPECT_FLOAT_EQ(ctl->WColBack[0]->motorTorque, 1200 * 0.8f);
}
