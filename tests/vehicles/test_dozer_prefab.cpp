// The dozer prefab as the "dozer" scene uses it: a crawler that turns on the spot by
// driving its tracks against each other, turns tight while driving, backs up steering as a
// car does, and a blade that tilts within its limits without losing its pitch.

#include "platform/audio/Audio.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/kits/VehicleKit.h"
#include "platform/physics/Physics.h"
#include "vehicles/BladeTilt.h"

#include "tests/support/PrefabScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace hy;

namespace {

constexpr double kDt = 1.0 / 60.0;

class DozerSite : public ::testing::Test {
  protected:
    void SetUp() override {
        input() = Input();
        // Gravel, as on the dozer's site.
        std::string text = R"({"objects": [
            {"name": "Ground", "components": [{"type": "GroundCollider", "friction": 0.6}]},
            {"name": "Dozer", "prefab": "vehicles/dozer"}]})";
        ASSERT_TRUE(test_support::loadPrefabScene(rt, "site", text));
        dozer = rt.scene().find("Dozer");
        blade = rt.scene().find("Dozer/Blade");
        ASSERT_TRUE(dozer && blade);
        drive = dozer->get<VehicleController>();
        tilt = blade->get<BladeTilt>();
        ASSERT_TRUE(drive && tilt);
        run(1.0); // settle on the springs
    }
    void TearDown() override { input() = Input(); }

    void run(double seconds) {
        for (int i = 0, n = int(std::lround(seconds / kDt)); i < n; ++i)
            rt.frame(kDt);
    }
    // Heading in degrees, clockwise from +z seen from above, unwrapped across frames.
    float heading() {
        Vec3 f = dozer->transform().forward();
        float h = std::atan2(f.x, f.z) * 57.29578f;
        while (h - lastHeading_ > 180)
            h -= 360;
        while (h - lastHeading_ < -180)
            h += 360;
        lastHeading_ = h;
        return h;
    }
    // Runs with the axes set and gives the heading's mean rate, degrees/s, over the last
    // `measure` seconds.
    float turnRate(float throttle, float steer, double spinUp, double measure) {
        input().setAxis("Vertical", throttle);
        input().setAxis("Horizontal", steer);
        run(spinUp);
        float h0 = heading();
        for (int i = 0, n = int(std::lround(measure / kDt)); i < n; ++i) {
            rt.frame(kDt);
            heading();
        }
        return float((heading() - h0) / measure);
    }
    Vec3 position() const { return dozer->transform().position(); }

    Runtime rt;
    SceneObject *dozer = nullptr, *blade = nullptr;
    VehicleController* drive = nullptr;
    BladeTilt* tilt = nullptr;
    float lastHeading_ = 0;
};

// Standing, full steering counter-rotates the tracks: the dozer pivots about its middle,
// clockwise for right, at a steady rate a player can aim with (360 degrees in 8 to 15 s).
TEST_F(DozerSite, TurnsOnTheSpot) {
    for (float steer : {1.0f, -1.0f}) {
        SCOPED_TRACE(steer);
        Vec3 start = position();
        float rate = turnRate(0, steer, 1.0, 4.0);
        RecordProperty(steer > 0 ? "spotTurnRight" : "spotTurnLeft", std::to_string(rate));
        EXPECT_GT(rate * steer, 24.0f);
        EXPECT_LT(rate * steer, 45.0f);
        Vec3 drift = position() - start;
        drift.y = 0;
        EXPECT_LT(drift.length(), 0.6f);
        input().setAxis("Horizontal", 0);
        run(1.0);
        EXPECT_LT(std::fabs(dozer->get<RigidBody>()->angularVelocity().y), 2.0f); // stops turning
    }
}

// At full speed with full steering it turns on a circle far tighter than the truck's
// 13.9 m, and straight ahead it keeps its line at its 2.8 m/s top speed.
TEST_F(DozerSite, TurnsTightWhileDrivingAndRunsStraight) {
    float rate = turnRate(1, 1, 2.0, 4.0);
    float v = std::fabs(drive->forwardSpeed());
    float diameter = 2 * v / (rate / 57.29578f);
    RecordProperty("turningCircle", std::to_string(diameter));
    EXPECT_GT(rate, 8.0f);
    EXPECT_LT(diameter, 12.0f);
    EXPECT_GT(diameter, 4.0f);

    input().setAxis("Horizontal", 0);
    run(2.0);
    float h0 = heading();
    Vec3 from = position();
    run(3.0);
    EXPECT_NEAR(drive->forwardSpeed(), 2.8f, 0.2f);
    EXPECT_LT(std::fabs(heading() - h0), 1.0f);
    EXPECT_NEAR(distance(position(), from), 3 * 2.8f, 0.8f);
}

// A heavy block against one end of the blade: the sides are held to the same speed, so
// the dozer shoves it straight on instead of swinging round it.
TEST_F(DozerSite, KeepsItsLinePushingAnUnevenLoad) {
    SceneObject& block = rt.scene().createObject("Block");
    block.transform().setPosition({1.3f, 0.5f, 4.2f});
    block.add<BoxCollider>().size = {1, 1, 1};
    block.add<RigidBody>().mass = 4000;
    run(0.5);
    float h0 = heading();
    input().setAxis("Vertical", 1);
    for (int i = 0; i < 240; ++i) {
        rt.frame(kDt);
        heading();
    }
    EXPECT_GT(block.transform().position().z, 10.0f); // pushed, not left behind
    EXPECT_LT(std::fabs(heading() - h0), 3.0f);       // left to itself the load swings it 5 degrees
}

// Backing with the steering right swings the nose left, as in every other vehicle.
TEST_F(DozerSite, BacksUpSteeringAsACarDoes) {
    float rate = turnRate(-1, 1, 1.0, 2.0);
    EXPECT_LT(drive->forwardSpeed(), -1.5f);
    EXPECT_LT(rate, -5.0f);
}

// Its engine runs up with the speed and settles back to idle; the reverse alarm beeps
// while it backs and only then.
TEST_F(DozerSite, EngineFollowsTheSpeedAndTheAlarmTheReversing) {
    AudioSource* engine = rt.scene().find("Dozer/EngineSound")->get<AudioSource>();
    AudioSource* alarm = rt.scene().find("Dozer/ReverseAlarm")->get<AudioSource>();
    ASSERT_TRUE(engine && alarm);
    EXPECT_TRUE(engine->playing());
    EXPECT_NEAR(engine->pitch, drive->minPitch, 0.01f);
    input().setAxis("Vertical", 1);
    run(3.0);
    EXPECT_GT(engine->pitch, drive->minPitch + 0.8f * (drive->maxPitch - drive->minPitch));
    EXPECT_FALSE(alarm->playing());
    // Turning on the spot moves no part of it backwards along its heading.
    input().setAxis("Vertical", 0);
    input().setAxis("Horizontal", 1);
    run(2.0);
    EXPECT_FALSE(alarm->playing());
    input().setAxis("Horizontal", 0);
    input().setAxis("Vertical", -1);
    run(1.0);
    EXPECT_TRUE(alarm->playing());
    input().setAxis("Vertical", 0);
    run(3.0);
    EXPECT_FALSE(alarm->playing());
    EXPECT_NEAR(engine->pitch, drive->minPitch, 0.02f);
}

// Q and E, or the hold buttons, roll the blade about its forward axis within maxAngle each
// way; its pitch (set by the prefab) stays.
TEST_F(DozerSite, BladeTiltsWithinItsLimits) {
    Vec3 rest = blade->transform().localEuler();
    input().keyDown(Key::Q);
    run(0.5);
    EXPECT_NEAR(tilt->angle, tilt->speed * 0.5f, 0.15f);
    run(3.0);
    input().keyUp(Key::Q);
    rt.frame(kDt);
    EXPECT_FLOAT_EQ(tilt->angle, tilt->maxAngle);
    // Left end down: a positive roll lowers -x.
    EXPECT_LT(blade->transform().pointToWorld({-1.7f, 0, 0}).y,
              blade->transform().pointToWorld({1.7f, 0, 0}).y - 0.4f);

    tilt->rightbuton();
    run(5.0);
    EXPECT_FLOAT_EQ(tilt->angle, -tilt->maxAngle);
    tilt->rightbutondur();
    run(0.5);
    EXPECT_FLOAT_EQ(tilt->angle, -tilt->maxAngle); // released: it stays

    // Both at once cancel.
    tilt->leftbuton();
    tilt->rightbuton();
    run(0.5);
    EXPECT_FLOAT_EQ(tilt->angle, -tilt->maxAngle);
    tilt->leftbutondur();
    tilt->rightbutondur();

    Quat q = blade->transform().localRotation();
    Quat want = Quat::euler({rest.x, rest.y, -tilt->maxAngle});
    EXPECT_GT(std::fabs(dot(q, want)), 0.99999f);
}

} // namespace
